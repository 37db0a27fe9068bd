// Thumbnail decoding and its cache.
#include "render/picture_thumbnails.h"

#include "render/builtin_pictures.h"
#include "render/image_loader.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QPainter>

#include <list>

namespace kestrel::render {
namespace {

constexpr qint64 kCacheBytes = 64LL * 1024 * 1024;

class ThumbnailCache {
 public:
  std::optional<QImage> find(const QString& key) {
    QMutexLocker lock(&mutex_);
    const auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    order_.splice(order_.begin(), order_, it->position);
    return it->image;
  }
  void insert(const QString& key, const QImage& image) {
    QMutexLocker lock(&mutex_);
    if (entries_.contains(key)) return;
    order_.push_front(key);
    entries_.insert(key, {image, order_.begin()});
    bytes_ += image.sizeInBytes();
    while (bytes_ > kCacheBytes && order_.size() > 1) {
      const QString victim = order_.back();
      order_.pop_back();
      bytes_ -= entries_.value(victim).image.sizeInBytes();
      entries_.remove(victim);
    }
  }
  void clear() {
    QMutexLocker lock(&mutex_);
    entries_.clear();
    order_.clear();
    bytes_ = 0;
  }

 private:
  struct Entry {
    QImage image;
    std::list<QString>::iterator position;
  };
  QMutex mutex_;
  QHash<QString, Entry> entries_;
  std::list<QString> order_;
  qint64 bytes_ = 0;
};

ThumbnailCache& cache() {
  static ThumbnailCache instance;
  return instance;
}

QString cacheKey(const QString& key, int side) {
  return QString::number(side) + u'\n' + key;
}

std::optional<QByteArray> dataUrlBytes(const QString& src) {
  if (!src.startsWith(u"data:", Qt::CaseInsensitive) || src.size() > kMaxDataUrlLength)
    return std::nullopt;
  const qsizetype comma = src.indexOf(u',');
  if (comma < 0) return std::nullopt;
  const QStringView header = QStringView(src).mid(5, comma - 5);
  const QByteArray payload = QStringView(src).mid(comma + 1).toLatin1();
  if (header.endsWith(u";base64", Qt::CaseInsensitive)) {
    auto decoded = QByteArray::fromBase64Encoding(payload, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return *decoded;
  }
  return QByteArray::fromPercentEncoding(payload);
}

}  // namespace

host::Result<QImage> pictureThumbnail(const QString& key, const QString& src, int side) {
  const QString k = cacheKey(key, side);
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
  if (!size.isValid() || qint64(size.width()) * size.height() > kMaxImagePixels) return failure();
  // Orientation is applied after scaling: a quarter turn swaps the sides.
  if (reader.transformation() & QImageIOHandler::TransformationRotate90) size.transpose();
  if (std::max(size.width(), size.height()) > side) {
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
  const QString k = cacheKey(QStringLiteral("builtin:") + id, side);
  if (auto cached = cache().find(k)) return *cached;
  const BuiltinPicture* picture = findBuiltinPicture(id);
  if (!picture || side <= 0) return {};
  const QSize size =
      QSizeF(picture->vbW, picture->vbH).scaled(side, side, Qt::KeepAspectRatio).toSize();
  QImage image(size.expandedTo({1, 1}), QImage::Format_ARGB32_Premultiplied);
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
