// The preparation pipeline for library pictures.
#include "import/picture_preparation.h"

#include "import/picture_catalog.h"
#include "render/image_loader.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kestrel::import {
namespace {

QString qs(const char* text) {
  return QString::fromUtf8(text);
}

// Alpha under 20 or all channels at least 227; this is lower than isBlank's 231, so a 229,229,229
// pixel is knocked out yet still stops the margin trim.
bool isKnockoutBackground(QRgb pixel) {
  return qAlpha(pixel) < 20 || (qRed(pixel) >= 227 && qGreen(pixel) >= 227 && qBlue(pixel) >= 227);
}

bool isBlank(QRgb pixel) {
  return qAlpha(pixel) < 20 || (qRed(pixel) >= 231 && qGreen(pixel) >= 231 && qBlue(pixel) >= 231);
}

// Returns the image itself when already ARGB32, otherwise a converted copy; the pixel loops read
// each pixel as one non-premultiplied QRgb word.
QImage argb(const QImage& image) {
  return image.format() == QImage::Format_ARGB32 ? image
                                                 : image.convertToFormat(QImage::Format_ARGB32);
}

// A data URL of the encoded bytes; empty when the encoder failed.
QString encode(const QImage& image, const char* format, int quality) {
  // The writer fills a local byte array through a QBuffer; a quality of -1 keeps the writer's
  // default, which the PNG path uses.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (quality >= 0) writer.setQuality(quality);
  if (!writer.write(image)) return {};
  return QStringLiteral("data:image/") + QString::fromLatin1(format) + QStringLiteral(";base64,") +
         QString::fromLatin1(bytes.toBase64());
}

// A drawing's own size is given by width and height on its root element; a viewBox alone only
// gives the proportions.
bool svgDeclaresSize(const QByteArray& bytes) {
  // Only the first "<svg" tag is examined, up to its '>' or 4096 bytes when none follows; the
  // whitespace before width and height keeps stroke-width or data-width from matching.
  const qsizetype start = bytes.indexOf("<svg");
  if (start < 0) return false;
  const qsizetype end = bytes.indexOf('>', start);
  const QString tag = QString::fromUtf8(bytes.mid(start, end < 0 ? 4096 : end - start));
  static const QRegularExpression width(QStringLiteral("\\swidth\\s*="));
  static const QRegularExpression height(QStringLiteral("\\sheight\\s*="));
  return width.match(tag).hasMatch() && height.match(tag).hasMatch();
}

// A null pointer means the run cannot be cancelled.
bool cancelled(const std::atomic<bool>* cancel) {
  return cancel && cancel->load();
}

}  // namespace

QString cannotOpenPictureMessage() {
  return qs("这张图打不开。");
}

QString tooLargeAfterEncodingMessage() {
  return qs("压缩后仍然太大，请先把图缩小再导入。");
}

host::Result<QImage> decodePictureBytes(const QByteArray& bytes) {
  if (bytes.isEmpty()) return host::fail(cannotOpenPictureMessage());
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  const QByteArray format = reader.format();
  // An empty format means no installed image plugin recognised the bytes.
  if (format.isEmpty()) return host::fail(cannotOpenPictureMessage());
  const bool vector = format.startsWith("svg");
  QSize size = reader.size();
  if (vector) {
    // A drawing without a size of its own is rasterised as a 600 px square; one with a size at
    // that size, capped like any picture.
    if (!size.isValid() || size.isEmpty())
      size = QSize(600, 600);
    else if (!svgDeclaresSize(bytes))
      size = size.scaled(600, 600, Qt::KeepAspectRatio);
    if (std::max(size.width(), size.height()) > kPictureMaxSide)
      size = size.scaled(kPictureMaxSide, kPictureMaxSide, Qt::KeepAspectRatio);
    // The drawing is rasterised directly at this size; expandedTo guards a side that scaling
    // rounded to 0, as a 5000×1 drawing capped to 2400×0.
    reader.setScaledSize(size.expandedTo(QSize(1, 1)));
  } else {
    // Only a picture that says how big it is gets decoded: the size decides the memory.
    if (!size.isValid() || size.isEmpty() ||
        qint64(size.width()) * size.height() > kMaxPicturePixels)
      return host::fail(cannotOpenPictureMessage());
  }
  // For raster pictures the pixel count was checked before this allocation: 8000×6000 is 48 000
  // 000, over the 40 000 000 cap, and is refused undecoded.
  QImage image = reader.read();
  if (image.isNull()) return host::fail(cannotOpenPictureMessage());
  // An accepted raster can still be large, e.g. 8000×5000, which comes out 2400×1500.
  return scaleToMaxSide(argb(image), kPictureMaxSide);
}

