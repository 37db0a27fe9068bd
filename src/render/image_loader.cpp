// Data URL decoding with a byte-bounded LRU cache.
#include "render/image_loader.h"

#include "render/image_lru_cache.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QRegularExpression>
#include <QUrl>

namespace kestrel::render {

namespace {

// The bound counts the bytes each decoded image holds (256 MiB). Plain and inked pictures share
// it, so many ink colours of one picture can push plain pictures out.
constexpr qint64 kCacheBytes = 256LL * 1024 * 1024;

// A function-local static is built on first use, and C++ makes that first construction
// thread-safe. Every loader function below reaches the same cache through this call.
ImageLruCache& cache() {
  static ImageLruCache instance(kCacheBytes);
  return instance;
}

QString failure() {
  return QStringLiteral("图片加载失败");
}

host::Result<QImage> decode(const QString& src) {
  const auto bytes = dataUrlBytes(src);
  if (!bytes || bytes->isEmpty()) return host::fail(failure());
  QBuffer buffer;
  buffer.setData(*bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  QSize size = reader.size();
  // reader.size() reads only the header, so an oversized picture is refused before its pixels are
  // allocated. A format that reports no size skips this check and is decoded anyway.
  if (size.isValid() && qint64(size.width()) * size.height() > kMaxImagePixels)
    return host::fail(failure());
  // Vector pictures are rasterised large enough to stay sharp when stretched onto a label.
  if (reader.format() == "svg" && size.isValid()) {
    // For example, a 100×50 SVG gives min(8, 20.48) = 8 and is drawn at 800×400. A 1000×500 SVG
    // gives 2.048 and is drawn at 2048×1000. A 4000-wide SVG gives 0.512, which is ignored, so it
    // keeps its own size.
    const double scale = std::min(8.0, 2048.0 / std::max(size.width(), size.height()));
    if (scale > 1) reader.setScaledSize(size * scale);
  }
  QImage image = reader.read();
  if (image.isNull()) return host::fail(failure());
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

// The length is checked before anything is copied. The header is the text between "data:" and the
// first comma, for example "image/png;base64". A base64 payload with bad characters aborts, while
// percent-decoding always yields bytes.
std::optional<QByteArray> dataUrlBytes(const QString& src) {
  if (!src.startsWith(u"data:", Qt::CaseInsensitive) || src.size() > kMaxDataUrlLength)
    return std::nullopt;
  const qsizetype comma = src.indexOf(u',');
  if (comma < 0) return std::nullopt;
  const QString header = src.mid(5, comma - 5);
  const QByteArray payload = src.mid(comma + 1).toLatin1();
  if (header.endsWith(u";base64", Qt::CaseInsensitive)) {
    auto decoded = QByteArray::fromBase64Encoding(payload, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return *decoded;
  }
  return QByteArray::fromPercentEncoding(payload);
}

bool isHexColour(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral("^#[0-9a-fA-F]{6}$"));
  return pattern.match(text).hasMatch();
}

// A failed decode is never inserted, so the next call decodes again. Two threads can decode the
// same picture at once, and insert keeps the first image.
host::Result<QImage> loadImage(const QString& src) {
  if (auto cached = cache().find(src)) return *cached;
  auto image = decode(src);
  if (image) cache().insert(src, image.value());
  return image;
}

host::Result<QImage> loadInkedImage(const QString& src, const QString& ink) {
  // Prefixing the ink keeps each colour's entry apart from the plain picture stored under src
  // alone.
  const QString key = ink + u'\n' + src;
  if (auto cached = cache().find(key)) return *cached;
  auto image = loadImage(src);
  if (!image) return image;
  QImage inked(image.value().size(), QImage::Format_ARGB32_Premultiplied);
  const QColor colour(ink);
  const QRgb base = colour.rgb();
  const QImage& source = image.value();
  for (int y = 0; y < source.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    auto* out = reinterpret_cast<QRgb*>(inked.scanLine(y));
    for (int x = 0; x < source.width(); ++x) {
      // Only alpha is read, so it does not matter that the source is premultiplied. The ink's RGB
      // is premultiplied by that alpha because the target format is premultiplied.
      const int a = qAlpha(in[x]);
      out[x] = qPremultiply(qRgba(qRed(base), qGreen(base), qBlue(base), a));
    }
  }
  cache().insert(key, inked);
  return inked;
}

std::optional<QImage> findDecodedImage(const QString& src, const std::optional<QString>& ink) {
  // Only a hex ink uses the inked key, matching the key built by loadInkedImage. Any other ink
  // looks up the plain picture.
  if (ink && isHexColour(*ink)) return cache().find(*ink + u'\n' + src);
  return cache().find(src);
}

void clearImageCache() {
  cache().clear();
}

}  // namespace kestrel::render
