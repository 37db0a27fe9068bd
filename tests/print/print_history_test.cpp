// Print history: the records jobs leave (over the in-memory spooler), the row text from the
// rows really printed, the second record of a job that failed in the spooler, the store file
// (the 500 cap, damage, wrong types, threads adding at once), search, summary, details and the
// workbook export read back.
#include "print/print_history.h"
#include "data/xlsx_reader.h"
#include "host/print_fixture.h"
#include "print/history_view.h"
#include "print_job_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

namespace kestrel::print::testing {
namespace {

using namespace Qt::StringLiterals;
using host::print::DeviceMetrics;
using host::print::FakePrinter;
using host::print::JobEntry;
namespace job_status = host::print::job_status;

// Answers print_end with a chosen log; everything else goes to the fake spooler.
class LogHost final : public PrintHost {
 public:
  // The wrapper keeps only a reference, so the wrapped host must outlive it; the tests build it on
  // the stack next to the fixture's host.
  LogHost(PrintHost& inner, QString log) : inner_(inner), log_(std::move(log)) {}
  // Every command reaches the wrapped host first, so the fake spooler still sees and ends the job.
  // Only a successful print_end has its answer replaced by the chosen log. A failed print_end
  // comes back unchanged, so failures are never hidden.
  host::Result<host::Json> call(const std::string& command, const host::Json& args) override {
    auto answer = inner_.call(command, args);
    if (command == "print_end" && answer) return host::Json(log_.toStdString());
    return answer;
  }

 private:
  PrintHost& inner_;
  QString log_;
};

// Sets up two fake printers. ZT410 is a plain FakePrinter for the direct ZPL/TSPL jobs. Laser gets
// a device mode and device-context metrics so that driver-mode jobs can render pages on it.
class HistoryJobTest : public host::print::testing::FakePrintTest {
 protected:
  HistoryJobTest() {
    spooler->addPrinter(u"ZT410"_s, FakePrinter{});
    FakePrinter laser;
    laser.entry.deviceMode = host::print::DeviceMode{};
    laser.context = DeviceMetrics{300, 300, 24, 1, -1, 591, 236, 0, 0, 591, 236};
    spooler->addPrinter(u"Laser"_s, laser);
  }

  // Builds a request from the counter template (jobTemplate(true)), so records carry
  // counterStarts. With rows of 0 the dataset stays empty, which is the case the tests expect to
  // print defaults and record an empty dataSource. The profile turns mono off.
  PrintJobRequest request(const QString& printer, const QString& mode, int rows) {
    PrintJobRequest r;
    r.tpl = jobTemplate(true);
    if (rows > 0) {
      r.dataset = products(rows);
      r.dataset->sourceName = u"货品.xlsx"_s;
    }
    r.settings.printer = printer;
    r.settings.mode = mode;
    r.profile = PrinterProfile{};
    r.profile->mono = u"off"_s;
    return r;
  }

  // Each finished job appends its HistoryRecord to records. The save dialog answers with saveAs,
  // and an empty optional stands for a closed dialog. When a JobEntry is given, every sleep of the
  // job follower swaps ZT410 for a printer whose queue holds that entry under the last spooled
  // document's job id. The next status poll then sees it.
  JobResult run(const PrintJobRequest& r, PrintHost& via, std::optional<JobEntry> job = {}) {
    JobHooks hooks;
    hooks.recordHistory = [this](const HistoryRecord& record) { records.push_back(record); };
    hooks.saveCommandFile =
        [this](const CommandFileOffer&) -> host::Result<std::optional<QString>> { return saveAs; };
    clock.onSleep = [this, job](std::chrono::milliseconds) {
      if (!job) return;
      FakePrinter printer;
      printer.jobs[spooler->documents().back().jobId] = *job;
      spooler->addPrinter(u"ZT410"_s, printer);
    };
    return runPrintJob(r, via, hooks, control, clock);
  }
  // Runs over the plain recording host, so print_end answers with whatever the fake spooler
  // returns.
  JobResult run(const PrintJobRequest& r, std::optional<JobEntry> job = {}) {
    return run(r, host, job);
  }

