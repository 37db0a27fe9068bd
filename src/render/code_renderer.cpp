// renderCode: data preparation, who draws the human-readable text, module scale fitting, the
// layout with our own text under 2D codes and multi-line texts, and the cache.
#include "render/code_renderer.h"

#include "render/code_cache.h"
#include "render/code_content.h"
#include "render/code_error_tile.h"
#include "render/code_kinds.h"
#include "render/code_layout.h"
#include "render/code_painter.h"
#include "render/gs1_normalize.h"
#include "render/zint_encoder.h"

#include <QFont>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kestrel::render {

namespace {

// At one module per pixel the symbol is laid out as if printed at 72 dpi: a height of h mm is
// h × 72 / 25.4 modules and a text size in points is that many modules.
double mmToModules(double mm) {
  // At one module per pixel the symbol is laid out as if printed at 72 dpi. For example, 25.4 mm
  // gives 72 modules and 10 mm gives about 28.35 modules.
  return mm * 72 / 25.4;
}

// Every input that can change the bitmap goes into one JSON array, and the compact serialisation
// of that array is the key. Only the BarcodeProps fields listed here enter the key, so any field
// that changes the output must be added here, or a cached bitmap made without it is returned.
QString cacheKey(const document::BarcodeProps& code, const QString& content,
                 const QString& humanText, double widthMm, double heightMm, double dpi) {
  const QJsonArray key = {code.kind, code.showText, code.textSize, code.color, code.eclevel,
                          content,   humanText,     widthMm,       heightMm,   dpi};
  return QString::fromUtf8(QJsonDocument(key).toJson(QJsonDocument::Compact));
}

QColor inkColor(const QString& color) {
  // The colour text is trimmed before parsing. An empty or unparsable value falls back to black.
  const QColor ink = QColor::fromString(color.trimmed());
  return ink.isValid() ? ink : QColor(Qt::black);
}

double textSizeOf(const document::BarcodeProps& code) {
  // A size of zero or below means the default of 8 modules.
  return code.textSize > 0 ? code.textSize : 8;
}

// Whole pixels per module, set separately for each axis.
struct Scales {
  int x = 1;
  int y = 1;
};

Scales fitScales(const QSizeF& natural, int targetWidth, int targetHeight, bool square) {
  // The natural size is clamped to at least one module, so fitScale never gets a zero or negative
  // module count.
  const double nw = std::max(1.0, natural.width());
  const double nh = std::max(1.0, natural.height());
  // Square kinds use one scale, fitted from the smaller box side and the larger natural side, so
  // modules stay square. For example, a 25×25 symbol in a 200×300 box gets fitScale(200, 25) on
  // both axes. Bar codes scale each axis on its own.
  if (square) {
    const int s = fitScale(std::min(targetWidth, targetHeight), std::max(nw, nh));
    return {s, s};
  }
  return {fitScale(targetWidth, nw), fitScale(targetHeight, nh)};
}

// Own text: the bitmap is the box, the symbol on top, our lines in the band below.
CodeBitmap renderWithOwnText(const document::BarcodeProps& code, const QString& data,
                             const QString& humanText, double widthMm, double heightMm, double dpi,
                             bool drawing) {
  const int boxWidth = boxPixels(widthMm, dpi, 10);
  const int boxHeight = boxPixels(heightMm, dpi, 10);
  // There is one entry per line. A text with no newline gives a single line, and a trailing
  // newline adds an empty line that still takes its share of the band.
  const QStringList lines = humanText.split(u'\n');
  // The layout splits the box height into the symbol's height above and the text band below, and
  // gives the font's pixel size.
  const OwnTextLayout layout = ownTextLayout(textSizeOf(code), int(lines.size()), boxHeight, dpi);
  const int symbolHeight = layout.symbolHeight;
  const bool square = isSquareKind(code.kind);
  // The encoder draws no text here, because our own lines replace it.
  EncodeRequest request{code.kind, data, false, 0, 5, code.eclevel};
  // A square symbol's height follows from its data; only bar codes take a height.
  if (!square) request.barHeight = mmToModules(symbolHeight / dpi * 25.4);
  const EncodeResult encoded = encodeSymbol(request);
  // The error tile covers the whole box and carries the reason. Because `error` is set, renderCode
  // does not cache it.
  if (!encoded.ok()) return {renderErrorTile(widthMm, heightMm, dpi, encoded.error), encoded.error};

  // An empty HumanReadable makes both the natural size and the painting cover the symbol alone.
  const HumanReadable none;
  const Scales scales =
      fitScales(naturalSymbolSize(encoded.geometry, none), boxWidth, symbolHeight, square);
  const QColor ink = inkColor(code.color);

  // A square kind is centred horizontally with width min(boxWidth, symbolHeight), while bar codes
  // span the full width. Both always end at symbolHeight, where the text band starts.
  const int side = std::min(boxWidth, symbolHeight);
  const QRectF target = square ? QRectF((boxWidth - side) / 2.0, 0, side, symbolHeight)
                               : QRectF(0, 0, boxWidth, symbolHeight);
  // The text lines under the symbol, on the bitmap and on a drawing alike.
  auto drawLines = [lines, layout, symbolHeight, boxWidth, ink](QPainter& painter) {
    QFont font;
    // installFontSubstitutions maps this family to Noto Sans CJK SC.
    font.setFamilies({QStringLiteral("Microsoft YaHei")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(layout.fontPixels);
    painter.setFont(font);
    painter.setPen(ink);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const QFontMetricsF metrics(font);
    const qsizetype n = lines.size();
    // The band is split evenly and each line is centred in its slot. For example, a 60 px band
    // with 2 lines gives a pitch of 30, with centres at symbolHeight+15 and symbolHeight+45.
    const double pitch = double(layout.bandHeight) / double(n);
    for (qsizetype i = 0; i < n; ++i) {
      const double centre = symbolHeight + (double(i) + 0.5) * pitch;
      // Offsetting by half of ascent minus descent puts the middle of the glyphs'
      // ascent-to-descent box on the slot's centre.
      const double baseline = centre + (metrics.ascent() - metrics.descent()) / 2;
      // Each line is centred horizontally by its measured advance.
      const double x = boxWidth / 2.0 - metrics.horizontalAdvance(lines[i]) / 2;
      painter.drawText(QPointF(x, baseline), lines[i]);
    }
  };

  CodeBitmap result;
  // For a drawing, nothing is rasterised now. The closure holds its own copy of the geometry and
  // paints later on the caller's painter.
  if (drawing) {
    result.drawingSize = QSize(boxWidth, boxHeight);
    result.draw = [geometry = encoded.geometry, scales, ink, target, boxWidth, boxHeight,
                   drawLines](QPainter& painter) {
      painter.save();
      // The background is white, as on the bitmap path, so both outputs look alike.
      painter.fillRect(QRectF(0, 0, boxWidth, boxHeight), Qt::white);
      painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
      const HumanReadable none;
      // The symbol's scaled pixel size is stretched onto `target`. This is the same mapping the
      // bitmap path gets from drawImage(target, …).
      const QSize pixels = symbolPixels(geometry, none, scales.x, scales.y);
      painter.save();
      painter.translate(target.topLeft());
      painter.scale(target.width() / pixels.width(), target.height() / pixels.height());
      drawSymbol(painter, geometry, none, scales.x, scales.y, ink);
      painter.restore();
      // The text is drawn after the inner restore, so it uses the unscaled pixel space of the box.
      drawLines(painter);
      painter.restore();
    };
    return result;
  }
  // The bitmap is the whole box, and the symbol image is stretched into it.
  result.image = QImage(boxWidth, boxHeight, QImage::Format_ARGB32_Premultiplied);
  result.image.fill(Qt::white);
  QPainter painter(&result.image);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  // With smooth scaling off, stretching the symbol image to `target` keeps module edges hard.
  painter.drawImage(target, paintSymbol(encoded.geometry, none, scales.x, scales.y, ink));
  drawLines(painter);
  painter.end();
  return result;
}

CodeBitmap renderFitted(const document::BarcodeProps& code, const QString& data,
                        const HumanReadable& text, double widthMm, double heightMm, double dpi,
                        bool drawing) {
  const bool square = isSquareKind(code.kind);
  // In Encoder mode the encoder lays out its own customary text line.
  EncodeRequest request{code.kind, data, text.mode == HumanReadable::Mode::Encoder,
                        0,         5,    code.eclevel};
  if (!square) request.barHeight = mmToModules(heightMm);
  // EAN/UPC guard bars reach about half-way down the digits below them.
  request.guardDescent = text.size * 0.5;
  const EncodeResult encoded = encodeSymbol(request);
  if (!encoded.ok()) return {renderErrorTile(widthMm, heightMm, dpi, encoded.error), encoded.error};

  const Scales scales = fitScales(naturalSymbolSize(encoded.geometry, text),
                                  boxPixels(widthMm, dpi, 8), boxPixels(heightMm, dpi, 8), square);
  if (!drawing)
    return {paintSymbol(encoded.geometry, text, scales.x, scales.y, inkColor(code.color)), {}};
  CodeBitmap result;
  // drawingSize equals the bitmap's pixel size, so paintCode maps a drawing onto the box exactly
  // as it maps the bitmap.
  result.drawingSize = symbolPixels(encoded.geometry, text, scales.x, scales.y);
  result.draw = [geometry = encoded.geometry, text, scales,
                 ink = inkColor(code.color)](QPainter& painter) {
    painter.save();
    drawSymbol(painter, geometry, text, scales.x, scales.y, ink);
    painter.restore();
  };
  return result;
}

CodeBitmap codeOf(const document::BarcodeProps& code, const QString& content, double widthMm,
                  double heightMm, double dpi, const QString& humanText, bool drawing) {
  // GS1-128 content goes through normalizeGs1, which trims it itself. Other kinds are only
  // trimmed.
  QString data = code.kind == u"gs1-128" ? normalizeGs1(content) : content.trimmed();
  // Empty or all-space content is passed on as one space.
  if (data.isEmpty()) data = QStringLiteral(" ");
  // An error from data preparation is reported before the kind check.
  const PreparedCodeData prepared = prepareCodeData(code.kind, data);
  if (!prepared.ok())
    return {renderErrorTile(widthMm, heightMm, dpi, prepared.error), prepared.error};
  if (!findCodeKind(code.kind)) {
    const QString reason = QStringLiteral("不支持的条码类型");
    return {renderErrorTile(widthMm, heightMm, dpi, reason), reason};
  }

  // We draw our own text for a 2D kind, or for any multi-line text. Otherwise the encoder's line
  // or an Alternate line is used.
  const bool ownText = code.showText && (is2dKind(code.kind) || humanText.contains(u'\n'));
  CodeBitmap result;
  if (ownText) {
    result = renderWithOwnText(code, prepared.data, humanText, widthMm, heightMm, dpi, drawing);
  } else {
    HumanReadable text;
    text.size = textSizeOf(code);
    // A humanText that differs from the untrimmed content, for example after a display rule,
    // becomes one Alternate line. When it is identical, the encoder's customary line is used.
    if (code.showText && humanText != content) {
      text.mode = HumanReadable::Mode::Alternate;
      text.text = humanText;
    } else if (code.showText) {
      text.mode = HumanReadable::Mode::Encoder;
    }
    result = renderFitted(code, prepared.data, text, widthMm, heightMm, dpi, drawing);
  }
  return result;
}

}  // namespace

CodeBitmap renderCode(const document::BarcodeProps& code, const QString& content, double widthMm,
                      double heightMm, double dpi, const QString& humanText) {
  // The key is built from the raw content and humanText, before any trimming or GS1 normalisation.
  const QString key = cacheKey(code, content, humanText, widthMm, heightMm, dpi);
  if (std::optional<QImage> hit = codeBitmapCache().find(key)) {
    // A hit returns only the image. Its error stays empty, so ok() is true.
    CodeBitmap cached;
    cached.image = *hit;
    return cached;
  }
  CodeBitmap result = codeOf(code, content, widthMm, heightMm, dpi, humanText, false);
  // Only successful bitmaps are stored, so error tiles are rendered again on every call.
  if (result.ok()) codeBitmapCache().insert(key, result.image);
  return result;
}

CodeBitmap renderCodeDrawing(const document::BarcodeProps& code, const QString& content,
                             double widthMm, double heightMm, double dpi,
                             const QString& humanText) {
  // Drawings go straight to codeOf and bypass the cache.
  return codeOf(code, content, widthMm, heightMm, dpi, humanText, true);
}

}  // namespace kestrel::render
