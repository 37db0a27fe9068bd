// End to end: `kestrel-cli print` against the private CUPS scheduler. ZPL jobs are read back
// from the raw queue's bytes and every label compared with the label it should be; counters
// move only after a job ended well; a driver job's pages arrive at the simulated label printer;
// a cancelled job prints nothing. Command files need no scheduler.
#include "document/template_file.h"
#include "host/host_commands.h"
#include "host/print/page_image.h"
#include "host/print_fixture.h"
#include "job_cli_fixture.h"
#include "print/print_job_fixture.h"

#include <cups/raster.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace kestrel::print::testing {
namespace {

using namespace Qt::StringLiterals;

// Waits for something the scheduler does in the background; the bound only keeps a broken
// scheduler from hanging the suite.
template <typename Check>
bool eventually(Check check) {
  // Exercises the print command end to end: through cli() for runs sent to the test scheduler's
  // raw, label and IPP queues or saved as command files, and once in process through runPrintJob
  // to cancel a job midway. Output is read back from where each queue keeps it, the raw sink's
  // job-<id>.bin decoded by decodeZpl or the PWG raster a simulated printer spooled, read by
  // keptPages, and compared with expectedLabel renderings bit for bit. settings() shows the stored
  // counter positions after each run. eventually() polls every 50 ms for up to 60 s, then checks
  // once more, for whatever the scheduler finishes in the background.
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 60000) {
    if (check()) return true;
    QThread::msleep(50);
  }
  return check();
}

class PrintCliTest : public JobCliTest {
 protected:
  // Prepends the print subcommand; extraEnv pairs are handed on to cli(), as the listing-failure
  // test does with CUPS_SERVER.
  Run print(const QStringList& args, const QList<std::pair<QString, QString>>& extraEnv = {}) {
    return cli(QStringList{u"print"_s} + args, extraEnv);
  }

  // The raw sink folder comes from KESTREL_TEST_RAW_SINK and holds one job-<id>.bin per job; the
  // file can appear after the CLI has returned, hence the wait. If it never does, a short text is
  // returned in place of bytes, so the later comparisons fail rather than the helper.
  static QByteArray sinkBytes(quint32 jobId) {
    const QString path =
        QDir(qEnvironmentVariable("KESTREL_TEST_RAW_SINK")).filePath(u"job-%1.bin"_s.arg(jobId));
    if (!eventually([&] { return QFileInfo::exists(path); })) return "<no data arrived>";
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
  }

  // The pages a simulated printer kept for the job named `name` (its spool folder is in the
  // environment variable `spool`), read back from the PWG raster it received.
  struct KeptPage {
    // One page as 8-bit gray, with the horizontal and vertical resolution from its raster header.
    QImage gray;
    unsigned dpiX = 0;
    unsigned dpiY = 0;
  };
  static std::vector<KeptPage> keptPages(const char* spool, const QString& name) {
    const QDir kept(qEnvironmentVariable(spool));
    QString found;
    // Looks for a .pwg file whose name holds the job name; with several matches the last one
    // listed wins.
    const bool arrived = eventually([&] {
      for (const QString& entry : kept.entryList(QDir::Files))
        if (entry.endsWith(u".pwg") && entry.contains(name)) found = entry;
      return !found.isEmpty();
    });
    std::vector<KeptPage> pages;
    // Nothing arrived or the file cannot be opened: an empty list goes back, which the callers'
    // page count checks catch.
    if (!arrived) return pages;
    const int fd = ::open(QFile::encodeName(kept.filePath(found)).constData(), O_RDONLY);
    if (fd < 0) return pages;
    cups_raster_t* raster = cupsRasterOpen(fd, CUPS_RASTER_READ);
    cups_page_header2_t header;
    // Each header read starts a page; rows are read one at a time and the first cupsWidth bytes of
    // each copied, which matches one byte per pixel as in 8-bit gray raster.
    while (raster && cupsRasterReadHeader2(raster, &header)) {
      QImage gray(int(header.cupsWidth), int(header.cupsHeight), QImage::Format_Grayscale8);
      std::vector<unsigned char> row(header.cupsBytesPerLine);
      for (unsigned y = 0; y < header.cupsHeight; ++y) {
        cupsRasterReadPixels(raster, row.data(), header.cupsBytesPerLine);
        std::memcpy(gray.scanLine(int(y)), row.data(), header.cupsWidth);
      }
      pages.push_back({gray, header.HWResolution[0], header.HWResolution[1]});
    }
    if (raster) cupsRasterClose(raster);
    ::close(fd);
    return pages;
  }
};

