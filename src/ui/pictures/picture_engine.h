// What the picture windows need beside the picture library engine: the library object shared
// by the picker and the image panel, thumbnails drawn off the window thread, and the file
// dialogs' filters.
#pragma once

#include "document/picture_library.h"
#include "host/host_services.h"

#include <QImage>
#include <QString>

#include <memory>

namespace kestrel::ui::pictures {

// The library in `stores`' settings.json. Without stores (tests, a program started without a
// data folder) it lives in a private folder that goes away with it.
std::shared_ptr<document::PictureLibrary> openPictureLibrary(
    std::shared_ptr<host::StoreRegistry> stores);

host::FileFilter pictureFilter();
host::FileFilter pdfFilter();
host::FileFilter packFilter();

}  // namespace kestrel::ui::pictures
