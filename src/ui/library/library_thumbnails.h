// Thumbnails of the library window, made off the window thread: the built-in examples are
// drawn one after another in the background and kept for the rest of the run; stored
// thumbnails (JPEG data URLs) are decoded in the background too.
#pragma once

#include "document/library_entry.h"

#include <QHash>
#include <QImage>
#include <QObject>

#include <functional>

namespace kestrel::ui {

class ExampleThumbnails : public QObject {
  Q_OBJECT

 public:
  static ExampleThumbnails& instance();

  // The picture of a built-in example once it is ready (null until then, or when it failed).
  QImage image(const QString& exampleId) const { return images_.value(exampleId); }
  bool isReady(const QString& exampleId) const { return images_.contains(exampleId); }
  // Starts drawing the examples not drawn yet; does nothing while a drawing runs.
  void start();

 signals:
  void ready(const QString& exampleId);

 private:
  ExampleThumbnails() = default;
  void drawNext();

  QHash<QString, QImage> images_;
  bool running_ = false;
};

// Decodes the entries' thumbnails on a worker thread and hands each picture to `deliver` on the
// thread of `context` (skipped when `context` is gone). Only inline JPEG and PNG pictures are
// looked at.
void decodeThumbnails(const QList<document::LibraryEntry>& entries, QObject* context,
                      std::function<void(const QString& entryId, const QImage& image)> deliver);

}  // namespace kestrel::ui