host::Result<QImage> decodePictureDataUrl(const QString& src) {
  const std::optional<QByteArray> bytes = render::dataUrlBytes(src);
  if (!bytes) return host::fail(cannotOpenPictureMessage());
  return decodePictureBytes(*bytes);
}

host::Result<QImage> decodePreparationInput(const PreparationInput& input) {
  // Bytes win over src, and src over image, whatever else is set.
  if (!input.bytes.isEmpty()) return decodePictureBytes(input.bytes);
  if (!input.src.isEmpty()) return decodePictureDataUrl(input.src);
  // A picture already in memory (the clipboard, a PDF rendering) costs nothing more to scale.
  if (!input.image.isNull()) return scaleToMaxSide(argb(input.image), kPictureMaxSide);
  return host::fail(cannotOpenPictureMessage());
}

QImage knockOutBackground(const QImage& source) {
  QImage image = argb(source);
  const int w = image.width(), h = image.height();
  if (w == 0 || h == 0) return image;
  // One byte per pixel marks what has been queued; the queue holds pixel indices.
  std::vector<char> seen(size_t(w) * size_t(h), 0);
  std::vector<qint32> stack;
  auto* bits = reinterpret_cast<QRgb*>(image.bits());
  // Pixels are addressed through bytesPerLine rather than w, while the stack and the seen array
  // use y × w + x indices.
  const qsizetype stride = image.bytesPerLine() / 4;
  const auto push = [&](int x, int y) {
    char& mark = seen[size_t(y) * size_t(w) + size_t(x)];
    if (mark) return;
    mark = 1;
    // Non-background border pixels are marked but never queued, so the fill cannot pass through
    // them; this is how enclosed white survives.
    if (isKnockoutBackground(bits[y * stride + x])) stack.push_back(y * w + x);
  };
  // Seeding from all four edges; corner pixels are pushed twice, and the seen mark ignores the
  // second push.
  for (int x = 0; x < w; ++x) {
    push(x, 0);
    push(x, h - 1);
  }
  for (int y = 0; y < h; ++y) {
    push(0, y);
    push(w - 1, y);
  }
  while (!stack.empty()) {
    const qint32 at = stack.back();
    stack.pop_back();
    const int x = at % w, y = at / w;
    // Background becomes fully transparent white, which isBlank treats as blank when trimming
    // follows.
    bits[y * stride + x] = qRgba(255, 255, 255, 0);
    if (x > 0) push(x - 1, y);
    if (x + 1 < w) push(x + 1, y);
    if (y > 0) push(x, y - 1);
    if (y + 1 < h) push(x, y + 1);
  }
  return image;
}

