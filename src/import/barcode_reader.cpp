/*
 * Finds and decodes one barcode in a bitmap with ZXing and maps it to a code kind and value of the
 * label model. readBarcode tries up to three scales, turns each into an 8-bit luminance buffer
 * (plain, then inverted) and decodes it with two binarizers. The first valid result that
 * mapDecodedSymbol accepts is returned, with its box given as fractions of the image that was
 * searched. mapDecodedSymbol turns GS1 Code 128 into bracketed gs1-128 text, tells ITF-14 from
 * plain interleaved 2 of 5 by length, and maps the other formats through a fixed name table.
 */
#include "import/barcode_reader.h"

#include "data/gs1.h"
#include "render/gs1_normalize.h"

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kestrel::import {

namespace {

// Decoding is limited to these formats. A decode whose format name mapDecodedSymbol does not know
// is skipped, not returned.
constexpr ZXing::BarcodeFormats kSearched =
    ZXing::BarcodeFormat::Code128 | ZXing::BarcodeFormat::EAN13 | ZXing::BarcodeFormat::EAN8 |
    ZXing::BarcodeFormat::UPCA | ZXing::BarcodeFormat::Code39 | ZXing::BarcodeFormat::Code93 |
    ZXing::BarcodeFormat::ITF | ZXing::BarcodeFormat::QRCode | ZXing::BarcodeFormat::DataMatrix |
    ZXing::BarcodeFormat::PDF417 | ZXing::BarcodeFormat::Aztec;

// Luminance after compositing over white: (299 R + 587 G + 114 B) / 1000.
std::vector<uint8_t> luminance(const QImage& image, bool inverted) {
  // ARGB32 gives one QRgb per pixel whatever the source format, and keeps the alpha needed for
  // compositing over white.
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  std::vector<uint8_t> out(size_t(argb.width()) * size_t(argb.height()));
  for (int y = 0; y < argb.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x) {
      const QRgb p = row[x];
      const int a = qAlpha(p);
      // Blends a channel over white: a = 255 keeps c, a = 0 gives 255. For example, c = 0 with a =
      // 128 gives (0 + 255 × 127) / 255 = 127.
      const auto over = [a](int c) { return (c * a + 255 * (255 - a)) / 255; };
      // Opaque pure red (255, 0, 0) gives 299 × 255 / 1000 = 76.
      const int lum = (299 * over(qRed(p)) + 587 * over(qGreen(p)) + 114 * over(qBlue(p))) / 1000;
      // With inverted set, a light code on a dark ground reads as a dark code on a light ground.
      out[size_t(y) * size_t(argb.width()) + size_t(x)] = uint8_t(inverted ? 255 - lum : lum);
    }
  }
  return out;
}

QImage scaledOnWhite(const QImage& image, double scale) {
  // Neither side drops below 8 px. For example, a 100 × 60 bitmap at 0.3 becomes 30 × 18.
  const int w = std::max(8, int(std::lround(image.width() * scale)));
  const int h = std::max(8, int(std::lround(image.height() * scale)));
  // The canvas is white and has no alpha, so transparent areas of the source stay white after
  // smooth scaling.
  QImage out(w, h, QImage::Format_RGB32);
  out.fill(Qt::white);
  QPainter painter(&out);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRectF(0, 0, w, h), image);
  return out;
}

QString formatName(ZXing::BarcodeFormat f) {
  return QString::fromStdString(ZXing::ToString(f));
}

bool allDigits(const QString& s) {
  return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c.isDigit(); });
}

// Code 128 text that reads as a GS1 element string written without brackets: letters and
// digits only once spaces and dashes are gone, starting with the key identifiers 00, 01 or 02.
bool looksLikeGs1(const QString& text) {
  // Text that already has brackets is not the bare element-string form this test looks for.
  if (text.contains(u'(')) return false;
  QString clean = text;
  // Spaces and dashes are ignored, so "01 0950110153-0003" is tested as "0109501101530003".
  clean.remove(QRegularExpression(QStringLiteral("[\\s-]")));
  static const QRegularExpression alnum(QStringLiteral("^[A-Za-z0-9]+$"));
  if (!alnum.match(clean).hasMatch()) return false;
  return clean.startsWith(u"00") || clean.startsWith(u"01") || clean.startsWith(u"02");
}

}  // namespace

