// Background picture decoding for the canvas.
#include "ui/canvas/image_preloader.h"

#include "render/image_loader.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace kestrel::ui::canvas {

void ImagePreloader::request(const QList<document::LabelElement>& elements) {
  for (const auto& e : elements) {
    const auto* image = e.image();
    if (!image || image->src.isEmpty()) continue;
    // The ink is kept only when it passes isHexColour. Otherwise it is empty, and the key and the
    // load use the picture's own colours.
    const QString ink = image->ink && render::isHexColour(*image->ink) ? *image->ink : QString();
    const Key key{image->src, ink};
    // A key that failed once is never requested again for the lifetime of this preloader. A key
    // already in flight is not started twice.
    if (pending_.contains(key) || failed_.contains(key)) continue;
    if (render::findDecodedImage(key.first,
                                 ink.isEmpty() ? std::nullopt : std::optional<QString>(ink)))
      continue;
    pending_.insert(key);
    auto* watcher = new QFutureWatcher<bool>(this);
    // Both the watcher and the connection context are this object. The QPointer lets the handler
    // return early if the preloader is already gone.
    QPointer<ImagePreloader> self(this);
    connect(watcher, &QFutureWatcher<bool>::finished, this, [self, watcher, key] {
      watcher->deleteLater();
      if (!self) return;
      self->pending_.remove(key);
      // imagesReady fires after each finished load, whether it succeeded or failed.
      if (!watcher->result()) self->failed_.insert(key);
      emit self->imagesReady();
    });
    // The worker runs on Qt's thread pool and returns only whether loading succeeded.
    watcher->setFuture(QtConcurrent::run([key] {
      return key.second.isEmpty() ? render::loadImage(key.first).ok()
                                  : render::loadInkedImage(key.first, key.second).ok();
    }));
  }
}

}  // namespace kestrel::ui::canvas