QImage trimBlankMargins(const QImage& source) {
  const QImage image = argb(source);
  const int w = image.width(), h = image.height();
  int left = w, right = -1, top = h, bottom = -1;
  // One full pass finds the bounding box of all non-blank pixels.
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      if (isBlank(row[x])) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  // This and the other early returns give back the untouched input, not the ARGB32 copy, so its
  // format is preserved.
  if (right < 0) return source;  // all blank: nothing to keep
  const int contentW = right - left + 1, contentH = bottom - top + 1;
  if (contentW < 4 || contentH < 4) return source;
  if (left == 0 && top == 0 && right == w - 1 && bottom == h - 1) return source;
  // Example: content 500×300 gets round(0.02 × 500) = 10 px on each side, clipped to the image by
  // the intersection.
  const int margin = int(std::lround(0.02 * std::max(contentW, contentH)));
  const QRect keep =
      QRect(QPoint(left - margin, top - margin), QPoint(right + margin, bottom + margin))
          .intersected(image.rect());
  // When the margin reaches every edge there is nothing to cut, e.g. content 1 px in from each
  // border with a 10 px margin.
  if (keep == image.rect()) return source;
  return image.copy(keep);
}

QImage scaleToMaxSide(const QImage& image, int maxSide) {
  if (image.isNull() || maxSide <= 0) return image;
  const int longer = std::max(image.width(), image.height());
  // Never enlarges; 4000×3000 with maxSide 2400 becomes 2400×1800.
  if (longer <= maxSide) return image;
  return image.scaled(image.size().scaled(maxSide, maxSide, Qt::KeepAspectRatio).expandedTo({1, 1}),
                      Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage onWhite(const QImage& image) {
  // Painted with source-over on an opaque white RGB32 canvas, so partly transparent pixels blend
  // toward white.
  QImage out(image.size(), QImage::Format_RGB32);
  out.fill(Qt::white);
  QPainter painter(&out);
  painter.drawImage(0, 0, image);
  painter.end();
  return out;
}

QImage thermalPreview(const QImage& image) {
  QImage out = onWhite(image);
  for (int y = 0; y < out.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      const double luma = 0.299 * qRed(row[x]) + 0.587 * qGreen(row[x]) + 0.114 * qBlue(row[x]);
      // Luma is computed after compositing on white, so fully transparent areas come out white.
      row[x] = luma < 160 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    }
  }
  return out;
}

bool hasTransparency(const QImage& source) {
  // Images without an alpha channel skip the pixel scan entirely.
  if (!source.hasAlphaChannel()) return false;
  const QImage image = argb(source);
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(row[x]) < 250) return true;
  }
  return false;
}