class PrintCliCupsTest : public PrintCliTest {
 protected:
  // Tests of this class need the running test scheduler and its queues.
  void SetUp() override { KESTREL_REQUIRE_TEST_SERVICES(); }
};

TEST_F(PrintCliCupsTest, ZplJobWithACounterNumbersEveryCopyAndCommitsOnce) {
  const document::LabelTemplate tpl = jobTemplate(true, u"计数"_s);
  const QString file = writeTemplate(tpl, products(3));
  // Two jobs in a row: the second must continue the numbering where the first committed, so first
  // is 1, then 7.
  for (int job = 0; job < 2; ++job) {
    const Run run = print(
        {file, u"--printer"_s, u"kestrel-raw"_s, u"--mode"_s, u"zpl"_s, u"--copies"_s, u"2"_s});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const host::Json& r = run.result;
    EXPECT_EQ(r["status"], "ok");
    // Three rows times two copies give six labels, and since each copy carries its own serial
    // number, six separate programs each printed once.
    EXPECT_EQ(r["labels"], 6);
    EXPECT_EQ(r["programs"], 6);
    EXPECT_EQ(r["countersCommitted"], true);
    const int first = job * 6 + 1;
    const std::vector<ZplLabel> labels = decodeZpl(sinkBytes(r["jobId"].get<quint32>()));
    ASSERT_EQ(labels.size(), 6u);
    for (int i = 0; i < 6; ++i) {
      // Rows repeat for their copies: in the second job, i = 3 gives row 2, label 4/6, copy 2/2
      // and serial 7 + 3 = 10, written SN-00010.
      const QString text =
          u"品%1 %2/6 行%1 份%3/2 SN-%4"_s.arg(i / 2 + 1).arg(i + 1).arg(i % 2 + 1).arg(
              first + i, 5, 10, QLatin1Char('0'));
      EXPECT_EQ(labels[i].copies, 1);
      EXPECT_EQ(labels[i].bits, monoBits(expectedLabel(tpl, text, 203))) << text.toStdString();
    }
    EXPECT_EQ(QString::fromStdString(r["message"]),
              u"已直发 6 张标签指令到「kestrel-raw」（ZPL 203 dpi）（流水号 SN-%1～SN-%2）"_s
                  .arg(first, 5, 10, QLatin1Char('0'))
                  .arg(first + 5, 5, 10, QLatin1Char('0')));
    // The stored next position follows the last serial printed: 7 after the first job, 13 after
    // the second.
    EXPECT_EQ(settings()["counters"]["t:tpl-job-test:流水号"]["next"], first + 6);
  }
}

TEST_F(PrintCliCupsTest, WithoutCountersThreeLabelsWithACopyCountOfTwo) {
  const document::LabelTemplate tpl = jobTemplate(false, u"无计数"_s);
  const QString file = writeTemplate(tpl, std::nullopt);
  // The CSV supplies the rows: one header column and three products, since the template carries no
  // data of its own.
  const QString csv = home.filePath(u"rows.csv"_s);
  QFile data(csv);
  ASSERT_TRUE(data.open(QIODevice::WriteOnly));
  data.write("品名\n品1\n品2\n品3\n");
  data.close();
  const Run run = print({file, u"--data"_s, csv, u"--copies"_s, u"2"_s, u"--printer"_s,
                         u"kestrel-raw"_s, u"--mode"_s, u"zpl"_s, u"--darkness"_s, u"12"_s});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QByteArray bytes = sinkBytes(run.result["jobId"].get<quint32>());
  const std::vector<ZplLabel> labels = decodeZpl(bytes);
  ASSERT_EQ(labels.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    // Without a counter a row's copies are identical, so each label is sent once with a copy count
    // of 2.
    EXPECT_EQ(labels[i].copies, 2);
    EXPECT_EQ(labels[i].bits,
              monoBits(expectedLabel(tpl, u"品%1 %1/3 行%1 份1/2"_s.arg(i + 1), 203)));
  }
  // The darkness option shows up once in each of the three labels as this command; no counters key
  // is written at all.
  EXPECT_EQ(bytes.count("~SD24\n"), 3);
  EXPECT_FALSE(settings().contains("counters"));
}

