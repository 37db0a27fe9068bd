// Thumbnail decoding and its cache.
#include "render/picture_thumbnails.h"
#include "render/image_lru_cache.h"

#include "render/builtin_pictures.h"
#include "render/image_loader.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QPainter>

namespace kestrel::render {
namespace {

// This is a 64 MiB cache of its own, separate from the image loader's, so picker tiles do not
// evict pictures that labels draw.
constexpr qint64 kCacheBytes = 64LL * 1024 * 1024;

ImageLruCache& cache() {
  static ImageLruCache instance(kCacheBytes);
  return instance;
}

QString cacheKey(const QString& key, int side) {
  // The side leads the key, so one picture at two tile sizes gives two entries, e.g. "128\nabc"
  // and "256\nabc".
  return QString::number(side) + u'\n' + key;
}

}  // namespace

host::Result<QImage> pictureThumbnail(const QString& key, const QString& src, int side) {
  const QString k = cacheKey(key, side);
  // The cache is checked before the arguments. Failures are never cached, so they are retried.
  if (auto cached = cache().find(k)) return *cached;
  const auto failure = [] { return host::fail(QStringLiteral("图片加载失败")); };
  if (side <= 0) return failure();
  const auto bytes = dataUrlBytes(src);
  if (!bytes || bytes->isEmpty()) return failure();
  QBuffer buffer;
  buffer.setData(*bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  QSize size = reader.size();
  // Unlike the loader, an unknown size fails here, because the scaled size has to be computed from
  // it.
  if (!size.isValid() || qint64(size.width()) * size.height() > kMaxImagePixels) return failure();
  // Orientation is applied after scaling: a quarter turn swaps the sides.
  if (reader.transformation() & QImageIOHandler::TransformationRotate90) size.transpose();
  // For example, a 2400×1600 picture at side 240 is read as 240×160. If the picture is stored
  // 1600×2400 with a quarter turn, the transposed 2400×1600 scales to 240×160 and is flipped back
  // to 160×240, since the scaled size applies before rotation.
  if (std::max(size.width(), size.height()) > side) {
    // expandedTo keeps at least 1 px when an extreme aspect ratio would round a side to zero.
    QSize scaled = size.scaled(side, side, Qt::KeepAspectRatio).expandedTo({1, 1});
    if (reader.transformation() & QImageIOHandler::TransformationRotate90) scaled.transpose();
    reader.setScaledSize(scaled);
  }
  QImage image = reader.read();
  if (image.isNull()) return failure();
  image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  cache().insert(k, image);
  return image;
}

std::optional<QImage> findPictureThumbnail(const QString& key, int side) {
  return cache().find(cacheKey(key, side));
}

QImage builtinPictureThumbnail(const QString& id, int side) {
  // The "builtin:" prefix keeps built-in ids apart from saved-picture keys in the shared cache.
  const QString k = cacheKey(QStringLiteral("builtin:") + id, side);
  if (auto cached = cache().find(k)) return *cached;
  const BuiltinPicture* picture = findBuiltinPicture(id);
  // An unknown id or a non-positive side returns a null image and caches nothing.
  if (!picture || side <= 0) return {};
  // The view box is scaled to fit side × side, so a small view box is enlarged as well.
  const QSize size =
      QSizeF(picture->vbW, picture->vbH).scaled(side, side, Qt::KeepAspectRatio).toSize();
  QImage image(size.expandedTo({1, 1}), QImage::Format_ARGB32_Premultiplied);
  // A transparent fill leaves the tile's own background visible around the drawing.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  drawBuiltinPicture(painter, id, QRectF(QPointF(0, 0), QSizeF(image.size())));
  painter.end();
  cache().insert(k, image);
  return image;
}

void clearPictureThumbnails() {
  cache().clear();
}

}  // namespace kestrel::render
