// Picture files to data URLs with their natural size and placement height.
#include "import/picture_file.h"

#include "render/image_loader.h"

#include <QBuffer>
#include <QImageReader>

#include <cmath>

namespace kestrel::import {
namespace {

QString cannotOpen() {
  return QStringLiteral("这张图打不开。");
}

QString mimeType(const QByteArray& format) {
  if (format == "jpeg" || format == "jpg") return QStringLiteral("image/jpeg");
  if (format == "svg" || format == "svgz") return QStringLiteral("image/svg+xml");
  return QStringLiteral("image/") + QString::fromLatin1(format);
}

}  // namespace

QStringList pictureFileExtensions() {
  return {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
          QStringLiteral("bmp"), QStringLiteral("gif"), QStringLiteral("webp"),
          QStringLiteral("svg")};
}

double preferredPictureHeight(double naturalW, double naturalH) {
  if (!(naturalW > 0) || !(naturalH > 0)) return 12;
  const double aspect = naturalW / naturalH;
  if (aspect > 1.4) return std::round(36 / aspect * 10) / 10;
  if (aspect < 0.75) return 32;
  return 12;
}

host::Result<document::PlacedPicture> pictureFromBytes(const QByteArray& bytes,
                                                       const QString& name) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QByteArray format = reader.format();
  if (bytes.isEmpty() || format.isEmpty()) return host::fail(cannotOpen());

  // The label file carries the picture as text; the renderer refuses anything larger.
  const qsizetype encodedLength = (bytes.size() + 2) / 3 * 4 + 64;
  const QSize declared = reader.size();
  if (encodedLength > render::kMaxDataUrlLength ||
      (declared.isValid() &&
       qint64(declared.width()) * declared.height() > render::kMaxImagePixels))
    return host::fail(QStringLiteral("图片太大，请先把图缩小再导入。"));

  document::PlacedPicture picture;
  picture.src = QStringLiteral("data:") + mimeType(format) + QStringLiteral(";base64,") +
                QString::fromLatin1(bytes.toBase64());
  // Decoding through the renderer's loader proves the label can draw it (and warms its cache);
  // the size it reports already has the photo's orientation applied.
  const auto image = render::loadImage(picture.src);
  if (!image) return host::fail(cannotOpen());
  picture.name = name;
  // A vector picture is rasterised enlarged; its natural size is the one it declares.
  const QSize natural =
      format.startsWith("svg") && declared.isValid() ? declared : image.value().size();
  picture.naturalW = natural.width();
  picture.naturalH = natural.height();
  picture.heightMm = preferredPictureHeight(picture.naturalW, picture.naturalH);
  return picture;
}

}  // namespace kestrel::import
