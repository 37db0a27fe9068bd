// The process-wide cache of code bitmaps: bounded, first-in first-out, safe from any thread.
#pragma once

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QString>

#include <deque>
#include <optional>

namespace kestrel::render {

class CodeBitmapCache {
 public:
  explicit CodeBitmapCache(qsizetype capacity = 300) : capacity_(capacity) {}

  std::optional<QImage> find(const QString& key) const;
  // When full, the entry inserted first goes (insertion order, not use order). A key already
  // present keeps its place and image: two threads that encoded the same code agree anyway.
  void insert(const QString& key, const QImage& image);
  qsizetype size() const;
  void clear();

 private:
  mutable QMutex mutex_;
  QHash<QString, QImage> images_;
  std::deque<QString> order_;
  qsizetype capacity_;
};

// The one cache shared by the canvas and every output path.
CodeBitmapCache& codeBitmapCache();

}  // namespace kestrel::render
