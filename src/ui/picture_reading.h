// Picture files read and decoded away from the window thread. Inserting a picture from the top
// bar and replacing one in the image panel both go through here, so both accept the same files
// and say the same thing about the ones they cannot use.
#pragma once

#include "document/toolbar_inserts.h"
#include "host/host_services.h"
#include "host/result.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace kestrel::ui {

using PictureOutcome = host::Result<document::PlacedPicture>;

// Reads `path` through `files` (the disk when null), decodes it in the background and calls
// `done` on the window thread with the placed picture (named after the file) or the reason it
// cannot be used. Nothing is called when `receiver` is gone by then.
void readPictureFile(QObject* receiver, std::shared_ptr<host::FileAccess> files,
                     const QString& path, std::function<void(const PictureOutcome&)> done);

}  // namespace kestrel::ui
