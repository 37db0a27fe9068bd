// Runs print jobs in the background for a window: one job at a time on its own thread, its
// progress, report, status lines and final record delivered as signals on the runner's thread.
// Only the choice of a command file's path runs on the runner's thread (it shows a dialog).
// Destroying the runner (the window closed) stops following the spooler job, which then counts as
// printed; a job still sending finishes in the background and still commits its counters.
#pragma once

#include "print/print_job.h"

#include <QObject>

#include <memory>

namespace kestrel::document {
class DocumentStore;
}

namespace kestrel::print {

class PrintHistory;

class PrintJobRunner : public QObject {
  Q_OBJECT

 public:
  // `host` must stay usable until every job has ended (share it with the job thread).
  explicit PrintJobRunner(std::shared_ptr<PrintHost> host, QObject* parent = nullptr);
  ~PrintJobRunner() override;

  // Tests replace the clock of status following.
  void setClock(std::shared_ptr<JobClock> clock);
  // Where every job started from now on leaves its records (none: no records). The records are
  // written from the job's thread, so a job that outlives the runner is still recorded.
  void setHistory(std::shared_ptr<const PrintHistory> history);

  // Where a finished command file goes: a path, or nothing when the user cancelled. Called on
  // this runner's thread (it shows a dialog); the job then writes the file on its own thread,
  // so a large file never holds up the window.
  using CommandFileChooser = std::function<std::optional<QString>(const CommandFileOffer&)>;

  // Starts a job; false when one is still running. `commitCounters` is called once, on the job
  // thread, when the job ended well (use counterCommitterFor(store) in the window).
  // Where a PDF export goes, asked on this runner's thread before the first label is rendered;
  // the job then writes the file on its own thread.
  using PdfChooser = std::function<std::optional<QString>(const PdfOffer&)>;

  bool start(PrintJobRequest request, std::function<void(const document::Json&)> commitCounters,
             CommandFileChooser chooseCommandFile = {}, PdfChooser choosePdfPath = {});
  bool isRunning() const;

  // Cancels the running job (nothing committed); once the job is in the spooler's queue it can
  // no longer be recalled, so cancelling then only stops following it (counts as printed).
  void cancel();
  // Stops following the spooler job: it counts as printed (the window is closing).
  void stopFollowing();

 signals:
  void progressChanged(const kestrel::print::JobProgress& progress);
  void reported(const kestrel::print::JobResult& result);
  void statusChanged(const kestrel::print::JobStatusLine& line);
  void finished(const kestrel::print::JobResult& result);

 private:
  struct Shared;
  std::shared_ptr<PrintHost> host_;
  std::shared_ptr<JobClock> clock_;
  std::shared_ptr<const PrintHistory> history_;
  std::shared_ptr<Shared> running_;
};

// Commits through the document store on its own thread (queued; dropped if the store is gone).
std::function<void(const document::Json&)> counterCommitterFor(document::DocumentStore& store);

}  // namespace kestrel::print
