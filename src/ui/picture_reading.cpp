// Background reading of picture files.
#include "ui/picture_reading.h"

#include "import/picture_file.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace kestrel::ui {

// Data flows from a worker thread back to `receiver`'s thread. Because the watcher is a child of
// `receiver`, it is destroyed along with `receiver`. Its finished connection then goes too, so
// `done` never runs, although the worker still finishes its read.
void readPictureFile(QObject* receiver, std::shared_ptr<host::FileAccess> files,
                     const QString& path, std::function<void(const PictureOutcome&)> done) {
  auto* watcher = new QFutureWatcher<PictureOutcome>(receiver);
  QObject::connect(watcher, &QFutureWatcher<PictureOutcome>::finished, receiver,
                   [watcher, done = std::move(done)] {
                     // deleteLater frees the watcher only after this slot returns, so its result
                     // can still be read and passed to `done`.
                     watcher->deleteLater();
                     done(watcher->result());
                   });
  watcher->setFuture(QtConcurrent::run([files = std::move(files), path]() -> PictureOutcome {
    // When no `files` object was given, a default FileAccess reads straight from disk.
    host::FileAccess disk;
    const auto bytes = (files ? *files : disk).readFile(path);
    if (!bytes) return host::fail(bytes.error());
    return import::pictureFromBytes(bytes.value(), QFileInfo(path).completeBaseName());
  }));
}

}  // namespace kestrel::ui
