// A process-wide picture cache bounded by the bytes its images hold: the least recently used
// picture goes first once the bound is passed (the newest always stays). Safe from any thread.
#pragma once

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QString>

#include <list>
#include <optional>

namespace kestrel::render {

class ImageLruCache {
 public:
  explicit ImageLruCache(qint64 capacityBytes) : capacityBytes_(capacityBytes) {}

  std::optional<QImage> find(const QString& key) {
    QMutexLocker lock(&mutex_);
    const auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    order_.splice(order_.begin(), order_, it->position);
    return it->image;
  }

  // A key already present keeps its image: two threads that decoded the same picture agree.
  void insert(const QString& key, const QImage& image) {
    QMutexLocker lock(&mutex_);
    if (entries_.contains(key)) return;
    order_.push_front(key);
    entries_.insert(key, {image, order_.begin()});
    bytes_ += image.sizeInBytes();
    while (bytes_ > capacityBytes_ && order_.size() > 1) {
      const QString victim = order_.back();
      order_.pop_back();
      bytes_ -= entries_.value(victim).image.sizeInBytes();
      entries_.remove(victim);
    }
  }

  void clear() {
    QMutexLocker lock(&mutex_);
    entries_.clear();
    order_.clear();
    bytes_ = 0;
  }

 private:
  struct Entry {
    QImage image;
    std::list<QString>::iterator position;
  };
  QMutex mutex_;
  QHash<QString, Entry> entries_;
  std::list<QString> order_;
  qint64 bytes_ = 0;
  const qint64 capacityBytes_;
};

}  // namespace kestrel::render
