// Cancel and stop requests for a running print job, and the clock its status following waits
// on. The clock is an interface so tests can follow a job through 90 seconds without waiting.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace kestrel::print {

// Shared between the job's thread and whoever steers it; every member is thread-safe.
class JobControl {
 public:
  // Stops the job where it is: a started host session is aborted and nothing is committed.
  void cancel();
  // The window was closed while the job was being followed: the job counts as printed.
  void stopFollowing();

  bool cancelled() const { return cancelled_.load(); }
  bool stopped() const { return cancelled_.load() || stopFollowing_.load(); }

  // Waits up to `duration`; false when a cancel or stop arrived first.
  bool waitFor(std::chrono::milliseconds duration);

 private:
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> stopFollowing_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
};

class JobClock {
 public:
  virtual ~JobClock() = default;
  // Monotonic time from an arbitrary origin.
  virtual std::chrono::milliseconds now() = 0;
  // Sleeps `duration` unless the job is cancelled or stopped meanwhile; false when interrupted.
  virtual bool sleep(std::chrono::milliseconds duration, JobControl& control) = 0;
};

// Real time (steady clock); sleeps wake early on cancel or stop.
std::shared_ptr<JobClock> systemJobClock();

}  // namespace kestrel::print
