// Cancel and stop requests, and the real clock.
#include "print/job_control.h"

namespace kestrel::print {

void JobControl::cancel() {
  {
    // The flag is set under the mutex so a waiter cannot see the predicate false and then miss the
    // notify; the notify runs after unlocking.
    std::lock_guard lock(mutex_);
    cancelled_ = true;
  }
  wake_.notify_all();
}

void JobControl::stopFollowing() {
  {
    std::lock_guard lock(mutex_);
    stopFollowing_ = true;
  }
  wake_.notify_all();
}

bool JobControl::waitFor(std::chrono::milliseconds duration) {
  std::unique_lock lock(mutex_);
  // With a predicate, wait_for returns the predicate's final value, so this returns false at once
  // if already stopped, and true only after the full duration ran out unstopped.
  return !wake_.wait_for(lock, duration, [this] { return stopped(); });
}

namespace {

class SystemJobClock final : public JobClock {
 public:
  std::chrono::milliseconds now() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
  }
  bool sleep(std::chrono::milliseconds duration, JobControl& control) override {
    return control.waitFor(duration);
  }
};

}  // namespace

std::shared_ptr<JobClock> systemJobClock() {
  // A function-local static is created once, even across threads, so every caller shares the same
  // clock object.
  static const auto clock = std::make_shared<SystemJobClock>();
  return clock;
}

}  // namespace kestrel::print
