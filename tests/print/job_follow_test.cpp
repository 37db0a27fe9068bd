// Following the spooler job after sending, on a virtual clock: the verdicts and their lines,
// the 90-second limit, a failing status call, a closed window, and the counters committed only
// when the job ends well.
#include "host/print_fixture.h"
#include "print_job_fixture.h"

namespace kestrel::print::testing {
namespace {

using namespace Qt::StringLiterals;
using host::print::FakePrinter;
using host::print::JobEntry;
namespace job_status = host::print::job_status;

class JobFollowTest : public host::print::testing::FakePrintTest {
 protected:
  JobFollowTest() { spooler->addPrinter(u"ZT410"_s, FakePrinter{}); }

  // Sends one ZPL label; `job` (when given) is what the spooler reports for it from then on.
  JobResult run(std::optional<JobEntry> job) {
    PrintJobRequest request;
    request.tpl = jobTemplate(true);
    request.settings.printer = u"ZT410"_s;
    request.settings.mode = u"zpl"_s;
    JobHooks hooks;
    hooks.commitCounters = [this](const document::Json& updates) { commits.push_back(updates); };
    hooks.status = [this](const JobStatusLine& line) { lines.push_back(line); };
    hooks.reported = [this](const JobResult& r) { reported.push_back(r); };
    clock.onSleep = [this, job](std::chrono::milliseconds now) {
      if (job) {  // the job id is known once the job was sent
        FakePrinter printer;
        printer.jobs[spooler->documents().back().jobId] = *job;
        spooler->addPrinter(u"ZT410"_s, printer);
      }
      if (onTick) onTick(now);
    };
    return runPrintJob(request, host, hooks, control, clock);
  }

  QStringList texts() const {
    QStringList out;
    for (const auto& line : lines) out << line.text;
    return out;
  }