TEST_F(PrintCliCupsTest, FailedJobsCommitNoCounter) {
  const QString file = writeTemplate(jobTemplate(true, u"失败"_s), products(2));
  // Each case fails differently: an unknown printer, a save path whose folder does not exist, and
  // --save with a file queue; messages holds the matching error text at the same index.
  const QStringList cases[] = {
      {u"--printer"_s, u"no-such-printer"_s, u"--mode"_s, u"zpl"_s},
      {u"--mode"_s, u"zpl"_s, u"--save"_s, home.filePath(u"missing/folder/x.zpl"_s)},
      {u"--printer"_s, u"kestrel-file"_s, u"--save"_s, home.filePath(u"x.zpl"_s)},
  };
  const QString messages[] = {u"找不到打印机「no-such-printer」"_s, u"保存失败: "_s,
                              u"这台打印机没有对应的指令文件"_s};
  for (int i = 0; i < 3; ++i) {
    const Run run = print(QStringList{file} + cases[i]);
    EXPECT_EQ(run.exitCode, 1) << cases[i].join(u' ').toStdString();
    EXPECT_TRUE(run.err.contains(messages[i])) << run.err.toStdString();
  }
  // None of the three failures stored a counter position.
  EXPECT_FALSE(settings().contains("counters"));
}

TEST_F(PrintCliCupsTest, DriverJobPagesArriveAtTheLabelPrinter) {
  // The label printer keeps each job's raster under a file name made from the job name.
  const QString name = u"drv%1"_s.arg(QCoreApplication::applicationPid());
  // 2 × 1 inches: whole dots at 203 dpi, so the printer's page is the label dot for dot.
  document::LabelTemplate tpl = jobTemplate(true, name);
  // 50.8 × 25.4 mm is 406 × 203 dots at 203 dpi.
  tpl.label.widthMm = 50.8;
  tpl.label.heightMm = 25.4;
  const Run run = print({writeTemplate(tpl, products(2)), u"--printer"_s, u"kestrel-label"_s,
                         u"--mode"_s, u"driver"_s});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(QString::fromStdString(run.result["message"]),
            u"已发送 2 页到「kestrel-label」（203 dpi，纯黑白）（流水号 SN-00001～SN-00002）"_s);

  // The process id in the job name keeps runs of this suite from picking up each other's raster.
  const std::vector<KeptPage> pages = keptPages("KESTREL_TEST_LABEL_SPOOL", name);
  // The resolution loop passes vacuously on an empty list; the count check right after it stops
  // the test when pages are missing.
  for (const KeptPage& page : pages) EXPECT_EQ(page.dpiX, 203u);
  ASSERT_EQ(pages.size(), 2u);
  // The second label, black and white at the printer's threshold.
  const QImage expected =
      host::print::toDeviceBitmap(expectedLabel(tpl, u"品2 2/2 行2 份1/1 SN-00002"_s, 203)
                                      .convertToFormat(QImage::Format_RGBA8888),
                                  160);
  ASSERT_EQ(pages[1].gray.size(), expected.size());
  int mismatches = 0;
  for (int y = 0; y < expected.height(); ++y)
    for (int x = 0; x < expected.width(); ++x)
      mismatches += qRed(expected.pixel(x, y)) != pages[1].gray.constScanLine(y)[x];
  EXPECT_EQ(mismatches, 0);
}

