// The runner a window uses: jobs in the background, signals on the window's thread, the save
// step on the window's thread, one job at a time, and a closed window that still lets the job
// commit its counters.
#include "print/print_job_runner.h"

#include "host/print_fixture.h"
#include "print_job_fixture.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace kestrel::print::testing {
namespace {

using namespace Qt::StringLiterals;
using host::print::FakePrinter;

// Real waits of a few milliseconds standing for the poll interval, so a test can act while the
// job is being followed without waiting 90 seconds.
class QuickClock final : public JobClock {
 public:
  std::chrono::milliseconds now() override { return virtualNow_.load(); }
  bool sleep(std::chrono::milliseconds duration, JobControl& control) override {
    // Waits a few real milliseconds, and a false from `waitFor` ends the sleep as interrupted
    // without advancing time.
    if (!control.waitFor(std::chrono::milliseconds(5))) return false;
    // Virtual time still moves forward by the full requested duration, so the job's timing sees
    // the poll interval pass.
    virtualNow_ = virtualNow_.load() + duration;
    return !control.stopped();
  }

 private:
  std::atomic<std::chrono::milliseconds> virtualNow_{std::chrono::milliseconds(0)};
};

class PrintJobRunnerTest : public host::print::testing::FakePrintTest {
 protected:
  // Every test starts with a `ZT410` printer; a test may register a different one under the same
  // name.
  PrintJobRunnerTest() { spooler->addPrinter(u"ZT410"_s, FakePrinter{}); }
  // Waits for background jobs on the global pool, so none is still running when the fixture's
  // spooler and command table go away.
  ~PrintJobRunnerTest() override { QThreadPool::globalInstance()->waitForDone(); }

  PrintJobRequest request(int rows) {
    PrintJobRequest r;
    r.tpl = jobTemplate(true);
    r.dataset = products(rows);
    r.settings.printer = u"ZT410"_s;
    r.settings.mode = u"zpl"_s;
    return r;
  }

  // The counter is atomic because a commit may run on a job thread rather than the test thread.
  std::function<void(const document::Json&)> committer() {
    return [this](const document::Json&) { ++commits; };
  }

