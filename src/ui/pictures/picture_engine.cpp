// The picture windows' access to the picture library engine.
#include "ui/pictures/picture_engine.h"

#include "host/key_value_store.h"
#include "import/picture_catalog.h"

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
