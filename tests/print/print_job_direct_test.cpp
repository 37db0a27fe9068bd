// ZPL/TSPL jobs and command files over the in-memory spooler: what the printer receives,
// labels with their system values and counter numbers, batching of writes, failures and
// cancels that commit nothing and abort the spooler job.
#include "host/print_fixture.h"
#include "print_job_fixture.h"

#include <QFile>
#include <QTemporaryDir>

namespace kestrel::print::testing {
namespace {

using namespace Qt::StringLiterals;
using host::print::FakePrinter;

// One fake ZT410 in the in-memory spooler takes every direct job.
class DirectJobTest : public host::print::testing::FakePrintTest {
 protected:
  DirectJobTest() { spooler->addPrinter(u"ZT410"_s, FakePrinter{}); }

  // The printer runs at 203 dpi, which the expected label images are rendered at. With rows of 0
  // no dataset is attached, so the template's defaults print.
  PrintJobRequest zplJob(bool counters, int rows, int copies) {
    PrintJobRequest request;
    request.tpl = jobTemplate(counters);
    if (rows > 0) request.dataset = products(rows);
    request.settings.printer = u"ZT410"_s;
    request.settings.mode = u"zpl"_s;
    request.settings.copies = copies;
    request.settings.printerDpi = 203;
    return request;
  }

  // The hooks are installed anew on every run. commits collects the counter updates, and progress
  // collects every report. onProgress lets a test act in the middle of a job, for example to
  // cancel it.
  JobResult run(const PrintJobRequest& request) {
    hooks.commitCounters = [this](const document::Json& updates) { commits.push_back(updates); };
    hooks.progress = [this](const JobProgress& p) {
      progress.push_back(p);
      if (onProgress) onProgress(p);
    };
    return runPrintJob(request, host, hooks, control, clock);
  }

  RecordingHost host{table};
  FakeClock clock;
  JobControl control;
  JobHooks hooks;
  std::vector<document::Json> commits;
  std::vector<JobProgress> progress;
  std::function<void(const JobProgress&)> onProgress;
};

// With a counter every copy needs its own number, so 3 rows × 2 copies become 6 separate labels.
// Each is printed with copies 1. The job name counts the rows (3张), not the labels.
TEST_F(DirectJobTest, ThreeRowsTwoCopiesWithACounterSendSixNumberedLabels) {
  const PrintJobRequest request = zplJob(true, 3, 2);
  const JobResult result = run(request);
  ASSERT_TRUE(result.ok()) << result.message.toStdString();
  EXPECT_EQ(result.message,
            u"已直发 6 张标签指令到「ZT410」（ZPL 203 dpi）（流水号 SN-00001～SN-00006）"_s);
  EXPECT_EQ(result.jobName, u"测试标签 (3张)"_s);

  const auto documents = spooler->documents();
  ASSERT_EQ(documents.size(), 1u);
  EXPECT_TRUE(documents[0].raw && documents[0].ended && !documents[0].aborted);
  EXPECT_EQ(documents[0].name, u"测试标签 (3张)"_s);
  EXPECT_EQ(result.jobId, documents[0].jobId);
  EXPECT_TRUE(result.historyMessage.startsWith(result.message + u" [raw job="_s));

  const std::vector<ZplLabel> labels = decodeZpl(documents[0].data);
  ASSERT_EQ(labels.size(), 6u);
  // Neighbouring labels differ, which proves the per-label text is really drawn.
  for (int i = 1; i < 6; ++i) EXPECT_NE(labels[i].bits, labels[i - 1].bits);  // text drawn
  const QString expected[] = {u"品1 1/6 行1 份1/2 SN-00001"_s, u"品1 2/6 行1 份2/2 SN-00002"_s,
                              u"品2 3/6 行2 份1/2 SN-00003"_s, u"品2 4/6 行2 份2/2 SN-00004"_s,
                              u"品3 5/6 行3 份1/2 SN-00005"_s, u"品3 6/6 行3 份2/2 SN-00006"_s};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(labels[i].copies, 1) << i;
    EXPECT_EQ(labels[i].bits, monoBits(expectedLabel(request.tpl, expected[i], 203)))
        << "label " << i << " should read " << expected[i].toStdString();
  }
  // Followed until it left the queue, then committed once.
  EXPECT_EQ(result.statusText, u"作业已离开打印队列（已送达打印机）"_s);
  ASSERT_EQ(commits.size(), 1u);
  // Six numbers were used, starting at 1, so the counter's next value is 7.
  EXPECT_EQ(commits[0]["t:tpl-job-test:流水号"]["next"], 7);
  // The counters are committed only after following the job shows that it left the queue.
  EXPECT_TRUE(result.countersCommitted);
}

// Without a counter the labels of a row are all the same, so each row is sent once and the printer
// repeats it with copies 2.
TEST_F(DirectJobTest, WithoutCountersOneLabelPerRowWithACopyCount) {
  const PrintJobRequest request = zplJob(false, 3, 2);
  const JobResult result = run(request);
  ASSERT_TRUE(result.ok()) << result.message.toStdString();
  EXPECT_EQ(result.message, u"已直发 3 张标签指令到「ZT410」（ZPL 203 dpi）"_s);
  const std::vector<ZplLabel> labels = decodeZpl(spooler->documents()[0].data);
  ASSERT_EQ(labels.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(labels[i].copies, 2);
    const QString text = u"品%1 %1/3 行%1 份1/2"_s.arg(i + 1);
    EXPECT_EQ(labels[i].bits, monoBits(expectedLabel(request.tpl, text, 203)))
        << text.toStdString();
  }
  EXPECT_TRUE(commits.empty());
  EXPECT_FALSE(result.countersCommitted);
}

// Without data, one label of the template's default values is printed, counted as one row.
TEST_F(DirectJobTest, NoDataPrintsOneLabelOfDefaults) {
  const PrintJobRequest request = zplJob(true, 0, 1);
  const JobResult result = run(request);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.rows, 1);
  const std::vector<ZplLabel> labels = decodeZpl(spooler->documents()[0].data);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].bits,
            monoBits(expectedLabel(request.tpl, u"默认品 1/1 行1 份1/1 SN-00001"_s, 203)));
  EXPECT_EQ(result.jobName, u"测试标签 (1张)"_s);
}

