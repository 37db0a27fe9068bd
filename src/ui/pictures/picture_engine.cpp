// The picture windows' access to the picture library engine.
#include "ui/pictures/picture_engine.h"

#include "host/key_value_store.h"
#include "import/picture_catalog.h"
#include "import/picture_preparation.h"
#include "render/builtin_pictures.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

namespace kestrel::ui::pictures {
namespace {

// A library over a store in a temporary folder, removed when the library goes.
struct PrivateLibrary {
  QTemporaryDir folder;
  std::shared_ptr<host::KeyValueStore> store;
  std::shared_ptr<document::PictureLibrary> library;
};

}  // namespace

std::shared_ptr<document::PictureLibrary> openPictureLibrary(
    std::shared_ptr<host::StoreRegistry> stores) {
  if (stores)
    return std::make_shared<document::PictureLibrary>(
        stores->open(document::kPictureSettingsStoreName));
  auto owner = std::make_shared<PrivateLibrary>();
  owner->store = std::make_shared<host::KeyValueStore>(
      owner->folder.filePath(document::kPictureSettingsStoreName));
  owner->library = std::make_shared<document::PictureLibrary>(owner->store);
  // The library keeps its folder alive through the aliasing pointer.
  return std::shared_ptr<document::PictureLibrary>(owner, owner->library.get());
}

QImage builtinThumbnail(const QString& id, int side) {
  const render::BuiltinPicture* picture = render::findBuiltinPicture(id);
  if (!picture || side <= 0) return {};
  const QSizeF size = QSizeF(picture->vbW, picture->vbH).scaled(side, side, Qt::KeepAspectRatio);
  QImage image(size.toSize().expandedTo({1, 1}), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  render::drawBuiltinPicture(painter, id, QRectF(QPointF(0, 0), QSizeF(image.size())));
  return image;
}

QImage savedThumbnail(const QString& src, int side) {
  // Large photos are decoded straight to thumbnail size where the format allows it (JPEG).
  const int comma = src.indexOf(u',');
  if (!src.startsWith(QStringLiteral("data:")) || comma < 0 ||
      !src.left(comma).endsWith(QStringLiteral(";base64"))) {
    const auto decoded = import::decodePictureDataUrl(src);
    if (!decoded) return {};
    return decoded.value().scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  const QByteArray bytes = QByteArray::fromBase64(QStringView(src).mid(comma + 1).toLatin1());
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  const QSize natural = reader.size();
  if (natural.isValid() && (natural.width() > side || natural.height() > side))
    reader.setScaledSize(natural.scaled(side, side, Qt::KeepAspectRatio).expandedTo({1, 1}));
  QImage image = reader.read();
  if (image.width() > side || image.height() > side)
    image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  return image;
}

host::FileFilter pictureFilter() {
  return {QStringLiteral("图片"), import::pictureDialogExtensions()};
}

host::FileFilter pdfFilter() {
  return {QStringLiteral("PDF 文件"), {QStringLiteral("pdf")}};
}

host::FileFilter packFilter() {
  return {import::picturePackFilterName(), import::picturePackExtensions()};
}

}  // namespace kestrel::ui::pictures
