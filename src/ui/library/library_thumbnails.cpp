// Background drawing and decoding of library thumbnails.
#include "ui/library/library_thumbnails.h"

#include "document/builtin_examples.h"
#include "render/label_thumbnail.h"
#include "render/symbol_operations.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace kestrel::ui {

// Created on first use and never deleted, so the pictures it holds stay for the rest of the run
// and outlive every library window that connects to ready.
ExampleThumbnails& ExampleThumbnails::instance() {
  static ExampleThumbnails* thumbnails = new ExampleThumbnails;  // lives for the whole run
  return *thumbnails;
}

// A second call while a chain is running returns here. The finished handler's own call to drawNext
// keeps the chain going, so each example is still drawn only once.
void ExampleThumbnails::start() {
  if (running_) return;
  drawNext();
}

// Picks the first built-in example, in builtinExamples order, that has no entry in images_ yet.
// When none is left, running_ drops to false and the chain stops, so a later start() begins a new
// one.
void ExampleThumbnails::drawNext() {
  QString next;
  for (const auto& example : document::builtinExamples())
    if (!images_.contains(example.id)) {
      next = example.id;
      break;
    }
  running_ = !next.isEmpty();
  if (!running_) return;
  // Parented to this long-lived object rather than to any window; the watcher is deleted once its
  // result has been taken.
  auto* watcher = new QFutureWatcher<QImage>(this);
  // Runs on this object's thread. A null result is stored too, so a failed example counts as done
  // and is not drawn again, and the chain moves on to the next one.
  connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, next] {
    images_.insert(next, watcher->result());
    watcher->deleteLater();
    emit ready(next);
    drawNext();
  });
  // The worker captures only the id, so it touches none of this object's state.
  watcher->setFuture(QtConcurrent::run([next] {
    const auto tpl = document::builtinExample(next, render::symbolFactoryInfo);
    return tpl ? render::renderThumbnailImage(*tpl) : QImage();
  }));
}

// Only entries with a non-empty thumb are queued, and no work starts when none is left.
void decodeThumbnails(const QList<document::LibraryEntry>& entries, QObject* context,
                      std::function<void(const QString& entryId, const QImage& image)> deliver) {
  using Decoded = QList<QPair<QString, QImage>>;
  QList<QPair<QString, QString>> work;
  for (const auto& entry : entries)
    if (!entry.thumb.isEmpty()) work.append({entry.id, entry.thumb});
  if (work.isEmpty()) return;
  // Parented to context and connected with context as receiver: when context is destroyed, the
  // watcher goes with it and deliver is never called.
  auto* watcher = new QFutureWatcher<Decoded>(context);
  QObject::connect(watcher, &QFutureWatcher<Decoded>::finished, context,
                   [watcher, deliver = std::move(deliver)] {
                     // Every queued entry is delivered, including those whose decoding failed;
                     // those get a null image.
                     for (const auto& [id, image] : watcher->result()) deliver(id, image);
                     watcher->deleteLater();
                   });
  watcher->setFuture(QtConcurrent::run([work] {
    Decoded decoded;
    for (const auto& [id, thumb] : work) {
      QImage image;
      // A thumb that thumbnailBytes yields nothing for, or bytes QImage cannot read, leave image
      // null.
      if (const auto bytes = document::thumbnailBytes(thumb)) image.loadFromData(*bytes);
      decoded.append({id, image});
    }
    return decoded;
  }));
}

}  // namespace kestrel::ui
