// Encoding through zint. Every zint_symbol is owned by a unique_ptr, so no error path leaks it.
// The vector output is used rather than zint's bitmap: its bitmap font drops CJK and cannot
// print another text, and our own drawing keeps bars on whole pixels at every scale.
#include "render/zint_encoder.h"

#include <zint.h>

#include <QRegularExpression>

#include <algorithm>
#include <memory>

namespace kestrel::render {

namespace {

struct SymbolDeleter {
  void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};
using SymbolHandle = std::unique_ptr<zint_symbol, SymbolDeleter>;

int symbologyFor(const QString& kind) {
  if (kind == u"code128") return BARCODE_CODE128;
  if (kind == u"gs1-128") return BARCODE_GS1_128;
  if (kind == u"ean13" || kind == u"ean8") return BARCODE_EANX;
  if (kind == u"upca") return BARCODE_UPCA;
  if (kind == u"code39") return BARCODE_CODE39;
  if (kind == u"code93") return BARCODE_CODE93;
  if (kind == u"interleaved2of5") return BARCODE_C25INTER;
  if (kind == u"itf14") return BARCODE_ITF14;
  if (kind == u"qrcode") return BARCODE_QRCODE;
  if (kind == u"datamatrix") return BARCODE_DATAMATRIX;
  if (kind == u"pdf417") return BARCODE_PDF417;
  if (kind == u"azteccode") return BARCODE_AZTEC;
  return 0;
}

int qrLevel(const QString& eclevel) {
  const QString level = eclevel.trimmed().toUpper();
  if (level == u"L") return 1;
  if (level == u"Q") return 3;
  if (level == u"H") return 4;
  return 2;  // M, also for anything unset or unknown
}

bool isAscii(const QByteArray& bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

void configure(zint_symbol* symbol, int symbology, const EncodeRequest& request,
               const QByteArray& data) {
  symbol->symbology = symbology;
  // Vector units are two per module at scale 1; half scale makes one unit one module.
  symbol->scale = 0.5f;
  symbol->show_hrt = request.withText ? 1 : 0;
  // ITF-14's quiet zones lie inside its bearer box and belong to the symbol; dropping them
  // would let the bearer touch the first bar.
  symbol->output_options = symbology == BARCODE_ITF14 ? 0 : BARCODE_NO_QUIET_ZONES;
  symbol->whitespace_width = 0;
  symbol->whitespace_height = 0;
  if (request.barHeight > 0) symbol->height = float(request.barHeight);
  symbol->guard_descent = float(std::clamp(request.guardDescent, 0.0, 50.0));
  symbol->input_mode = UNICODE_MODE;
  switch (symbology) {
    case BARCODE_GS1_128:
      symbol->input_mode = GS1_MODE | GS1PARENS_MODE;
      // A wrong check digit in a GS1 key is only a warning by default.
      symbol->warn_level = WARN_FAIL_ALL;
      break;
    case BARCODE_QRCODE:
      symbol->option_1 = qrLevel(request.eclevel);
      break;
    case BARCODE_DATAMATRIX:
      symbol->option_3 = DM_SQUARE;
      break;
    case BARCODE_PDF417:
      symbol->option_1 = 2;
      break;
    default:
      break;
  }
  // Matrix codes would otherwise pick Shift JIS or Latin-1 for non-ASCII text; UTF-8 declared
  // by ECI is what readers decode back to the same characters.
  if ((symbology == BARCODE_QRCODE || symbology == BARCODE_DATAMATRIX ||
       symbology == BARCODE_PDF417 || symbology == BARCODE_AZTEC) &&
      !isAscii(data))
    symbol->eci = 26;
}

}  // namespace

QString encoderReason(const QString& encoderMessage) {
  static const QRegularExpression prefix(QStringLiteral("^\\s*(Error|Warning)\\s+\\d+:\\s*"));
  if (encoderMessage.contains(u"Error 252") ||
      encoderMessage.contains(u"does not start with an AI"))
    return QStringLiteral("需写成 (01)… 这种格式");
  if (encoderMessage.contains(u"Bad checksum")) return QStringLiteral("校验位不正确");
  QString reason = encoderMessage;
  reason.remove(prefix);
  return reason.left(40);
}

EncodeResult encodeSymbol(const EncodeRequest& request) {
  const int symbology = symbologyFor(request.kind);
  if (!symbology) return {{}, QStringLiteral("不支持的条码类型")};
  SymbolHandle symbol(ZBarcode_Create());
  if (!symbol) return {{}, QStringLiteral("条码编码器不可用")};

  const QByteArray data = request.data.toUtf8();
  configure(symbol.get(), symbology, request, data);
  const int status = ZBarcode_Encode_and_Buffer_Vector(
      symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()), 0);
  if (status >= ZINT_ERROR || !symbol->vector)
    return {{}, encoderReason(QString::fromUtf8(symbol->errtxt))};

  EncodeResult result;
  SymbolGeometry& g = result.geometry;
  g.width = symbol->vector->width;
  g.barHeight = request.barHeight;
  g.digitGroups = request.withText && (symbology == BARCODE_EANX || symbology == BARCODE_UPCA);
  for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next) {
    if (r->colour > 0 && r->colour != 7) continue;  // only foreground (or explicit black) ink
    g.bars.append(QRectF(r->x, r->y, r->width, r->height));
    g.barsBottom = std::max(g.barsBottom, double(r->y + r->height));
  }
  for (const zint_vector_string* s = symbol->vector->strings; s; s = s->next) {
    SymbolText t;
    t.text = QString::fromUtf8(reinterpret_cast<const char*>(s->text));
    t.x = s->x;
    t.baseline = s->y;
    t.size = s->fsize;
    t.align = s->halign;
    g.texts.append(t);
  }
  if (g.barHeight <= 0) g.barHeight = g.barsBottom;
  return result;
}

}  // namespace kestrel::render