// The counter continues from the stored next value 98, so 2 rows use 98 and 99 and commit 100.
// Each TSPL label is its own SIZE … PRINT program.
TEST_F(DirectJobTest, TsplProgramsAndStoredPositionsContinue) {
  PrintJobRequest request = zplJob(true, 2, 1);
  request.settings.mode = u"tspl"_s;
  request.counterStates = {{"t:tpl-job-test:流水号", {{"next", 98}, {"updatedAt", "x"}}}};
  const JobResult result = run(request);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.message,
            u"已直发 2 张标签指令到「ZT410」（TSPL 203 dpi）（流水号 SN-00098～SN-00099）"_s);
  const QByteArray data = spooler->documents()[0].data;
  EXPECT_EQ(data.count("SIZE 50 mm,20 mm"), 2);
  EXPECT_EQ(data.count("PRINT 1,1"), 2);
  EXPECT_EQ(commits.at(0)["t:tpl-job-test:流水号"]["next"], 100);
}

// A write holds at most 20 label programs, so 45 labels go in batches of 20, 20 and 5.
TEST_F(DirectJobTest, WritesHoldTwentyProgramsOrAboutAMegabyte) {
  // 45 small labels: 20 + 20 + 5.
  JobResult result = run(zplJob(false, 45, 1));
  ASSERT_TRUE(result.ok());
  std::vector<size_t> items;
  for (const auto& [command, args] : host.calls)
    if (command == "print_write") items.push_back(args["items"].size());
  EXPECT_EQ(items, (std::vector<size_t>{20, 20, 5}));
  EXPECT_EQ(decodeZpl(spooler->documents()[0].data).size(), 45u);

  // Labels of about 1.1 MB each go one per write.
  host.calls.clear();
  // 100 × 80 mm at 600 dpi makes each label large enough that each one goes in its own write, 3
  // writes for 3 labels.
  PrintJobRequest big = zplJob(false, 3, 1);
  big.tpl.label.widthMm = 100;
  big.tpl.label.heightMm = 80;
  big.settings.printerDpi = 600;
  result = run(big);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(host.count("print_write"), 3);
  EXPECT_EQ(decodeZpl(spooler->documents()[1].data).size(), 3u);
  // Progress counts the labels sent.
  EXPECT_EQ(progress.back().phase, JobPhase::Send);
  EXPECT_EQ(progress.back().done, 3);
  EXPECT_EQ(progress.back().total, 3);
}