  std::shared_ptr<PrintHost> host = std::make_shared<CommandTablePrintHost>(table);
  std::atomic<int> commits{0};
};

TEST_F(PrintJobRunnerTest, SignalsArriveOnTheWindowThreadInOrder) {
  PrintJobRunner runner(host);
  runner.setClock(std::make_shared<FakeClock>());
  QStringList events;
  bool offThread = false;
  // Flags any signal that arrives off the runner's thread, and collapses repeats so `events` keeps
  // only the order in which each kind of signal first changes.
  auto note = [&](const QString& what) {
    offThread |= QThread::currentThread() != runner.thread();
    if (events.isEmpty() || events.last() != what) events << what;
  };
  QObject::connect(&runner, &PrintJobRunner::progressChanged, [&] { note(u"progress"_s); });
  QObject::connect(&runner, &PrintJobRunner::reported, [&] { note(u"reported"_s); });
  QObject::connect(&runner, &PrintJobRunner::statusChanged, [&] { note(u"status"_s); });
  QSignalSpy finished(&runner, &PrintJobRunner::finished);

  ASSERT_TRUE(runner.start(request(25), committer()));
  EXPECT_TRUE(runner.isRunning());
  // A second start while a job runs is refused.
  EXPECT_FALSE(runner.start(request(1), committer()));  // one job at a time
  ASSERT_TRUE(finished.wait(60000));
  EXPECT_FALSE(runner.isRunning());
  const JobResult result = finished.at(0).at(0).value<JobResult>();
  EXPECT_TRUE(result.ok());
  EXPECT_EQ(result.labels, 25);
  EXPECT_FALSE(offThread);
  // All progress comes before the report, and the report comes before the status line.
  EXPECT_EQ(events, (QStringList{u"progress"_s, u"reported"_s, u"status"_s}));
  EXPECT_EQ(commits, 1);
  EXPECT_EQ(spooler->documents().size(), 1u);
}

TEST_F(PrintJobRunnerTest, CommandFilePathIsChosenOnTheWindowThreadAndWrittenByTheJob) {
  PrintJobRunner runner(host);
  QTemporaryDir folder;
  const QString path = folder.filePath(u"out.zpl"_s);
  bool chosenOnWindowThread = false;
  // Starts true so the test fails if the choice callback never runs.
  bool writtenBeforeTheChoice = true;
  QSignalSpy finished(&runner, &PrintJobRunner::finished);
  PrintJobRequest r = request(3);
  r.action = JobAction::CommandFile;
  r.commandLanguage = u"zpl"_s;
  QByteArray spooled;
  ASSERT_TRUE(runner.start(r, committer(), [&](const CommandFileOffer& offer) {
    chosenOnWindowThread = QThread::currentThread() == runner.thread();
    // The window only answers with a path: nothing is written until it has answered.
    writtenBeforeTheChoice = QFile::exists(path);
    QFile spool(offer.spoolPath);
    if (spool.open(QIODevice::ReadOnly)) spooled = spool.readAll();
    return std::optional<QString>(path);
  }));
  ASSERT_TRUE(finished.wait(60000));
  EXPECT_TRUE(chosenOnWindowThread);
  EXPECT_FALSE(writtenBeforeTheChoice);
  const JobResult result = finished.at(0).at(0).value<JobResult>();
  EXPECT_TRUE(result.ok()) << result.message.toStdString();
  // The saved path is reported with native separators.
  EXPECT_EQ(result.savedPath, QDir::toNativeSeparators(path));
  QFile saved(path);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_FALSE(spooled.isEmpty());
  // The saved file must equal, byte for byte, the spool the job offered when the choice was made.
  EXPECT_EQ(saved.readAll(), spooled);
  EXPECT_EQ(commits, 1);
}

TEST_F(PrintJobRunnerTest, CommandFileThatCannotBeWrittenFailsTheJob) {
  PrintJobRunner runner(host);
  QTemporaryDir folder;
  QSignalSpy finished(&runner, &PrintJobRunner::finished);
  PrintJobRequest r = request(2);
  r.action = JobAction::CommandFile;
  r.commandLanguage = u"zpl"_s;
  ASSERT_TRUE(runner.start(r, committer(), [&](const CommandFileOffer&) {
    return std::optional<QString>(folder.filePath(u"missing/folder/out.zpl"_s));
  }));
  ASSERT_TRUE(finished.wait(60000));
  const JobResult result = finished.at(0).at(0).value<JobResult>();
  EXPECT_FALSE(result.ok());
  // Saving fails because the folder does not exist; the job fails with the save error and commits
  // no counters.
  EXPECT_TRUE(result.message.startsWith(u"保存失败: "_s)) << result.message.toStdString();
  EXPECT_EQ(commits, 0);
}

TEST_F(PrintJobRunnerTest, ClosedWindowStopsFollowingAndTheJobStillCommits) {
  FakePrinter busy;
  // Job 100 stays in the printing state, so the runner keeps following it, polling every few real
  // milliseconds with the quick clock.
  busy.jobs[100] = {host::print::job_status::kPrinting, {}, 0, 0};  // the first job's id
  spooler->addPrinter(u"ZT410"_s, busy);
  auto runner = std::make_unique<PrintJobRunner>(host);
  runner->setClock(std::make_shared<QuickClock>());
  QSignalSpy status(runner.get(), &PrintJobRunner::statusChanged);
  QSignalSpy finished(runner.get(), &PrintJobRunner::finished);
  ASSERT_TRUE(runner->start(request(2), committer()));
  // Wait until the job is being followed, then close the window.
  while (status.count() < 2) ASSERT_TRUE(status.wait(60000));
  EXPECT_EQ(status.at(1).at(0).value<JobStatusLine>().text, u"队列中：打印中"_s);
  // Counters are not committed while the job is still being followed.
  EXPECT_EQ(commits, 0);
  // Destroying the runner stands for closing the window mid-job; the pool wait then lets the job
  // finish and commit on its own.
  runner.reset();
  QThreadPool::globalInstance()->waitForDone();
  EXPECT_EQ(commits, 1);
  EXPECT_EQ(finished.count(), 0);  // nobody is left to tell
}

// Holds every write after the first until released, so a cancel surely lands mid-job.
class GatedHost final : public PrintHost {
 public:
  explicit GatedHost(const host::CommandTable& table) : table_(table) {}
  host::Result<host::Json> call(const std::string& command, const host::Json& args) override {
    // The first write passes straight through; each later write blocks until `release` is called
    // or 60 seconds pass.
    if (command == "print_write" && writes_++ > 0) {
      std::unique_lock lock(mutex_);
      // The predicate makes a release that happens before the wait, or a spurious wakeup, behave
      // correctly.
      open_.wait_for(lock, std::chrono::seconds(60), [this] { return released_; });
    }
    return table_.callSync(command, args);
  }
  // Sets the flag under the lock before notifying, so a waiting write cannot miss the release.
  void release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    open_.notify_all();
  }

 private:
  const host::CommandTable& table_;
  std::atomic<int> writes_{0};
  std::mutex mutex_;
  std::condition_variable open_;
  bool released_ = false;
};

TEST_F(PrintJobRunnerTest, CancelStopsAJobThatIsStillSending) {
  auto gated = std::make_shared<GatedHost>(table);
  PrintJobRunner runner(gated);
  QSignalSpy finished(&runner, &PrintJobRunner::finished);
  QObject::connect(&runner, &PrintJobRunner::progressChanged, [&](const JobProgress& p) {
    if (p.phase == JobPhase::Send && p.done > 0) {
      // Cancelling before releasing the blocked write means the job already sees the stop when
      // that write returns.
      runner.cancel();
      gated->release();
    }
  });
  ASSERT_TRUE(runner.start(request(100), committer()));
  ASSERT_TRUE(finished.wait(120000));
  EXPECT_EQ(finished.at(0).at(0).value<JobResult>().outcome, JobOutcome::Cancelled);
  // The cancelled job aborts its document and commits no counters.
  EXPECT_TRUE(spooler->documents().at(0).aborted);
  EXPECT_EQ(commits, 0);
}

}  // namespace
}  // namespace kestrel::print::testing