  RecordingHost host{table};
  FakeClock clock;
  JobControl control;
  std::vector<HistoryRecord> records;
  // Non-empty by default, so command-file jobs save unless a test clears it.
  std::optional<QString> saveAs = u"/tmp/out.zpl"_s;
};

// A ZPL job with 7 rows, the range 5–10 and 2 copies. The range is cut to the rows that exist,
// 5–7, which gives 3 rows × 2 copies = 6 labels and 6 counter numbers starting at 1.
TEST_F(HistoryJobTest, DirectJobRecordsEveryField) {
  PrintJobRequest r = request(u"ZT410"_s, u"zpl"_s, 7);
  r.settings.copies = 2;
  r.settings.darkness = 11;
  r.allRows = false;
  r.settings.rangeFrom = 5;
  r.settings.rangeTo = 10;
  r.templatePath = u"/labels/测试.label.json"_s;
  LogHost logged(host, u"队列 ZT410 已收到"_s);
  const JobResult result = run(r, logged);
  ASSERT_TRUE(result.ok()) << result.message.toStdString();
  ASSERT_EQ(records.size(), 1u);
  const HistoryRecord& h = records[0];
  EXPECT_EQ(h.templateId, u"tpl-job-test"_s);
  EXPECT_EQ(h.templateName, u"测试标签"_s);
  EXPECT_EQ(h.widthMm, 50);
  EXPECT_EQ(h.heightMm, 20);
  EXPECT_EQ(h.mode, u"zpl"_s);
  EXPECT_EQ(h.printer, u"ZT410"_s);
  EXPECT_EQ(h.copies, 2);
  // Three rows (5, 6, 7) times two copies.
  EXPECT_EQ(h.labels, 6);
  EXPECT_EQ(h.pages, 6);  // one page per label, not the 0 driver pages of a direct job
  EXPECT_EQ(h.rowsText, u"第 5–7 行"_s);
  EXPECT_EQ(h.dataSource, u"货品.xlsx"_s);
  EXPECT_EQ(h.status, u"ok"_s);
  // The history message is the job message followed by the print_end log in square brackets.
  EXPECT_EQ(h.message, result.message + u" [队列 ZT410 已收到]"_s);
  // A job sent to a printer leaves no file, so the optional stays empty.
  EXPECT_FALSE(h.outputPath.has_value());
  EXPECT_EQ(h.settings.darkness, 11);
  // The settings keep the range as it was asked for (from 5). rowFrom and rowTo hold the clamped
  // range that was really printed.
  EXPECT_EQ(h.settings.rangeFrom, 5);
  EXPECT_EQ(h.templatePath, u"/labels/测试.label.json"_s);
  EXPECT_EQ(h.rowFrom, 5);
  EXPECT_EQ(h.rowTo, 7);
  ASSERT_EQ(h.counterStarts.size(), 1);
  EXPECT_EQ(h.counterStarts[0].name, u"流水号"_s);
  EXPECT_EQ(h.counterStarts[0].first, 1);
  EXPECT_EQ(h.counterStarts[0].count, 6);
  EXPECT_GE(h.durationMs, 0);
}

TEST_F(HistoryJobTest, RowTextUsesTheRowsReallyPrinted) {
  struct Case {
    int rows;
    bool all;
    int from, to;
    RecordLanguage language;
    QString text;
  };
  // Traces: without data the range is ignored and one default label is described. With all rows
  // set, 3–2 is ignored and "全部 7 行" results. A range ending before it starts (3–2) becomes 3–3. A
  // range past the end (5–10) becomes 5–7. A start of 0 becomes row 1. The language picks the
  // Chinese or the English wording.
  const Case cases[] = {
      {0, true, 1, 1, RecordLanguage::Zh, u"默认值 1 张"_s},
      {0, false, 4, 9, RecordLanguage::En, u"defaults, 1 label"_s},
      {7, true, 3, 2, RecordLanguage::Zh, u"全部 7 行"_s},
      {7, true, 1, 1, RecordLanguage::En, u"all 7 rows"_s},
      {7, false, 3, 2, RecordLanguage::Zh, u"第 3–3 行"_s},
      {7, false, 5, 10, RecordLanguage::Zh, u"第 5–7 行"_s},
      {7, false, 0, 2, RecordLanguage::En, u"rows 1–2"_s},
  };
  for (const Case& c : cases) {
    records.clear();
    // TSPL, so the row text is checked apart from the ZPL-specific parts of the message.
    PrintJobRequest r = request(u"ZT410"_s, u"tspl"_s, c.rows);
    r.allRows = c.all;
    r.settings.rangeFrom = c.from;
    r.settings.rangeTo = c.to;
    r.recordLanguage = c.language;
    run(r);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].rowsText, c.text) << c.rows << " " << c.from << "-" << c.to;
    // The data source name is recorded only when a dataset was attached.
    EXPECT_EQ(records[0].dataSource, c.rows ? u"货品.xlsx"_s : QString());
  }
}