TEST_F(DirectJobTest, FailuresAbortTheSpoolerJobAndCommitNothing) {
  struct Case {
    const char* command;
    bool aborts;
  };
  // Each case makes one command fail. When print_begin fails, no spooler job exists yet, so there
  // is nothing to abort. A failed write or end aborts the job once. Job status is never followed
  // after a failure.
  for (const Case c : {Case{"print_begin", false}, {"print_write", true}, {"print_end", true}}) {
    host.calls.clear();
    commits.clear();
    host.failures = {{c.command, u"打印机不见了"_s}};
    const JobResult result = run(zplJob(true, 30, 1));
    EXPECT_EQ(result.outcome, JobOutcome::Failed) << c.command;
    EXPECT_EQ(result.message, u"打印机不见了"_s);
    EXPECT_EQ(result.historyMessage, u"打印机不见了"_s);
    EXPECT_TRUE(commits.empty()) << c.command;
    EXPECT_FALSE(result.countersCommitted);
    EXPECT_EQ(host.count("print_abort"), c.aborts ? 1 : 0) << c.command;
    EXPECT_EQ(host.count("job_status"), 0);
  }
  // The document whose write failed was cancelled in the spooler.
  const auto documents = spooler->documents();
  // The print_begin failure spooled nothing. The write and end failures left one document each,
  // and the first of these was aborted, never ended.
  ASSERT_EQ(documents.size(), 2u);
  EXPECT_TRUE(documents[0].aborted);
  EXPECT_FALSE(documents[0].ended);

  // A failure the spooler itself reports.
  host.failures.clear();
  // The fake printer's writeLimit makes the spooler report the failure itself instead of the host
  // failing the call.
  FakePrinter full;
  full.writeLimit = 100;
  spooler->addPrinter(u"ZT410"_s, full);
  const JobResult result = run(zplJob(true, 3, 1));
  EXPECT_TRUE(result.message.startsWith(u"写入打印机失败"_s)) << result.message.toStdString();
  EXPECT_TRUE(spooler->documents().back().aborted);
  EXPECT_TRUE(commits.empty());
}

// Cancelling after 20 of 60 labels were sent aborts the open spooler job. print_end is never
// called, and nothing is committed.
TEST_F(DirectJobTest, CancelAbortsTheSessionAndCommitsNothing) {
  onProgress = [this](const JobProgress& p) {
    if (p.phase == JobPhase::Send && p.done >= 20) control.cancel();
  };
  const JobResult result = run(zplJob(true, 60, 1));
  EXPECT_EQ(result.outcome, JobOutcome::Cancelled);
  EXPECT_TRUE(commits.empty());
  EXPECT_EQ(host.count("print_end"), 0);
  EXPECT_EQ(host.count("print_abort"), 1);
  const auto documents = spooler->documents();
  ASSERT_EQ(documents.size(), 1u);
  EXPECT_TRUE(documents[0].aborted);
}

// A cancel that comes before the job starts stops it before any host call.
TEST_F(DirectJobTest, CancelBeforeStartTouchesNothing) {
  control.cancel();
  const JobResult result = run(zplJob(true, 3, 1));
  EXPECT_EQ(result.outcome, JobOutcome::Cancelled);
  EXPECT_TRUE(host.calls.empty());
  EXPECT_TRUE(commits.empty());
}

// A missing printer is refused in both direct and driver mode. A sheet layout is refused for TSPL.
// All are refused before anything reaches the host.
TEST_F(DirectJobTest, RefusedSetUps) {
  struct Case {
    const char16_t* printer;
    const char16_t* mode;
    bool sheet;
    const char16_t* message;
  };
  const Case cases[] = {
      {u"", u"zpl", false, u"请选择打印机"},
      {u"", u"driver", false, u"请选择打印机"},
      {u"ZT410", u"tspl", true, u"ZPL/TSPL 直发仅支持单张标签模式，请在版式中切换为「单张标签」"},
  };
  for (const Case& c : cases) {
    PrintJobRequest request = zplJob(true, 3, 1);
    request.settings.printer = QString::fromUtf16(c.printer);
    request.settings.mode = QString::fromUtf16(c.mode);
    if (c.sheet) request.tpl.sheet.mode = u"sheet"_s;
    const JobResult result = run(request);
    EXPECT_EQ(result.outcome, JobOutcome::Failed);
    EXPECT_EQ(result.message, QString::fromUtf16(c.message));
  }
  EXPECT_TRUE(host.calls.empty());
  EXPECT_TRUE(commits.empty());
}

// A command-file job of 3 rows × 2 copies with a counter. The printer info names ZT410, and its
// language chooses the file format.
class CommandFileTest : public DirectJobTest {
 protected:
  PrintJobRequest commandJob() {
    PrintJobRequest request = zplJob(true, 3, 2);
    request.action = JobAction::CommandFile;
    request.printer = PrinterInfo{};
    request.printer->name = u"ZT410"_s;
    return request;
  }
  QTemporaryDir folder;
};