TEST_F(PrintCliCupsTest, A4SheetsReachA600DpiPrinterAtItsResolution) {
  // 3 × 7 labels of 70 × 42.3 mm on A4: one page is 4961 × 7016 pixels at 600 dpi, more than an
  // image reader takes by default.
  const QString name = u"a4s%1"_s.arg(QCoreApplication::applicationPid());
  // No counter here; 3 columns by 7 rows make 21 labels a sheet.
  document::LabelTemplate tpl = jobTemplate(false, name);
  tpl.label.widthMm = 70;
  tpl.label.heightMm = 42.3;
  tpl.sheet.mode = u"sheet"_s;
  tpl.sheet.cols = 3;
  tpl.sheet.rows = 7;
  const Run run = print({writeTemplate(tpl, products(22)), u"--printer"_s, u"kestrel-ipp"_s,
                         u"--mode"_s, u"driver"_s});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

  const std::vector<KeptPage> pages = keptPages("KESTREL_TEST_IPP_SPOOL", name);
  for (const KeptPage& page : pages) {
    EXPECT_EQ(page.dpiX, 600u);
    EXPECT_EQ(page.dpiY, 600u);
    // The whole A4 page, within a pixel of 210 × 297 mm.
    EXPECT_NEAR(page.gray.width(), 4961, 1);
    EXPECT_NEAR(page.gray.height(), 7016, 1);
  }
  // 22 labels at 21 a sheet.
  EXPECT_EQ(pages.size(), 2u);
}

TEST_F(PrintCliCupsTest, CancelledJobPrintsNothingAndMovesNoCounter) {
  // The job runs in this process over the registered host commands, so the hooks and the cancel
  // control are reached directly and the host can be asked afterwards how often print_abort was
  // called.
  host::CommandTable table;
  host::registerHostCommands(table);
  RecordingHost host(table);
  PrintJobRequest request;
  request.tpl = jobTemplate(true);
  request.dataset = products(60);
  request.settings.printer = u"kestrel-raw"_s;
  request.settings.mode = u"zpl"_s;
  JobControl control;
  JobHooks hooks;
  int commits = 0;
  hooks.commitCounters = [&](const document::Json&) { ++commits; };
  hooks.progress = [&](const JobProgress& p) {
    // Cancels once the send phase reports 20 done, partway through the 60 rows.
    if (p.phase == JobPhase::Send && p.done >= 20) control.cancel();
  };
  const JobResult result = runPrintJob(request, host, hooks, control, *systemJobClock());
  EXPECT_EQ(result.outcome, JobOutcome::Cancelled);
  EXPECT_EQ(commits, 0);
  EXPECT_EQ(host.count("print_abort"), 1);
  // The job reached the scheduler before the cancel, so it has an id to look up.
  ASSERT_NE(result.jobId, 0u);
  host::Json status;
  // Polls job_status until the scheduler reports the job done, then expects the cancelled status
  // text and no sink file for that job id.
  ASSERT_TRUE(eventually([&] {
    status =
        table
            .callSync("job_status", host::Json{{"printer", "kestrel-raw"}, {"jobId", result.jobId}})
            .value();
    return status["done"] == true;
  }));
  EXPECT_EQ(status["status_text"], "已取消");
  EXPECT_FALSE(QFileInfo::exists(QDir(qEnvironmentVariable("KESTREL_TEST_RAW_SINK"))
                                     .filePath(u"job-%1.bin"_s.arg(result.jobId))));
}

TEST_F(PrintCliTest, CommandFilesFollowTheRangeRules) {
  const document::LabelTemplate tpl = jobTemplate(false, u"范围"_s);
  const QString file = writeTemplate(tpl, products(7));
  const QString out = home.filePath(u"out.zpl"_s);
  // rows is the --rows argument; printed lists the data rows expected in the file, in order.
  struct Case {
    const char* rows;
    std::vector<int> printed;
  };
  // A reversed range 3-2 prints only its start row, 5-10 stops at the last of the 7 rows, and a
  // single number prints just that row.
  for (const Case& c : {Case{"3-2", {3}}, Case{"5-10", {5, 6, 7}}, Case{"2", {2}}}) {
    const Run run = print(
        {file, u"--rows"_s, QString::fromLatin1(c.rows), u"--mode"_s, u"zpl"_s, u"--save"_s, out});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(QString::fromStdString(run.result["message"]), u"已导出 ZPL："_s + out);
    QFile saved(out);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const std::vector<ZplLabel> labels = decodeZpl(saved.readAll());
    ASSERT_EQ(labels.size(), c.printed.size()) << c.rows;
    const int n = int(c.printed.size());
    // Positions count within the printed labels: for 5-10 the label of row 6 reads 2/3.
    for (int i = 0; i < n; ++i) {
      const int row = c.printed[i];
      EXPECT_EQ(
          labels[i].bits,
          monoBits(expectedLabel(tpl, u"品%1 %2/%3 行%1 份1/1"_s.arg(row).arg(i + 1).arg(n), 203)))
          << c.rows;
    }
  }
}