// The job is handed to the spooler, and then the followed spooler job reports an error with the
// text 卡纸. The send itself was a success, so an ok record is written first. The failure found by
// following the job adds a second err record that keeps the label count and the printer.
TEST_F(HistoryJobTest, SentThenFailedInTheSpoolerLeavesAnOkAndAnErrRecord) {
  const JobResult result =
      run(request(u"ZT410"_s, u"zpl"_s, 2), JobEntry{job_status::kError, u"卡纸"_s, 0, 1});
  EXPECT_EQ(result.outcome, JobOutcome::Failed);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].status, u"ok"_s);
  EXPECT_TRUE(records[0].message.startsWith(u"已直发 2 张标签指令到「ZT410」"_s));
  EXPECT_EQ(records[1].status, u"err"_s);
  EXPECT_EQ(records[1].message, u"作业异常：出错（卡纸）"_s);
  EXPECT_EQ(records[1].labels, 2);
  EXPECT_EQ(records[1].printer, u"ZT410"_s);
}

TEST_F(HistoryJobTest, FailuresAreRecordedAndCancelledJobsAreNot) {
  // An empty printer fails before anything is sent, and that failure is still recorded as err.
  run(request(QString(), u"zpl"_s, 2));  // no printer
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].status, u"err"_s);
  EXPECT_EQ(records[0].message, u"请选择打印机"_s);

  records.clear();
  // Closing the save dialog cancels the command-file job, and a cancelled job writes no record.
  saveAs = std::optional<QString>();  // the save dialog was closed
  PrintJobRequest r = request(u"ZT410"_s, u"zpl"_s, 2);
  r.action = JobAction::CommandFile;
  r.commandLanguage = u"zpl"_s;
  run(r);
  EXPECT_TRUE(records.empty());

  // This time a path is chosen, so the same request succeeds. Its record carries the saved file as
  // outputPath and counts two pages for the two rows.
  saveAs = u"/tmp/标签.zpl"_s;
  run(r);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].mode, u"zpl"_s);
  EXPECT_EQ(records[0].outputPath, u"/tmp/标签.zpl"_s);
  EXPECT_EQ(records[0].pages, 2);
}

// The excerpt keeps the 199 x's and the whole emoji and drops 尾巴. Cutting one UTF-16 unit earlier
// would leave half of the surrogate pair in the message.
TEST_F(HistoryJobTest, DriverLogExcerptEndsOnACharacterBoundary) {
  // 199 characters, then a character outside the basic plane (two UTF-16 units).
  const QString log = QString(199, u'x') + u"😀尾巴"_s;
  LogHost logged(host, log);
  const JobResult result = run(request(u"Laser"_s, u"driver"_s, 2), logged);
  ASSERT_TRUE(result.ok()) << result.message.toStdString();
  ASSERT_EQ(records.size(), 1u);
  // The emoji arrives whole, followed by the closing bracket.
  EXPECT_EQ(records[0].message, result.message + u" ["_s + QString(199, u'x') + u"😀]"_s);
  EXPECT_EQ(records[0].pages, 2);
  EXPECT_EQ(records[0].mode, u"driver"_s);
}

