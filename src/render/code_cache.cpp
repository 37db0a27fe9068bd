// Code bitmap cache. QImage copies share their pixels, so a hit costs a reference count.
#include "render/code_cache.h"

#include <QMutexLocker>

namespace kestrel::render {

std::optional<QImage> CodeBitmapCache::find(const QString& key) const {
  QMutexLocker lock(&mutex_);
  const auto it = images_.constFind(key);
  if (it == images_.constEnd()) return std::nullopt;
  // std::nullopt marks a miss, so a stored image, even a null one, is told apart from an absent
  // key.
  return it.value();
}

void CodeBitmapCache::insert(const QString& key, const QImage& image) {
  QMutexLocker lock(&mutex_);
  // With a capacity of zero or less, the loop below would pop from an empty deque, so nothing is
  // stored at all.
  if (capacity_ <= 0 || images_.contains(key)) return;
  // Evicts oldest keys until there is room for one more. Example: at 300 of 300, one key is
  // removed.
  while (qsizetype(order_.size()) >= capacity_) {
    images_.remove(order_.front());
    order_.pop_front();
  }
  images_.insert(key, image);
  order_.push_back(key);
}

qsizetype CodeBitmapCache::size() const {
  QMutexLocker lock(&mutex_);
  return images_.size();
}

void CodeBitmapCache::clear() {
  QMutexLocker lock(&mutex_);
  images_.clear();
  order_.clear();
}

CodeBitmapCache& codeBitmapCache() {
  // Built once on first use and shared by every thread; it holds at most 300 entries.
  static CodeBitmapCache cache(300);
  return cache;
}

}  // namespace kestrel::render