TEST_F(PrintCliTest, NoDataGivesOneLabelOfDefaults) {
  const document::LabelTemplate tpl = jobTemplate(true, u"默认"_s);
  const QString out = home.filePath(u"one.tspl"_s);
  // No data at all: one label from the template's defaults at 300 dpi, numbered from the counter's
  // start.
  const Run run = print({writeTemplate(tpl, std::nullopt), u"--mode"_s, u"tspl"_s, u"--dpi"_s,
                         u"300"_s, u"--save"_s, out});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(run.result["labels"], 1);
  EXPECT_EQ(run.result["dpi"], 300.0);
  EXPECT_EQ(QString::fromStdString(run.result["message"]),
            u"已导出 TSPL："_s + out + u"（流水号 SN-00001）"_s);
  QFile saved(out);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QByteArray bytes = saved.readAll();
  EXPECT_TRUE(bytes.startsWith("SIZE 50 mm,20 mm\r\n")) << bytes.left(40).toStdString();
  // One label took one serial, so the next stored position is 2.
  EXPECT_EQ(settings()["counters"]["t:tpl-job-test:流水号"]["next"], 2);
}

TEST_F(PrintCliTest, RowRangesStartingPastTheDataAreRefused) {
  const QString file = writeTemplate(jobTemplate(true, u"越界"_s), products(7));
  const QString out = home.filePath(u"past.zpl"_s);
  // Any range whose start lies past the 7 rows fails, even 12-9 whose end would fit; no file is
  // written and no counter moves.
  for (const char* rows : {"8", "9-12", "12-9"}) {
    const Run run = print(
        {file, u"--rows"_s, QString::fromLatin1(rows), u"--mode"_s, u"zpl"_s, u"--save"_s, out});
    EXPECT_EQ(run.exitCode, 1) << rows;
    EXPECT_TRUE(run.err.contains(u"，但数据只有 7 行"_s)) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out)) << rows;
  }
  // The message names the start row taken from --rows.
  EXPECT_TRUE(print({file, u"--rows"_s, u"9"_s, u"--mode"_s, u"zpl"_s, u"--save"_s, out})
                  .err.contains(u"--rows 从第 9 行开始，但数据只有 7 行"_s));
  EXPECT_FALSE(settings().contains("counters"));
}

TEST_F(PrintCliTest, CounterPositionsThatCannotBeSavedFailTheRun) {
  // A file where the data folder should be: the settings store cannot be written.
  QFile blocker(home.filePath(u"Kestrel"_s));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const QString out = home.filePath(u"kept.tspl"_s);
  const Run run = print({writeTemplate(jobTemplate(true, u"存不下"_s), products(2)), u"--mode"_s,
                         u"tspl"_s, u"--save"_s, out});
  // The job succeeds and its file is written, yet the run exits 1 because the counter position
  // could not be stored; the result reports this through countersCommitted false.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains(u"作业已完成，但流水号位置未能保存"_s)) << run.err.toStdString();
  EXPECT_EQ(run.result["status"], "ok") << run.result.dump();
  EXPECT_EQ(run.result["countersCommitted"], false);
  EXPECT_TRUE(QFileInfo::exists(out));  // the job itself went through
}