// historyRecordFor works on a JobResult alone. A PDF action is recorded with mode "pdf" even
// though the job ran in driver mode. The printer is dropped, and savedPath becomes outputPath.
// With no template in the result, the name falls back to 标签. The default settings give only "300
// dpi" as settings text.
TEST(HistoryRecordFor, PdfExportsHaveNoPrinterAndKeepTheirFile) {
  JobResult r;
  r.outcome = JobOutcome::Succeeded;
  r.action = JobAction::Pdf;
  r.mode = u"driver"_s;
  r.printer = u"Laser"_s;
  r.labels = 6;
  r.pages = 2;
  r.dataRows = 3;
  r.rows = 3;
  r.settings.copies = 2;
  r.savedPath = u"/tmp/a.pdf"_s;
  r.message = u"已导出 PDF：/tmp/a.pdf"_s;
  const HistoryRecord h = historyRecordFor(r, QDateTime::currentDateTime());
  EXPECT_EQ(h.mode, u"pdf"_s);
  EXPECT_EQ(h.printer, QString());
  EXPECT_EQ(h.pages, 2);
  EXPECT_EQ(h.outputPath, u"/tmp/a.pdf"_s);
  EXPECT_EQ(h.message, r.message);
  EXPECT_EQ(h.templateName, u"标签"_s);
  EXPECT_EQ(historySettingsText(h), u"300 dpi"_s);
}

