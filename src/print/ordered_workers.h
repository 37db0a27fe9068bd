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

namespace kestrel::print {

template <typename In, typename Out>
class OrderedWorkers {
 public:
  // `threads` <= 0: one per core.
  OrderedWorkers(int threads, std::function<Out(const In&)> work) : work_(std::move(work)) {
    pool_.setMaxThreadCount(threads > 0 ? threads : std::max(1, QThread::idealThreadCount()));
    window_ = pool_.maxThreadCount() * 2;
  }
  ~OrderedWorkers() { pool_.waitForDone(); }  // abandoned work still finishes first
  OrderedWorkers(const OrderedWorkers&) = delete;
  OrderedWorkers& operator=(const OrderedWorkers&) = delete;

  // Items in flight at most; hand in more only while pending() < window().
  int window() const { return window_; }
  int pending() const { return static_cast<int>(inFlight_.size()); }

  void submit(In item) {
    // The destructor waits for the pool, so the work function outlives every task.
    inFlight_.push_back(
        QtConcurrent::run(&pool_, [this, item = std::move(item)] { return work_(item); }));
  }

  // The oldest item's result, waiting for it if needed.
  Out take() {
    QFuture<Out> next = std::move(inFlight_.front());
    inFlight_.pop_front();
    return next.result();
  }

 private:
  std::function<Out(const In&)> work_;
  QThreadPool pool_;
  int window_ = 2;
  std::deque<QFuture<Out>> inFlight_;
};

}  // namespace kestrel::print
