// Work done on a private thread pool and taken back in the order it was handed in, with a
// bounded number of items in flight: a job renders labels in parallel and still sends them
// one after another, holding only a few at a time.
#pragma once

#include <QFuture>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <deque>
#include <functional>
#include <vector>

namespace kestrel::print {

template <typename In, typename Out>
class OrderedWorkers {
 public:
  // `threads` <= 0: one per core. Items go to the pool `batch` at a time: a task per item
  // costs two thread wake-ups, a fifth of the work when the items are small labels.
  OrderedWorkers(int threads, std::function<Out(const In&)> work, int batch = 1)
      : work_(std::move(work)), batch_(std::max(1, batch)) {
    pool_.setMaxThreadCount(threads > 0 ? threads : std::max(1, QThread::idealThreadCount()));
    window_ = pool_.maxThreadCount() * 2 * batch_;
  }
  ~OrderedWorkers() { pool_.waitForDone(); }  // abandoned work still finishes first
  OrderedWorkers(const OrderedWorkers&) = delete;
  OrderedWorkers& operator=(const OrderedWorkers&) = delete;

  // Items in flight at most; hand in more only while pending() < window().
  int window() const { return window_; }
  int pending() const { return pending_; }

  void submit(In item) {
    open_.push_back(std::move(item));
    ++pending_;
    if (static_cast<int>(open_.size()) >= batch_) dispatch();
  }

  // The oldest item's result, waiting for it if needed.
  Out take() {
    if (readyAt_ >= ready_.size()) {
      // The pool runs dry unless the items not yet a whole batch go too (the job's end).
      if (static_cast<int>(batches_.size()) < pool_.maxThreadCount()) dispatch();
      QFuture<std::vector<Out>> next = std::move(batches_.front());
      batches_.pop_front();
      ready_ = next.takeResult();
      readyAt_ = 0;
    }
    --pending_;
    return std::move(ready_[readyAt_++]);
  }

 private:
  void dispatch() {
    if (open_.empty()) return;
    // The destructor waits for the pool, so the work function outlives every task.
    batches_.push_back(QtConcurrent::run(&pool_, [this, items = std::move(open_)] {
      std::vector<Out> out;
      out.reserve(items.size());
      for (const In& item : items) out.push_back(work_(item));
      return out;
    }));
    open_ = {};
  }

  std::function<Out(const In&)> work_;
  int batch_ = 1;
  QThreadPool pool_;
  int window_ = 2;
  int pending_ = 0;
  std::vector<In> open_;                           // handed in, not yet a task
  std::deque<QFuture<std::vector<Out>>> batches_;  // tasks, oldest first
  std::vector<Out> ready_;                         // the oldest task's results
  size_t readyAt_ = 0;                             // the next of them to take
};

}  // namespace kestrel::print