// Each test gets a fresh temporary folder for the history file. dir is declared before history, so
// the folder exists before inFolder uses its path.
class HistoryStoreTest : public ::testing::Test {
 protected:
  // A PDF sample has no printer, like a real PDF export.
  HistoryRecord sample(const QString& name, const QString& mode = u"zpl"_s) {
    HistoryRecord r;
    r.templateName = name;
    r.mode = mode;
    r.printer = mode == u"pdf" ? QString() : u"ZT410"_s;
    r.labels = 3;
    r.pages = 3;
    r.rowsText = u"全部 3 行"_s;
    r.status = u"ok"_s;
    return r;
  }
  // Overwrites the store file with raw bytes so tests can plant damaged or hand-made contents. The
  // QFile closes when it goes out of scope, before the store reads the file. A failed ASSERT here
  // returns only from this helper.
  void writeFile(const QByteArray& bytes) {
    QFile file(history.filePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  QTemporaryDir dir;
  PrintHistory history = PrintHistory::inFolder(dir.path());
};

// add stamps each record with an id and a time. records() returns the newest first.
TEST_F(HistoryStoreTest, NewestFirstWithItsIdAndTime) {
  const auto first = history.add(sample(u"一"_s));
  const auto second = history.add(sample(u"二"_s));
  ASSERT_TRUE(first && second);
  const QList<HistoryRecord> all = history.records();
  ASSERT_EQ(all.size(), 2);
  EXPECT_EQ(all[0].templateName, u"二"_s);
  EXPECT_EQ(all[0].id, second.value().id);
  EXPECT_NE(all[0].id, all[1].id);
  // Milliseconds in base 36, then four random base-36 characters.
  const QString id = all[0].id;
  bool ok = false;
  // Strips the four random characters and reads the rest back as milliseconds in base 36.
  const qint64 ms = id.left(id.size() - 4).toLongLong(&ok, 36);
  EXPECT_TRUE(ok);
  // The id's time must lie within a minute of now.
  EXPECT_LE(std::abs(ms - QDateTime::currentMSecsSinceEpoch()), 60000);
  // Current epoch milliseconds need 8 base-36 digits (36^7 ≈ 7.8e10 < now < 36^8 ≈ 2.8e12), which
  // with the 4 random characters makes 12.
  EXPECT_TRUE(QRegularExpression(u"^[0-9a-z]{12}$"_s).match(id).hasMatch()) << id.toStdString();
  // The time is stored as UTC ISO 8601 with milliseconds and a Z suffix.
  EXPECT_TRUE(QRegularExpression(u"^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"_s)
                  .match(all[0].at)
                  .hasMatch())
      << all[0].at.toStdString();
  // The file holds the key `records` and nothing is lost from other keys.
  QFile file(history.filePath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const host::Json stored = host::Json::parse(file.readAll().toStdString());
  EXPECT_EQ(stored["records"].size(), 2u);
  EXPECT_EQ(stored["records"][0]["templateName"], "二");
  // An outputPath with no value is left out of the stored object instead of being written empty.
  EXPECT_FALSE(stored["records"][0].contains("outputPath"));
}

// The file is planted with 500 records, written newest first: old500 at the front, old1 at the
// end.
TEST_F(HistoryStoreTest, The501stRecordPushesOutTheOldest) {
  host::Json records = host::Json::array();
  for (int i = 500; i >= 1; --i) {
    HistoryRecord r = sample(u"旧%1"_s.arg(i));
    r.id = u"old%1"_s.arg(i);
    records.push_back(toJson(r));
  }
  writeFile(QByteArray::fromStdString(host::Json{{"records", records}}.dump()));
  ASSERT_EQ(history.records().size(), 500);
  // The 501st record goes to the front and the oldest, old1, is pushed out, so the list stays at
  // 500.
  ASSERT_TRUE(history.add(sample(u"新"_s)));
  const QList<HistoryRecord> all = history.records();
  ASSERT_EQ(all.size(), 500);
  EXPECT_EQ(all.first().templateName, u"新"_s);
  EXPECT_EQ(all[1].id, u"old500"_s);
  EXPECT_EQ(all.last().id, u"old2"_s);  // old1 is gone
}

// Unparsable JSON reads as no records. Adding still succeeds and starts a fresh file. The damaged
// bytes are kept unchanged at setAsidePath instead of being lost.
TEST_F(HistoryStoreTest, AnUnreadableFileIsSetAsideAndReadsAsEmpty) {
  writeFile("{ not json");
  EXPECT_TRUE(history.records().isEmpty());
  ASSERT_TRUE(history.add(sample(u"新"_s)));
  EXPECT_EQ(history.records().size(), 1);
  ASSERT_FALSE(history.setAsidePath().isEmpty());
  QFile aside(history.setAsidePath());
  ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
  EXPECT_EQ(aside.readAll(), "{ not json");
}

// The first planted file has records as an object instead of a list, so it reads as empty. The
// second holds four non-objects, which are skipped, and two objects.
TEST_F(HistoryStoreTest, WrongTypesBecomeDefaults) {
  writeFile(R"({"records": {"not": "a list"}})");
  EXPECT_TRUE(history.records().isEmpty());
  writeFile(R"({"other": 1, "records": [7, "x", null, [],
    {"id": 5, "at": "gestern", "templateName": ["x"], "widthMm": "50", "heightMm": -3,
     "mode": "fax", "copies": 0, "labels": 1e300, "pages": -1, "status": true,
     "message": {"a": 1}, "durationMs": "slow", "outputPath": 3, "settings": "none",
     "rowFrom": 9, "rowTo": 2, "counterStarts": [1, {"name": 2}, {"name": "n", "first": "x"}]},
    {"id": "keep", "status": "ok", "labels": 4, "mode": "pdf", "settings": {"dpi": 600}}]})");
  // Traces for the bad object: the numeric id becomes a derived, non-empty id; non-numbers and the
  // negative height become 0; copies 0 becomes 1; the unknown mode "fax" becomes empty; a
  // non-string status becomes err; non-object settings fall back to 300 dpi.
  const QList<HistoryRecord> all = history.records();
  ASSERT_EQ(all.size(), 2);  // the items that are not objects are skipped
  const HistoryRecord& bad = all[0];
  EXPECT_FALSE(bad.id.isEmpty());
  // The derived id must come out the same on a second read, or remove could not find the record.
  EXPECT_EQ(history.records()[0].id, bad.id);  // the same id on every read
  EXPECT_EQ(bad.at, u"gestern"_s);
  // A time that does not parse is shown as written.
  EXPECT_EQ(historyDisplayTime(bad.at), u"gestern"_s);
  EXPECT_EQ(bad.templateName, QString());
  EXPECT_EQ(bad.widthMm, 0);
  EXPECT_EQ(bad.heightMm, 0);
  EXPECT_EQ(bad.mode, QString());
  EXPECT_EQ(bad.copies, 1);
  EXPECT_EQ(bad.labels, 0);
  EXPECT_EQ(bad.pages, 0);
  EXPECT_EQ(bad.status, u"err"_s);
  EXPECT_EQ(bad.durationMs, 0);
  EXPECT_FALSE(bad.outputPath.has_value());
  EXPECT_EQ(bad.settings.dpi, 300);
  EXPECT_EQ(bad.rowFrom, 0);
  // Of the three counterStarts, only the object with a string name is kept, and its non-numeric
  // first reads as 0.
  ASSERT_EQ(bad.counterStarts.size(), 1);
  EXPECT_EQ(bad.counterStarts[0].first, 0);
  EXPECT_EQ(all[1].settings.dpi, 600);
  // Nothing in such records breaks the texts, the search or the export.
  EXPECT_EQ(historySummary(all), u"2 条 · 成功 1 次 / 4 张 · 失败 1 次"_s);
  // The detail list still has all its fields for a record whose fields are all defaults.
  EXPECT_EQ(historyDetailFields(bad).size(), 8);
  // Search matches the raw time text too.
  EXPECT_EQ(filterHistory(all, u"gestern"_s).size(), 1);
  EXPECT_TRUE(exportHistoryWorkbook(all).ok());
  // Removing by the derived id works, and the other key of the file stays.
  ASSERT_TRUE(history.remove(bad.id).value());
  EXPECT_EQ(history.records().size(), 1);
  QFile file(history.filePath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(host::Json::parse(file.readAll().toStdString())["other"], 1);
}

TEST_F(HistoryStoreTest, RemoveAndClear) {
  const QString id = history.add(sample(u"一"_s)).value().id;
  ASSERT_TRUE(history.add(sample(u"二"_s)));
  // An unknown id is not an error; remove answers false.
  EXPECT_FALSE(history.remove(u"nope"_s).value());
  EXPECT_TRUE(history.remove(id).value());
  ASSERT_EQ(history.records().size(), 1);
  EXPECT_EQ(history.records()[0].templateName, u"二"_s);
  // clear answers with how many records it removed.
  EXPECT_EQ(history.clear().value(), 1);
  EXPECT_TRUE(history.records().isEmpty());
}

// Six threads each add ten records through their own PrintHistory on the same file. All 60 must be
// there at the end, so no add may overwrite another's records.
TEST_F(HistoryStoreTest, ThreadsAddingAtOnceKeepEveryRecord) {
  QList<QThread*> threads;
  for (int t = 0; t < 6; ++t) {
    threads.append(QThread::create([this, t] {
      // A separate object per thread, as the window's job and another window would have.
      const PrintHistory own(history.filePath());
      // The add results are ignored; only the final count is checked.
      for (int i = 0; i < 10; ++i) (void)own.add(sample(u"t%1-%2"_s.arg(t).arg(i)));
    }));
    threads.last()->start();
  }
  for (QThread* thread : threads) {
    thread->wait();
    delete thread;
  }
  EXPECT_EQ(history.records().size(), 60);
}

TEST(HistoryView, SearchByDatePrinterDataSourceAndMode) {
  auto record = [](const QString& name, const QString& mode, const QString& printer,
                   const QString& source, const QString& at) {
    HistoryRecord r;
    r.templateName = name;
    r.mode = mode;
    r.printer = printer;
    r.dataSource = source;
    r.at = at;
    r.status = u"ok"_s;
    return r;
  };
  // Mid-month noon: the same month in any time zone.
  const QList<HistoryRecord> all = {
      record(u"箱标"_s, u"pdf"_s, {}, u"订单.xlsx"_s, u"2026-03-15T12:00:00.000Z"_s),
      record(u"瓶标"_s, u"zpl"_s, u"Zebra ZT410"_s, {}, u"2026-04-15T12:00:00.000Z"_s),
      record(u"PDF 说明"_s, u"driver"_s, u"Laser"_s, u"库存.csv"_s, u"2026-04-16T12:00:00.000Z"_s),
  };
  struct Case {
    QString query;
    QStringList names;
  };
  // The search text is trimmed and matched case-insensitively against the name, the printer, the
  // data source, the time and the mode's label. For example, "zebra" finds "Zebra ZT410" and "驱动"
  // finds the driver mode's label. An empty query keeps every record in its order.
  const Case cases[] = {
      {u"pdf"_s, {u"箱标"_s, u"PDF 说明"_s}},  // the mode label "导出 PDF" and the name
      {u"  2026-03 "_s, {u"箱标"_s}},
      {u"zebra"_s, {u"瓶标"_s}},
      {u"库存"_s, {u"PDF 说明"_s}},
      {u"zpl 直发"_s, {u"瓶标"_s}},
      {u"驱动"_s, {u"PDF 说明"_s}},
      {u""_s, {u"箱标"_s, u"瓶标"_s, u"PDF 说明"_s}},
      {u"无此"_s, {}},
  };
  for (const Case& c : cases) {
    QStringList names;
    for (const HistoryRecord& r : filterHistory(all, c.query)) names << r.templateName;
    EXPECT_EQ(names, c.names) << c.query.toStdString();
  }
}

TEST(HistoryView, SummaryDetailsAndSettingsLines) {
  HistoryRecord zpl;
  zpl.at = u"2026-03-15T12:00:00.000Z"_s;
  zpl.templateName = u"瓶标"_s;
  zpl.mode = u"zpl"_s;
  zpl.printer = u"ZT410"_s;
  zpl.widthMm = 50.8;
  zpl.heightMm = 25.4;
  zpl.copies = 2;
  zpl.labels = 6;
  zpl.pages = 6;
  zpl.rowsText = u"全部 3 行"_s;
  zpl.dataSource = u"货品.xlsx"_s;
  zpl.status = u"ok"_s;
  zpl.message = u"已直发"_s;
  zpl.durationMs = 1260;
  zpl.settings.printerDpi = 300;
  zpl.settings.darkness = 12;
  zpl.settings.offsetXMm = 1.5;
  zpl.settings.offsetYMm = -2;
  HistoryRecord pdf = zpl;
  pdf.mode = u"pdf"_s;
  pdf.printer.clear();
  pdf.status = u"err"_s;
  pdf.outputPath = u"/tmp/瓶标.pdf"_s;

  // Three entries: two successes of 6 labels each (12), and one failure from the pdf copy.
  EXPECT_EQ(historySummary({zpl, pdf, zpl}), u"3 条 · 成功 2 次 / 12 张 · 失败 1 次"_s);
  // With no failures, the failure part is left out of the summary.
  EXPECT_EQ(historySummary({zpl}), u"1 条 · 成功 1 次 / 6 张"_s);
  const auto fields = historyDetailFields(zpl);
  QStringList names, values;
  for (const auto& [name, value] : fields) {
    names << name;
    values << value;
  }
  EXPECT_EQ(names, (QStringList{u"时间"_s, u"标签尺寸"_s, u"输出方式"_s, u"数据"_s, u"数量"_s,
                                u"设置"_s, u"结果"_s, u"用时"_s}));
  // The size is shown with its decimals, without padding zeros.
  EXPECT_EQ(values[1], u"50.8 × 25.4 mm"_s);
  EXPECT_EQ(values[2], u"ZPL 直发 · ZT410"_s);
  EXPECT_EQ(values[3], u"全部 3 行 · 货品.xlsx"_s);
  // The quantity line gives copies per label, the total labels and the pages.
  EXPECT_EQ(values[4], u"每张 2 份，共 6 张，6 页"_s);
  EXPECT_EQ(values[5], u"300 dpi · 浓度 12 · 偏移 1.5 / -2 mm"_s);
  // 1260 ms is shown in seconds with one decimal, rounded: 1.3.
  EXPECT_EQ(values[7], u"1.3 秒"_s);
  // A PDF record shows only the dpi; darkness and offset are left out.
  EXPECT_EQ(historySettingsText(pdf), u"300 dpi"_s);
  EXPECT_EQ(historyDetailFields(pdf)[2].second, u"导出 PDF"_s);
  // The result text is the message, then the output file on its own line.
  EXPECT_EQ(historyResultText(pdf), u"已直发\n/tmp/瓶标.pdf"_s);
  // The month and day are zero-padded in the file name.
  EXPECT_EQ(historyExportFileName(QDate(2026, 3, 5)), u"打印记录-2026-03-05.xlsx"_s);
}

// A formula-like name and a number-like name must come back as text cells. The count, time and
// duration columns must come back as numbers.
TEST(HistoryView, WorkbookReadBackHasNumbersAndTextsStayText) {
  HistoryRecord hostile;
  hostile.at = u"2026-03-15T12:00:00.000Z"_s;
  hostile.templateName = u"=HYPERLINK(\"http://example.invalid\",\"点我\")"_s;
  hostile.mode = u"pdf"_s;
  hostile.widthMm = 60;
  hostile.heightMm = 40;
  hostile.copies = 2;
  hostile.labels = 6;
  hostile.pages = 6;
  hostile.status = u"ok"_s;
  hostile.durationMs = 2340;
  hostile.outputPath = u"/tmp/x.pdf"_s;
  // Longer than a cell holds, with a surrogate pair across the cut.
  hostile.message = QString(32766, u'a') + u"😀"_s + QString(5000, u'b');
  HistoryRecord plain = hostile;
  plain.templateName = u"123"_s;  // a number-like name is still a name
  plain.message = u"+1"_s;
  plain.status = u"err"_s;

  const data::ExportSheet sheet = historyExportSheet({hostile, plain});
  ASSERT_EQ(sheet.widths.size(), 13);
  // Each column is as wide as its longest text plus 2.
  EXPECT_EQ(sheet.widths[1], 43);  // the name (41 characters) + 2
  // The header 每张份数 has 4 characters, and 4 + 2 = 6 is raised to the minimum of 10.
  EXPECT_EQ(sheet.widths[7], 10);  // "每张份数" + 2 is under 10
  // The message column, far longer than its content fits, stops at 60.
  EXPECT_EQ(sheet.widths[11], 60);

  const auto bytes = exportHistoryWorkbook({hostile, plain});
  ASSERT_TRUE(bytes.ok()) << bytes.error().toStdString();
  const auto book = data::readXlsx(bytes.value());
  ASSERT_TRUE(book.ok()) << book.error().toStdString();
  ASSERT_EQ(book.value().sheets.size(), 1);
  const data::Worksheet& ws = book.value().sheets[0];
  EXPECT_EQ(ws.name, u"打印记录"_s);
  ASSERT_EQ(ws.rows.size(), 3);
  QStringList header;
  for (const data::SheetCell& c : ws.rows[0]) header << c.text;
  EXPECT_EQ(header, (QStringList{u"时间"_s, u"模板"_s, u"尺寸(mm)"_s, u"输出方式"_s, u"打印机"_s,
                                 u"数据范围"_s, u"数据源"_s, u"每张份数"_s, u"标签张数"_s,
                                 u"页数"_s, u"结果"_s, u"说明"_s, u"用时(秒)"_s}));
  const QList<data::SheetCell>& row = ws.rows[1];
  EXPECT_EQ(row[1].kind, data::SheetCell::Kind::Text);
  EXPECT_EQ(row[1].text, hostile.templateName);
  // In the sheet the size has no spaces and no unit, unlike the details text.
  EXPECT_EQ(row[2].text, u"60×40"_s);
  EXPECT_EQ(row[3].text, u"导出 PDF"_s);
  // Copies, labels, pages and duration are the number columns.
  for (int c : {7, 8, 9, 12}) EXPECT_EQ(row[c].kind, data::SheetCell::Kind::Number) << c;
  EXPECT_EQ(row[7].text, u"2"_s);
  EXPECT_EQ(row[8].text, u"6"_s);
  // 2340 ms becomes 2.3 seconds.
  EXPECT_EQ(row[12].text, u"2.3"_s);
  EXPECT_EQ(row[10].text, u"成功"_s);
  // Cut to the limit without splitting the pair: the pair would end past it, so it goes.
  EXPECT_EQ(row[11].text, QString(32766, u'a'));
  EXPECT_EQ(ws.rows[2][1].kind, data::SheetCell::Kind::Text);
  EXPECT_EQ(ws.rows[2][1].text, u"123"_s);
  // In the 说明 column the output path follows the message in full-width parentheses.
  EXPECT_EQ(ws.rows[2][11].text, u"+1（/tmp/x.pdf）"_s);
  EXPECT_EQ(ws.rows[2][10].text, u"失败"_s);
}

}  // namespace
}  // namespace kestrel::print::testing