std::optional<std::pair<QString, QString>> mapDecodedSymbol(const QString& format,
                                                            const QString& text,
                                                            const QString& symbologyId) {
  if (text.isEmpty()) return std::nullopt;
  // Only the "]C1" identifier marks GS1 data. Code 128 without it is handled by the branch below.
  if (format == u"Code128" && symbologyId == u"]C1") {
    // The raw element string still has its group separators, so variable-length elements
    // split where the symbol says; the separator-free reading is the fallback.
    if (const auto elements = data::parseGs1Raw(text); elements && !elements->isEmpty())
      return std::pair{QStringLiteral("gs1-128"), data::gs1BracketedText(*elements)};
    QString stripped = text;
    // The fallback takes off the identifier prefix if the text carries it, and drops the group
    // separators before normalising. If normalizeGs1 adds no brackets, the stripped text is
    // returned as gs1-128 anyway.
    if (stripped.startsWith(u"]C1")) stripped.remove(0, 3);
    stripped.remove(data::kGs1GroupSeparator);
    const QString bracketed = render::normalizeGs1(stripped);
    return std::pair{QStringLiteral("gs1-128"), bracketed.contains(u'(') ? bracketed : stripped};
  }
  if (format == u"Code128") {
    // Plain Code 128 becomes gs1-128 only when it passes looksLikeGs1 and normalizeGs1 actually
    // brackets it. Otherwise it stays code128.
    if (looksLikeGs1(text)) {
      const QString bracketed = render::normalizeGs1(text);
      if (bracketed.contains(u'(')) return std::pair{QStringLiteral("gs1-128"), bracketed};
    }
    return std::pair{QStringLiteral("code128"), text};
  }
  // ITF of exactly 14 ASCII-or-other digits counts as itf14. For example, "15012345678907" gives
  // itf14, while a 12-digit value gives interleaved2of5.
  if (format == u"ITF")
    return std::pair{text.size() == 14 && allDigits(text) ? QStringLiteral("itf14")
                                                          : QStringLiteral("interleaved2of5"),
                     text};
  static const QList<std::pair<QString, QString>> kinds = {
      {QStringLiteral("EAN-13"), QStringLiteral("ean13")},
      {QStringLiteral("EAN-8"), QStringLiteral("ean8")},
      {QStringLiteral("UPC-A"), QStringLiteral("upca")},
      {QStringLiteral("Code39"), QStringLiteral("code39")},
      {QStringLiteral("Code93"), QStringLiteral("code93")},
      {QStringLiteral("QRCode"), QStringLiteral("qrcode")},
      {QStringLiteral("DataMatrix"), QStringLiteral("datamatrix")},
      {QStringLiteral("PDF417"), QStringLiteral("pdf417")},
      {QStringLiteral("Aztec"), QStringLiteral("azteccode")},
  };
  for (const auto& [name, kind] : kinds)
    if (name == format) return std::pair{kind, text};
  // A format name not in the table yields nothing.
  return std::nullopt;
}

std::optional<BarcodeReading> readBarcode(const QImage& bitmap) {
  // Anything under 8 px on either side is rejected before any decode is tried.
  if (bitmap.isNull() || bitmap.width() < 8 || bitmap.height() < 8) return std::nullopt;
  for (const double scale : {1.0, 0.5, 0.3}) {
    const QImage image = scale == 1.0 ? bitmap : scaledOnWhite(bitmap, scale);
    // Scaled copies under 40 px on both sides are skipped. For example, 120 × 100 at 0.5 is 60 ×
    // 50 and is tried, but at 0.3 it is 36 × 30 and is skipped.
    if (scale != 1.0 && image.width() < 40 && image.height() < 40) continue;
    for (const bool inverted : {false, true}) {
      const std::vector<uint8_t> lum = luminance(image, inverted);
      // The view points into lum, which lives until the end of this inverted pass, past every
      // ReadBarcode call on it.
      const ZXing::ImageView view(lum.data(), image.width(), image.height(),
                                  ZXing::ImageFormat::Lum);
      for (const auto binarizer :
           {ZXing::Binarizer::GlobalHistogram, ZXing::Binarizer::LocalAverage}) {
        ZXing::DecodeHints hints;
        hints.setFormats(kSearched);
        hints.setTryHarder(true);
        hints.setTryRotate(true);
        hints.setBinarizer(binarizer);
        const ZXing::Result result = ZXing::ReadBarcode(view, hints);
        // An invalid decode or an unmapped format moves on to the next binarizer, then to
        // inversion, then to the next scale.
        if (!result.isValid()) continue;
        const auto mapped =
            mapDecodedSymbol(formatName(result.format()), QString::fromStdString(result.text()),
                             QString::fromStdString(result.symbologyIdentifier()));
        if (!mapped) continue;
        // The whole bitmap is the default box, and it stays so when fewer than two corners are
        // finite.
        BarcodeReading reading{mapped->first, mapped->second, QRectF(0, 0, 1, 1)};
        const auto& pos = result.position();
        // The box is the axis-aligned extent of the finite corner points only.
        double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
        int finite = 0;
        for (int i = 0; i < 4; ++i) {
          const double px = pos[i].x;
          const double py = pos[i].y;
          if (!std::isfinite(px) || !std::isfinite(py)) continue;
          ++finite;
          minX = std::min(minX, px);
          minY = std::min(minY, py);
          maxX = std::max(maxX, px);
          maxY = std::max(maxY, py);
        }
        if (finite >= 2) {
          const double w = image.width();
          const double h = image.height();
          // Dividing by the searched image's own size gives the same fractions at any scale. For
          // example, corners from x 50 to 150 in a 200 px wide image give x 0.25 and width 0.5.
          reading.coverage = QRectF(std::clamp(minX / w, 0.0, 1.0), std::clamp(minY / h, 0.0, 1.0),
                                    std::clamp((maxX - minX) / w, 0.0, 1.0),
                                    std::clamp((maxY - minY) / h, 0.0, 1.0));
        }
        return reading;
      }
    }
  }
  return std::nullopt;
}

}  // namespace kestrel::import
