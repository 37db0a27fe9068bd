// The print job runner: a job on a reserved thread of the global pool (so the program waits
// for it at exit), with every hook marshalled to the runner's thread while the runner lives.
#include "print/print_job_runner.h"

#include "document/document_store.h"
#include "print/print_history.h"

#include <QPointer>
#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace kestrel::print {

struct PrintJobRunner::Shared {
  JobControl control;
  std::mutex mutex;  // guards everything below
  std::condition_variable answered;
  PrintJobRunner* owner = nullptr;  // null once the runner is gone
  std::atomic<bool> finished{false};
  std::optional<JobProgress> latestProgress;
  bool progressPosted = false;
  bool pathAnswered = false;
  std::optional<QString> chosenPath;

  // Runs `task` on the owner's thread later; dropped when the owner is (or will be) gone.
  template <typename Task>
  bool post(Task task) {
    std::lock_guard lock(mutex);
    if (!owner) return false;
    QMetaObject::invokeMethod(owner, std::move(task), Qt::QueuedConnection);
    return true;
  }
};

PrintJobRunner::PrintJobRunner(std::shared_ptr<PrintHost> host, QObject* parent)
    : QObject(parent), host_(std::move(host)), clock_(systemJobClock()) {}

PrintJobRunner::~PrintJobRunner() {
  if (!running_) return;
  {
    std::lock_guard lock(running_->mutex);
    running_->owner = nullptr;
  }
  running_->answered.notify_all();
  running_->control.stopFollowing();
}

void PrintJobRunner::setClock(std::shared_ptr<JobClock> clock) {
  clock_ = std::move(clock);
}

void PrintJobRunner::setHistory(std::shared_ptr<const PrintHistory> history) {
  history_ = std::move(history);
}

bool PrintJobRunner::isRunning() const {
  return running_ && !running_->finished;
}

void PrintJobRunner::cancel() {
  if (running_) running_->control.cancel();
}

void PrintJobRunner::stopFollowing() {
  if (running_) running_->control.stopFollowing();
}

bool PrintJobRunner::start(PrintJobRequest request,
                           std::function<void(const document::Json&)> commitCounters,
                           CommandFileChooser chooseCommandFile, PdfChooser choosePdfPath) {
  if (isRunning()) return false;
  auto shared = std::make_shared<Shared>();
  shared->owner = this;
  running_ = shared;

  JobHooks hooks;
  hooks.commitCounters = std::move(commitCounters);
  if (history_) {
    // Writing a record never fails a job.
    hooks.recordHistory = [history = history_](const HistoryRecord& record) {
      (void)history->add(record);
    };
  }
  // Progress arrives per label; the window needs only the latest, so posts are coalesced.
  hooks.progress = [shared](const JobProgress& progress) {
    {
      std::lock_guard lock(shared->mutex);
      shared->latestProgress = progress;
      if (shared->progressPosted) return;
      shared->progressPosted = true;
    }
    shared->post([shared] {
      std::optional<JobProgress> latest;
      {
        std::lock_guard lock(shared->mutex);
        latest = shared->latestProgress;
        shared->progressPosted = false;
      }
      if (latest && shared->owner) emit shared->owner->progressChanged(*latest);
    });
  };
  hooks.reported = [shared](const JobResult& result) {
    shared->post([shared, result] {
      if (shared->owner) emit shared->owner->reported(result);
    });
  };
  hooks.status = [shared](const JobStatusLine& line) {
    shared->post([shared, line] {
      if (shared->owner) emit shared->owner->statusChanged(line);
    });
  };
  // Asks on the window's thread (a save dialog belongs there) and waits for the answer;
  // nothing when the runner is gone or the user cancelled. One question per job.
  auto askPath = [](const std::shared_ptr<Shared>& shared,
                    std::function<std::optional<QString>()> choose) -> std::optional<QString> {
    const bool posted = shared->post([shared, choose] {
      std::optional<QString> path = choose();
      {
        std::lock_guard lock(shared->mutex);
        shared->chosenPath = std::move(path);
        shared->pathAnswered = true;
      }
      shared->answered.notify_all();
    });
    if (!posted) return std::nullopt;
    std::unique_lock lock(shared->mutex);
    shared->answered.wait(lock, [&] { return shared->pathAnswered || !shared->owner; });
    if (!shared->pathAnswered) return std::nullopt;
    return shared->chosenPath;
  };
  if (chooseCommandFile) {
    hooks.saveCommandFile =
        [shared, askPath, choose = std::move(chooseCommandFile)](
            const CommandFileOffer& offer) -> host::Result<std::optional<QString>> {
      const std::optional<QString> path =
          askPath(shared, [choose, offer] { return choose(offer); });
      if (!path) return std::optional<QString>();
      // The copy runs here, on the job's thread.
      return saveCommandFileTo(*path)(offer);
    };
  }
  if (choosePdfPath) {
    hooks.choosePdfPath = [shared, askPath,
                           choose = std::move(choosePdfPath)](const PdfOffer& offer) {
      return askPath(shared, [choose, offer] { return choose(offer); });
    };
  }

  QThreadPool* pool = QThreadPool::globalInstance();
  pool->reserveThread();
  pool->startOnReservedThread([shared, hooks = std::move(hooks), request = std::move(request),
                               host = host_, clock = clock_] {
    const JobResult result = runPrintJob(request, *host, hooks, shared->control, *clock);
    const bool delivered = shared->post([shared, result] {
      shared->finished = true;
      if (shared->owner) emit shared->owner->finished(result);
    });
    if (!delivered) shared->finished = true;
  });
  return true;
}

std::function<void(const document::Json&)> counterCommitterFor(document::DocumentStore& store) {
  QPointer<document::DocumentStore> target(&store);
  return [target](const document::Json& updates) {
    // Queued to the store's thread; the lambda never runs if the store is gone by then.
    if (!target) return;
    QMetaObject::invokeMethod(
        target.data(),
        [target, updates] {
          if (target) target->commitCounterStates(updates);
        },
        Qt::QueuedConnection);
  };
}

}  // namespace kestrel::print