  RecordingHost host{table};
  FakeClock clock;
  JobControl control;
  std::vector<document::Json> commits;
  std::vector<JobStatusLine> lines;
  std::vector<JobResult> reported;
  std::function<void(std::chrono::milliseconds)> onTick;
};

TEST_F(JobFollowTest, LeftTheQueueOrDoneIsASuccess) {
  struct Case {
    std::optional<JobEntry> job;
    QString last;
  };
  const Case cases[] = {
      {std::nullopt, u"作业已离开打印队列（已送达打印机）"_s},
      {JobEntry{job_status::kComplete, {}, 1, 1}, u"打印机已完成这个作业"_s},
      {JobEntry{job_status::kPrinted, {}, 1, 1}, u"打印机已完成这个作业"_s},
  };
  for (const Case& c : cases) {
    commits.clear();
    lines.clear();
    const JobResult result = run(c.job);
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(texts(), (QStringList{u"已进入打印队列，等待打印机响应…"_s, c.last}));
    EXPECT_TRUE(lines.front().busy);
    EXPECT_FALSE(lines.back().busy || lines.back().error);
    EXPECT_EQ(result.statusText, c.last);
    EXPECT_EQ(commits.size(), 1u);
  }
}

TEST_F(JobFollowTest, SpoolerErrorLeavesTheCountersAlone) {
  const JobResult result =
      run(JobEntry{job_status::kError | job_status::kPaperOut, u"介质用完"_s, 0, 2});
  EXPECT_EQ(result.outcome, JobOutcome::Failed);
  EXPECT_EQ(texts().last(), u"作业异常：出错、缺纸（介质用完）"_s);
  EXPECT_TRUE(lines.back().error);
  EXPECT_EQ(result.message,
            u"打印机报告作业异常：出错、缺纸（介质用完）；流水号未消耗，排除故障后可直接重打。"
            u"若打印机恢复后把这批也打出来了，请到流水号里手动调整「下一个号」"_s);
  EXPECT_EQ(result.historyMessage, u"作业异常：出错、缺纸（介质用完）"_s);
  EXPECT_TRUE(commits.empty());
  EXPECT_FALSE(result.countersCommitted);
  // The send itself was reported as done before the verdict.
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_TRUE(reported[0].ok());
  EXPECT_TRUE(reported[0].message.startsWith(u"已直发 1 张标签指令到「ZT410」"_s));
}

// A job the spooler threw away is "done" as well, but nothing was printed: aborted (error and
// deleted) and cancelled (deleted without printed or complete) end as failures with the reason,
// and only a removed job that printed counts as printed.
TEST_F(JobFollowTest, AbortedOrCancelledJobsAreFailuresNotDone) {
  struct Case {
    JobEntry job;
    QString status;  // "" for a success
  };
  const Case cases[] = {
      {{job_status::kError | job_status::kDeleted, u"打印头过热，作业已中止"_s, 0, 0},
       u"出错、已取消（打印头过热，作业已中止）"_s},
      {{job_status::kDeleted, u"被用户取消"_s, 0, 0}, u"已取消（被用户取消）"_s},
      {{job_status::kDeleted, {}, 0, 0}, u"已取消"_s},
      {{job_status::kBlocked, u"printer stopped"_s, 0, 0}, u"队列阻塞（printer stopped）"_s},
      {{job_status::kDeleted | job_status::kPrinted, {}, 1, 1}, {}},
  };
  for (const Case& c : cases) {
    commits.clear();
    lines.clear();
    const JobResult result = run(c.job);
    if (c.status.isEmpty()) {
      EXPECT_TRUE(result.ok());
      EXPECT_EQ(texts().last(), u"打印机已完成这个作业"_s);
      EXPECT_EQ(commits.size(), 1u);
      continue;
    }
    EXPECT_EQ(result.outcome, JobOutcome::Failed) << c.status.toStdString();
    EXPECT_EQ(texts().last(), u"作业异常："_s + c.status);
    EXPECT_TRUE(lines.back().error);
    EXPECT_TRUE(result.message.startsWith(u"打印机报告作业异常："_s + c.status + u"；"_s))
        << result.message.toStdString();
    EXPECT_EQ(result.historyMessage, u"作业异常："_s + c.status);
    EXPECT_TRUE(commits.empty());
  }
}

TEST_F(JobFollowTest, StillQueuedAfterNinetySecondsCountsAsPrinted) {
  const JobResult result = run(JobEntry{job_status::kPrinting, {}, 1, 3});
  EXPECT_TRUE(result.ok());
  const QStringList all = texts();
  EXPECT_EQ(all[1], u"队列中：打印中 · 1/3 页"_s);
  EXPECT_EQ(all.last(), u"作业仍在队列中（已停止查询），按成功处理"_s);
  EXPECT_EQ(host.count("job_status"), 90);  // once a second
  EXPECT_EQ(clock.now(), std::chrono::milliseconds(91000));
  EXPECT_EQ(commits.size(), 1u);

  lines.clear();
  run(JobEntry{job_status::kPaused, {}, 0, 0});  // no page total: no page count
  EXPECT_EQ(texts()[1], u"队列中：已暂停"_s);
}

TEST_F(JobFollowTest, FailingStatusCallEndsFollowingAsASuccess) {
  host.failures = {{"job_status", u"打开打印机失败: 无"_s}};
  const JobResult result = run(JobEntry{job_status::kPrinting, {}, 0, 0});
  EXPECT_TRUE(result.ok());
  EXPECT_EQ(host.count("job_status"), 1);
  EXPECT_EQ(texts().last(), u"作业仍在队列中（已停止查询），按成功处理"_s);
  EXPECT_EQ(commits.size(), 1u);
}

TEST_F(JobFollowTest, ClosingTheWindowWhileFollowingCommits) {
  onTick = [this](std::chrono::milliseconds now) {
    if (now >= std::chrono::milliseconds(5000)) control.stopFollowing();
  };
  const JobResult result = run(JobEntry{job_status::kPrinting, {}, 0, 0});
  EXPECT_TRUE(result.ok());
  EXPECT_EQ(host.count("job_status"), 4);
  EXPECT_EQ(commits.size(), 1u);
  EXPECT_EQ(texts().last(), u"队列中：打印中"_s);
}

TEST_F(JobFollowTest, CancelOnceQueuedOnlyStopsFollowing) {
  // The labels are in the spooler's hands: cancelling cannot recall them, and reusing their
  // numbers would print duplicates.
  onTick = [this](std::chrono::milliseconds) { control.cancel(); };
  const JobResult result = run(JobEntry{job_status::kPrinting, {}, 0, 0});
  EXPECT_TRUE(result.ok());
  EXPECT_EQ(host.count("print_abort"), 0);
  EXPECT_EQ(commits.size(), 1u);
}

}  // namespace
}  // namespace kestrel::print::testing