// Jobs in parallel processes used to read the same positions and print the same numbers.
TEST_F(PrintCliTest, ParallelJobsNeverShareCounterNumbers) {
  const QString file = writeTemplate(jobTemplate(true, u"并行"_s), products(2));
  // All four processes start before any is waited on, so they use the same store at the same time.
  constexpr int kJobs = 4;
  std::vector<std::unique_ptr<QProcess>> jobs;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(u"XDG_DATA_HOME"_s, home.path());
  for (int i = 0; i < kJobs; ++i) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(env);
    process->start(
        QString::fromUtf8(KESTREL_CLI),
        {u"print"_s, file, u"--mode"_s, u"zpl"_s, u"--save"_s, home.filePath(u"p%1.zpl"_s.arg(i))});
    jobs.push_back(std::move(process));
  }
  QSet<QString> messages;  // the counter range each job names
  for (auto& job : jobs) {
    ASSERT_TRUE(job->waitForFinished(180000));
    EXPECT_EQ(job->exitCode(), 0) << job->readAllStandardError().toStdString();
    const host::Json result =
        host::Json::parse(job->readAllStandardOutput().toStdString(), nullptr, false);
    const QString message = QString::fromStdString(result.value("message", std::string()));
    // Keeps the message from its serial range onward; four distinct ranges show that no two jobs
    // took the same numbers.
    messages.insert(message.mid(message.indexOf(u"（流水号"_s)));
  }
  EXPECT_EQ(messages.size(), kJobs);  // each job numbered its own range
  // Four jobs of two labels each, starting at 1: next is 1 + 4 × 2 = 9.
  EXPECT_EQ(settings()["counters"]["t:tpl-job-test:流水号"]["next"], 1 + kJobs * 2);
}

// A stored position of the wrong type used to restart the counter silently and be overwritten.
TEST_F(PrintCliTest, UnreadableCounterPositionIsSetAsideWithAMessage) {
  // Writes a settings store whose next position is a string instead of a number.
  ASSERT_TRUE(QDir(home.path()).mkpath(u"Kestrel/Kestrel"_s));
  QFile store(home.filePath(u"Kestrel/Kestrel/settings.json"_s));
  ASSERT_TRUE(store.open(QIODevice::WriteOnly));
  store.write(R"({"counters": {"t:tpl-job-test:流水号": {"next": "twelve"}}})");
  store.close();
  const Run run = print({writeTemplate(jobTemplate(true, u"坏位置"_s), std::nullopt), u"--mode"_s,
                         u"tspl"_s, u"--save"_s, home.filePath(u"aside.tspl"_s)});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(u"流水号「流水号」保存的位置无法读取，已另存为"_s))
      << run.err.toStdString();
  host::Json counters = settings()["counters"];
  // The unreadable entry is kept under its key with .unreadable appended, and the counter
  // restarts: one label printed, next is 2.
  EXPECT_EQ(counters["t:tpl-job-test:流水号.unreadable"], host::Json({{"next", "twelve"}}));
  EXPECT_EQ(counters["t:tpl-job-test:流水号"]["next"], 2);
}

TEST_F(PrintCliTest, AFailedPrinterListingIsNotAMissingPrinter) {
  const QString file = writeTemplate(jobTemplate(false, u"无服务"_s), products(1));
  // CUPS_SERVER points at a socket that does not exist, so listing printers fails.
  const Run run = print({file, u"--printer"_s, u"kestrel-raw"_s, u"--mode"_s, u"zpl"_s},
                        {{u"CUPS_SERVER"_s, home.filePath(u"no-scheduler.sock"_s)}});
  EXPECT_EQ(run.exitCode, 1);
  // The listing failure must be reported as such, never as a missing printer.
  EXPECT_TRUE(run.err.contains(u"无法读取打印机列表："_s)) << run.err.toStdString();
  EXPECT_FALSE(run.err.contains(u"找不到打印机"_s)) << run.err.toStdString();
}

TEST_F(PrintCliTest, MalformedCommandLines) {
  const QString file = writeTemplate(jobTemplate(false, u"参数"_s), products(2));
  // Usage errors: zero copies, an unknown mode, only the template, --printer without its value,
  // unparsable rows, and no template file; each exits 2 with the usage text.
  const QStringList cases[] = {
      {file, u"--copies"_s, u"0"_s, u"--printer"_s, u"p"_s},
      {file, u"--mode"_s, u"pdf"_s, u"--printer"_s, u"p"_s},
      {file},
      {file, u"--printer"_s},
      {file, u"--rows"_s, u"a-b"_s, u"--printer"_s, u"p"_s},
      {u"--printer"_s, u"p"_s},
  };
  for (const QStringList& args : cases) {
    const Run run = print(args);
    EXPECT_EQ(run.exitCode, 2) << args.join(u' ').toStdString();
    EXPECT_TRUE(run.err.contains(u"用法：kestrel-cli print"_s)) << run.err.toStdString();
  }
}

}  // namespace
}  // namespace kestrel::print::testing