TEST_F(CommandFileTest, SavedFileHoldsEveryProgramAndCommitsOnce) {
  const QString path = folder.filePath(u"标签.zpl"_s);
  CommandFileOffer offered;
  // Keeps the offer for the checks and then saves the spooled bytes through saveCommandFileTo.
  hooks.saveCommandFile = [&](const CommandFileOffer& offer) {
    offered = offer;
    return saveCommandFileTo(path)(offer);
  };
  const JobResult result = run(commandJob());
  ASSERT_TRUE(result.ok()) << result.message.toStdString();
  EXPECT_EQ(offered.defaultName, u"测试标签.zpl"_s);
  EXPECT_EQ(offered.filter.name, u"ZPL"_s);
  EXPECT_EQ(offered.filter.extensions, (QStringList{u"zpl"_s, u"prn"_s}));
  // The temporary spool file is removed once the offer has been answered.
  EXPECT_FALSE(QFile::exists(offered.spoolPath));  // the spool is gone after the offer
  EXPECT_EQ(result.message, u"已导出 ZPL："_s + path + u"（流水号 SN-00001～SN-00006）"_s);
  EXPECT_EQ(result.savedPath, path);
  QFile saved(path);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QByteArray bytes = saved.readAll();
  // The offered size matches the bytes that were saved.
  EXPECT_EQ(offered.size, bytes.size());
  EXPECT_EQ(decodeZpl(bytes).size(), 6u);
  EXPECT_EQ(commits.size(), 1u);
  EXPECT_TRUE(host.calls.empty());  // a command file never talks to the printer
  EXPECT_TRUE(spooler->documents().empty());
}

// The save hook answers with a closed dialog, so only the offered name matters here.
TEST_F(CommandFileTest, TheOfferedNameIsSafeAsAFileName) {
  // A slash would offer a file inside a folder "A"; the other characters are refused by
  // common file systems. They become spaces; nothing left gives "标签".
  const std::pair<QString, QString> cases[] = {{u"A/B"_s, u"A B.zpl"_s},
                                               {u" 货架\\标签:1*?\"<>| "_s, u"货架 标签 1.zpl"_s},
                                               {u"/:*"_s, u"标签.zpl"_s}};
  for (const auto& [name, expected] : cases) {
    PrintJobRequest request = commandJob();
    request.tpl.name = name;
    CommandFileOffer offered;
    hooks.saveCommandFile =
        [&](const CommandFileOffer& offer) -> host::Result<std::optional<QString>> {
      offered = offer;
      return std::optional<QString>();
    };
    run(request);
    EXPECT_EQ(offered.defaultName, expected) << name.toStdString();
  }
}

TEST_F(CommandFileTest, SaveOutcomes) {
  struct Case {
    host::Result<std::optional<QString>> answer;
    JobOutcome outcome;
    QString message;
  };
  // A closed dialog cancels with an empty message. An empty path counts as saved, and the message
  // then names no file. A failed save passes its error on. Counters are committed only in the
  // success case.
  const Case cases[] = {
      {std::optional<QString>(), JobOutcome::Cancelled, QString()},
      {std::optional<QString>(u""_s), JobOutcome::Succeeded,
       u"已导出 TSPL（流水号 SN-00001～SN-00006）"_s},
      {host::fail(u"保存失败: 磁盘已满"_s), JobOutcome::Failed, u"保存失败: 磁盘已满"_s},
  };
  for (const Case& c : cases) {
    commits.clear();
    hooks.saveCommandFile = [&](const CommandFileOffer& offer) {
      EXPECT_EQ(offer.filter.extensions, (QStringList{u"tspl"_s, u"prn"_s}));
      return c.answer;
    };
    PrintJobRequest request = commandJob();
    request.commandLanguage = u"tspl"_s;
    const JobResult result = run(request);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.message, c.message);
    EXPECT_EQ(commits.size(), c.outcome == JobOutcome::Succeeded ? 1u : 0u);
  }
}

// The save hook fails the test if it is ever called, since both requests must be refused first. A
// printer named Office has no command language, and a sheet layout cannot be exported as ZPL/TSPL.
TEST_F(CommandFileTest, PrintersWithoutALanguageAndSheetsAreRefused) {
  hooks.saveCommandFile = [](const CommandFileOffer&) -> host::Result<std::optional<QString>> {
    ADD_FAILURE() << "nothing to save";
    return std::optional<QString>();
  };
  PrintJobRequest request = commandJob();
  request.printer->name = u"Office"_s;
  EXPECT_EQ(run(request).message, u"这台打印机没有对应的指令文件"_s);
  request = commandJob();
  request.tpl.sheet.mode = u"sheet"_s;
  EXPECT_EQ(run(request).message, u"ZPL/TSPL 只支持单张标签，请在版式里改成单张后再导出指令"_s);
  EXPECT_TRUE(commits.empty());
}

}  // namespace
}  // namespace kestrel::print::testing