host::Result<EncodedPicture> encodeForLibrary(const QImage& source, qsizetype limit) {
  if (source.isNull()) return host::fail(cannotOpenPictureMessage());
  // The format is chosen once on the original picture and kept through every shrink round.
  const bool transparent = hasTransparency(source);
  // JPEG has no alpha: what is see-through becomes white, as it shows on a white label.
  QImage image = transparent ? argb(source) : onWhite(source);
  static constexpr int kQualities[] = {92, 85, 78, 70, 62};
  QString last;
  // Round 0 is full size, then each round shrinks the longer side by 0.85 with rounding: 2400 goes
  // 2040, 1734, 1474, 1253, 1065, 905, 769, 654. A JPEG round tries five qualities, so up to 45
  // encodes.
  for (int round = 0; round <= 8; ++round) {
    if (round > 0) {
      const int longer = std::max(image.width(), image.height());
      const int side = std::max(1, int(std::lround(longer * 0.85)));
      image = image.scaled(image.size().scaled(side, side, Qt::KeepAspectRatio).expandedTo({1, 1}),
                           Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (transparent) {
      last = encode(image, "png", -1);
      if (!last.isEmpty() && last.size() <= limit) return EncodedPicture{last, image.size()};
    } else {
      for (int quality : kQualities) {
        last = encode(image, "jpeg", quality);
        if (!last.isEmpty() && last.size() <= limit) return EncodedPicture{last, image.size()};
      }
    }
  }
  // Only the final attempt decides the message: an empty result there means the encoder failed
  // rather than the size.
  if (last.isEmpty()) return host::fail(cannotOpenPictureMessage());
  return host::fail(tooLargeAfterEncodingMessage());
}

host::Result<PreparedPicture> prepareDecodedPicture(const QImage& decoded,
                                                    const PreparationOptions& options,
                                                    const PreparationInput& input,
                                                    const std::atomic<bool>* cancel) {
  if (decoded.isNull()) return host::fail(cannotOpenPictureMessage());
  // Knockout runs before trimming so removed background, now transparent, counts as blank and is
  // trimmed away as well.
  QImage image = argb(decoded);
  // Only knockout comes from the effective options, which depend on the name; trim and maxSide are
  // read from options as given.
  if (effectivePreparationOptions(input.name, options).knockout) image = knockOutBackground(image);
  // The empty message is how a caller tells cancellation apart from a real failure.
  if (cancelled(cancel)) return host::fail(QString());
  if (options.trim) image = trimBlankMargins(image);
  if (cancelled(cancel)) return host::fail(QString());
  image = scaleToMaxSide(
      image, std::min(options.maxSide > 0 ? options.maxSide : kPictureMaxSide, kPictureMaxSide));
  if (cancelled(cancel)) return host::fail(QString());
  auto encoded = encodeForLibrary(image);
  if (!encoded) return host::fail(encoded.error());
  PreparedPicture prepared;
  // The preview image is rescaled to the encoded size when encoding shrank it, so it shows the
  // pixels actually saved.
  prepared.image =
      encoded.value().size == image.size()
          ? image
          : image.scaled(encoded.value().size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  prepared.naturalW = encoded.value().size.width();
  prepared.naturalH = encoded.value().size.height();
  prepared.src = encoded.value().src;
  prepared.name = input.name;
  prepared.category = input.category;
  prepared.from = input.from;
  return prepared;
}

host::Result<PreparedPicture> preparePicture(const PreparationInput& input,
                                             const PreparationOptions& options,
                                             const std::atomic<bool>* cancel) {
  auto decoded = decodePreparationInput(input);
  if (!decoded) return host::fail(decoded.error());
  return prepareDecodedPicture(decoded.value(), options, input, cancel);
}

document::SavedPicture savedRecordFor(const PreparedPicture& prepared, const QString& enteredName,
                                      const QString& category) {
  document::SavedPicture record;
  record.name = enteredName.trimmed();
  if (record.name.isEmpty()) record.name = prepared.name.trimmed();
  if (record.name.isEmpty()) record.name = qs("图片");
  // An empty category goes to the user's own pictures; no id is set here.
  record.category = category.isEmpty() ? document::kOwnPicturesCategory : category;
  record.src = prepared.src;
  record.naturalW = prepared.naturalW;
  record.naturalH = prepared.naturalH;
  return record;
}

QString preparationSourceText(const QString& from) {
  return qs("来源：") + from;
}

double sharpPrintMm(int px) {
  // 300 px per inch, 25.4 mm per inch, rounded to 0.1: 2400 px gives 203.2 mm.
  return std::round(px / 300.0 * 25.4 * 10) / 10;
}

QString preparedSizeText(int w, int h, bool thermal) {
  QString text = QString::number(w) + qs(" × ") + QString::number(h) + qs(" px");
  if (thermal) text += qs(" · 热敏单色效果");
  text += qs("\n按 %1 dpi 打印，最大可清晰印到约 ").arg(300) + QString::number(sharpPrintMm(w)) +
          qs(" × ") + QString::number(sharpPrintMm(h)) + qs(" mm");
  return text;
}

QString wholeLabelHint() {
  return qs("能效标识是整张标签，只裁空白，不去背景、不裁内容；贴到标签上时会锁定比例。");
}

QString thermalPreviewHint() {
  return qs(
      "热敏机只印黑白。彩色标志（红色 GHS 边框、能效色条）会变成黑色或消失，"
      "需要彩色请用彩色打印机或预印标签纸。");
}

}  // namespace kestrel::import
