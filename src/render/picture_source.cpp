// Picture files to data URLs.
#include "render/picture_source.h"

#include "render/image_loader.h"

#include <QBuffer>
#include <QImageReader>

namespace kestrel::render {

namespace {

// Maps the format QImageReader detects from the content to a MIME type. An empty result makes
// pictureFromBytes refuse the bytes.
QString mimeType(const QByteArray& format) {
  if (format == "png") return QStringLiteral("image/png");
  if (format == "jpeg" || format == "jpg") return QStringLiteral("image/jpeg");
  if (format == "webp") return QStringLiteral("image/webp");
  if (format == "gif") return QStringLiteral("image/gif");
  if (format == "bmp") return QStringLiteral("image/bmp");
  if (format == "svg" || format == "svgz") return QStringLiteral("image/svg+xml");
  return {};
}

}  // namespace

host::Result<PictureSource> pictureFromBytes(const QByteArray& bytes) {
  const QString failed = QStringLiteral("图片加载失败");
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  // The format is sniffed from the bytes themselves, not from a file name.
  const QString mime = mimeType(QImageReader::imageFormat(&buffer));
  if (mime.isEmpty()) return host::fail(failed);
  PictureSource source;
  source.dataUrl = QStringLiteral("data:") + mime + QStringLiteral(";base64,") +
                   QString::fromLatin1(bytes.toBase64());
  // The URL is held to the same length limit loadImage applies, so it is refused here instead of
  // failing later. loadImage caches the decoded picture, so drawing the new element finds it
  // ready.
  if (source.dataUrl.size() > kMaxDataUrlLength) return host::fail(failed);
  const auto image = loadImage(source.dataUrl);
  if (!image || image.value().isNull()) return host::fail(failed);
  source.naturalSize = image.value().size();
  return source;
}

}  // namespace kestrel::render
