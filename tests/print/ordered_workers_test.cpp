// Work handed to the pool one item at a time and taken back in the same order, whatever the
// batch size, the thread count and the order in which the work finishes.
#include "print/ordered_workers.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>

using kestrel::print::OrderedWorkers;

TEST(OrderedWorkers, ResultsComeBackInOrderWithinTheWindow) {
  struct Case {
    int threads;
    int batch;
    int items;
  };
  const Case cases[] = {
      {1, 1, 10},   // one thread, a task per item
      {2, 8, 3},    // fewer items than one batch
      {2, 8, 37},   // a part batch at the end
      {3, 4, 100},  // more threads than cores here, whole batches
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.threads << " threads, batch " << c.batch << ", " << c.items << " items");
    std::atomic<int> running{0};
    std::atomic<int> mostRunning{0};
    OrderedWorkers<int, int> workers(
        c.threads,
        [&](const int& item) {
          const int now = ++running;
          for (int seen = mostRunning;
               now > seen && !mostRunning.compare_exchange_weak(seen, now);) {
          }
          // Early items take longest, so later ones finish first.
          QThread::usleep(static_cast<unsigned long>((item % 5) * 300));
          --running;
          return item * item;
        },
        c.batch);
    EXPECT_EQ(workers.window(), c.threads * 2 * c.batch);
    int submitted = 0;
    for (int taken = 0; taken < c.items; ++taken) {
      while (workers.pending() < workers.window() && submitted < c.items)
        workers.submit(submitted++);
      EXPECT_LE(workers.pending(), workers.window());
      EXPECT_EQ(workers.take(), taken * taken);
    }
    EXPECT_EQ(workers.pending(), 0);
    // The pool's threads, and the taking thread when it runs a batch nobody has started yet
    // instead of waiting for it.
    EXPECT_LE(mostRunning.load(), c.threads + 1);
  }
}
