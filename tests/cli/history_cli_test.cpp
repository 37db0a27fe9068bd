// End to end: `kestrel-cli print` leaves print history records (real jobs against the private
// CUPS scheduler, command files without it), several processes adding at once keep every
// record, and `kestrel-cli history` lists, searches, shows, exports, removes and clears them.
#include "data/xlsx_reader.h"
#include "document/template_file.h"
#include "host/print_fixture.h"
#include "print/print_job_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <set>
#include <vector>

namespace kestrel::print::testing {
namespace {

using namespace Qt::StringLiterals;

// Each test gets its own temporary home, and every CLI run points XDG_DATA_HOME at it. History and
// settings land under home/Kestrel/Kestrel, and tests never share records.
class HistoryCliTest : public ::testing::Test {
 protected:
  struct Run {
    int exitCode = -1;
    QString out;
    QString err;
    // A non-throwing parse: output that is not JSON gives a discarded value, so the field checks
    // fail instead of throwing.
    host::Json json() const { return host::Json::parse(out.toStdString(), nullptr, false); }
  };

  QProcessEnvironment environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"XDG_DATA_HOME"_s, home.path());
    return env;
  }

  // Waits up to 180 s, long enough for real print jobs through the scheduler.
  Run cli(const QStringList& args) {
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(QString::fromUtf8(KESTREL_CLI), args);
    process.waitForFinished(180000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
  }

  QString writeTemplate(const document::LabelTemplate& tpl,
                        const std::optional<data::DataSource>& data) {
    // A hostile name may hold a "/", which no file name can.
    const QString path = home.filePath(QString(tpl.name).replace(u'/', u'_') + u".label.json"_s);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The data rows are stored inside the template file, so print is given only the template path.
    file.write(document::serialiseTemplate(tpl, data).toUtf8());
    return path;
  }

  // Lists every record, or only those matching query, and expects exit 0.
  host::Json list(const QString& query = {}) {
    const Run run = query.isEmpty() ? cli({u"history"_s, u"list"_s})
                                    : cli({u"history"_s, u"list"_s, u"--query"_s, query});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    return run.json();
  }

  QTemporaryDir home;
};

class HistoryCliCupsTest : public HistoryCliTest {
 protected:
  void SetUp() override { KESTREL_REQUIRE_TEST_SERVICES(); }
};

TEST_F(HistoryCliCupsTest, RealJobsLeaveRecordsWithEveryField) {
  data::DataSource rows = products(4);
  rows.sourceName = u"货品.csv"_s;
  const QString direct = writeTemplate(jobTemplate(true, u"直发"_s), rows);
  // The template has four rows, so --rows 3-9 stops at row 4. Two rows × two copies make the four
  // labels.
  Run run = cli({u"print"_s, direct, u"--printer"_s, u"kestrel-raw"_s, u"--mode"_s, u"zpl"_s,
                 u"--rows"_s, u"3-9"_s, u"--copies"_s, u"2"_s, u"--darkness"_s, u"12"_s});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  document::LabelTemplate tpl = jobTemplate(false, u"驱动"_s);
  tpl.label.widthMm = 50.8;
  tpl.label.heightMm = 25.4;
  run = cli({u"print"_s, writeTemplate(tpl, std::nullopt), u"--printer"_s, u"kestrel-label"_s,
             u"--mode"_s, u"driver"_s});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

  // Records come newest first, so the driver run is records[0]. The summary adds 4 + 1 labels for
  // 5.
  const host::Json all = list();
  ASSERT_EQ(all["total"], 2);
  EXPECT_EQ(all["summary"], "2 条 · 成功 2 次 / 5 张");
  const host::Json& driver = all["records"][0];
  const host::Json& zpl = all["records"][1];

  EXPECT_EQ(zpl["templateId"], "tpl-job-test");
  EXPECT_EQ(zpl["templateName"], "直发");
  EXPECT_EQ(zpl["widthMm"], 50.0);
  EXPECT_EQ(zpl["heightMm"], 20.0);
  EXPECT_EQ(zpl["mode"], "zpl");
  EXPECT_EQ(zpl["printer"], "kestrel-raw");
  EXPECT_EQ(zpl["copies"], 2);
  EXPECT_EQ(zpl["labels"], 4);
  EXPECT_EQ(zpl["pages"], 4);
  // The record shows the rows actually printed, 3–4, not the 3-9 that was asked for.
  EXPECT_EQ(zpl["rowsText"], "第 3–4 行");
  EXPECT_EQ(zpl["dataSource"], "货品.csv");
  EXPECT_EQ(zpl["status"], "ok");
  const QString message = QString::fromStdString(zpl["message"]);
  EXPECT_TRUE(message.startsWith(
      u"已直发 4 张标签指令到「kestrel-raw」（ZPL 203 dpi）（流水号 SN-00001～SN-00004） ["_s))
      << message.toStdString();
  EXPECT_TRUE(message.endsWith(u']'));
  // A direct send to a printer records no outputPath.
  EXPECT_FALSE(zpl.contains("outputPath"));
  EXPECT_EQ(zpl["settings"]["darkness"], 12);
  EXPECT_EQ(zpl["settings"]["printer"], "kestrel-raw");
  EXPECT_TRUE(zpl["durationMs"].is_number_integer());
  EXPECT_EQ(zpl["display"]["modeLabel"], "ZPL 直发");
  EXPECT_EQ(zpl["display"]["details"]["设置"], "203 dpi · 浓度 12 · 偏移 0 / 0 mm");
  EXPECT_EQ(QString::fromStdString(zpl["templatePath"]), direct);

  EXPECT_EQ(driver["mode"], "driver");
  EXPECT_EQ(driver["printer"], "kestrel-label");
  // Without data, the driver run prints one label from default values and names no data source.
  EXPECT_EQ(driver["rowsText"], "默认值 1 张");
  EXPECT_EQ(driver["dataSource"], "");
  EXPECT_EQ(driver["labels"], 1);
  EXPECT_EQ(driver["pages"], 1);
  EXPECT_TRUE(QString::fromStdString(driver["message"])
                  .startsWith(u"已发送 1 页到「kestrel-label」（203 dpi，纯黑白） ["_s));

  const Run shown = cli({u"history"_s, u"show"_s, QString::fromStdString(zpl["id"])});
  ASSERT_EQ(shown.exitCode, 0) << shown.err.toStdString();
  EXPECT_EQ(shown.json()["templateName"], "直发");
  // The query matches the printer name regardless of case. A query matching nothing still gives a
  // zero summary.
  EXPECT_EQ(list(u"KESTREL-LABEL"_s)["count"], 1);
  EXPECT_EQ(list(u"数据不存在"_s)["summary"], "0 条 · 成功 0 次 / 0 张");
}

// The failing queue takes the job and the scheduler then aborts it: the run fails with the
// printer's reason, no counter number is used up, and the history keeps the record of the send
// and the record of how it ended.
TEST_F(HistoryCliCupsTest, AJobTheSchedulerAbortsIsAFailureWithItsReason) {
  const QString file = writeTemplate(jobTemplate(true, u"中止"_s), products(2));
  // The failing queue's name can be set through KESTREL_TEST_FAIL_QUEUE.
  const QString queue = qEnvironmentVariable("KESTREL_TEST_FAIL_QUEUE", u"kestrel-fail"_s);
  const Run run = cli({u"print"_s, file, u"--printer"_s, queue, u"--mode"_s, u"zpl"_s});
  EXPECT_EQ(run.exitCode, 1) << run.out.toStdString();
  const host::Json result = run.json();
  EXPECT_EQ(result["status"], "err");
  EXPECT_EQ(result["countersCommitted"], false);
  const QString expected = u"打印机报告作业异常：出错、已取消（打印头过热，作业已中止）"_s;
  EXPECT_TRUE(QString::fromStdString(result["message"]).startsWith(expected)) << result["message"];
  EXPECT_TRUE(run.err.contains(expected)) << run.err.toStdString();

  // The settings file may not exist yet. If it does, it must hold no "next", so no counter moved.
  QFile settings(home.filePath(u"Kestrel/Kestrel/settings.json"_s));
  if (settings.open(QIODevice::ReadOnly))
    EXPECT_FALSE(settings.readAll().contains("next")) << "a counter moved";

  // The send and its end are two records. The newer one, records[0], is the failure with the
  // printer's reason; records[1] is the accepted send.
  const host::Json all = list();
  ASSERT_EQ(all["total"], 2);
  EXPECT_EQ(all["records"][0]["status"], "err");
  EXPECT_EQ(all["records"][0]["message"], "作业异常：出错、已取消（打印头过热，作业已中止）");
  EXPECT_EQ(all["records"][1]["status"], "ok");
}

// All six prints start before any is awaited, so they add to one history at once. Six records with
// six distinct outputPath values show that none overwrote another.
TEST_F(HistoryCliTest, ProcessesAddingAtOnceKeepEveryRecord) {
  const QString file = writeTemplate(jobTemplate(false, u"并发"_s), products(2));
  std::vector<std::unique_ptr<QProcess>> running;
  for (int i = 0; i < 6; ++i) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment());
    process->start(QString::fromUtf8(KESTREL_CLI),
                   {u"print"_s, file, u"--mode"_s, u"tspl"_s, u"--save"_s,
                    home.filePath(u"out%1.tspl"_s.arg(i))});
    running.push_back(std::move(process));
  }
  for (auto& process : running) {
    ASSERT_TRUE(process->waitForFinished(180000));
    EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
  }
  const host::Json all = list();
  EXPECT_EQ(all["total"], 6);
  std::set<std::string> outputs;
  for (const host::Json& r : all["records"]) outputs.insert(r["outputPath"]);
  EXPECT_EQ(outputs.size(), 6u);
}

TEST_F(HistoryCliTest, ListExportRemoveAndClear) {
  // An empty history gives total 0 and a hint text in place of records, and export refuses with
  // exit 1.
  host::Json empty = list();
  EXPECT_EQ(empty["total"], 0);
  EXPECT_EQ(empty["empty"], "还没有打印记录。每次打印或导出 PDF 后，这里会记一条。");
  EXPECT_EQ(cli({u"history"_s, u"export"_s, u"-o"_s, home.filePath(u"x.xlsx"_s)}).exitCode, 1);

  // The name looks like a spreadsheet formula and holds "/", which writeTemplate turns into "_"
  // for the file name.
  const QString file =
      writeTemplate(jobTemplate(false, u"=HYPERLINK(\"http://x\")"_s), products(3));
  for (const char* mode : {"zpl", "tspl"}) {
    const Run run = cli({u"print"_s, file, u"--mode"_s, QString::fromLatin1(mode), u"--save"_s,
                         home.filePath(u"out.%1"_s.arg(QString::fromLatin1(mode)))});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  }
  const host::Json all = list();
  ASSERT_EQ(all["total"], 2);
  EXPECT_FALSE(all.contains("empty"));
  // The later tspl run leads, with 3 pages for the 3 rows.
  EXPECT_EQ(all["records"][0]["mode"], "tspl");
  EXPECT_EQ(all["records"][0]["pages"], 3);
  EXPECT_EQ(list(u"tspl"_s)["count"], 1);

  const QString out = home.filePath(u"历史.xlsx"_s);
  // The query narrows the export to one record, so the sheet holds a header row and one data row.
  Run run = cli({u"history"_s, u"export"_s, u"--query"_s, u"zpl 直发"_s, u"-o"_s, out});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(run.out.trimmed(), u"已导出："_s + out);
  QFile saved(out);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const auto book = data::readXlsx(saved.readAll());
  ASSERT_TRUE(book.ok()) << book.error().toStdString();
  const data::Worksheet& ws = book.value().sheets[0];
  ASSERT_EQ(ws.rows.size(), 2);
  // The formula-like name is stored as a text cell, and column 8 holds 3 as a number.
  EXPECT_EQ(ws.rows[1][1].kind, data::SheetCell::Kind::Text);
  EXPECT_EQ(ws.rows[1][1].text, u"=HYPERLINK(\"http://x\")"_s);
  EXPECT_EQ(ws.rows[1][8].kind, data::SheetCell::Kind::Number);
  EXPECT_EQ(ws.rows[1][8].text, u"3"_s);

  const QString id = QString::fromStdString(all["records"][0]["id"]);
  EXPECT_EQ(cli({u"history"_s, u"remove"_s, id}).exitCode, 0);
  // Removing an id a second time fails, and show can no longer find it.
  EXPECT_EQ(cli({u"history"_s, u"remove"_s, id}).exitCode, 1);
  EXPECT_EQ(cli({u"history"_s, u"show"_s, id}).exitCode, 1);
  EXPECT_EQ(list()["total"], 1);
  run = cli({u"history"_s, u"clear"_s});
  EXPECT_EQ(run.out.trimmed(), u"已清空 1 条打印记录"_s);
  EXPECT_EQ(list()["total"], 0);
  // An unknown history subcommand is a usage error, exit 2.
  EXPECT_EQ(cli({u"history"_s, u"frobnicate"_s}).exitCode, 2);
}

// An unreadable history.json lists as empty, and a print still records. The old bytes are then
// kept unchanged in exactly one history.json.unreadable-* file beside it.
TEST_F(HistoryCliTest, ADamagedHistoryFileIsSetAside) {
  const QString folder = home.filePath(u"Kestrel/Kestrel"_s);
  ASSERT_TRUE(QDir().mkpath(folder));
  QFile damaged(folder + u"/history.json"_s);
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write("[1, 2");
  damaged.close();
  EXPECT_EQ(list()["total"], 0);
  const QString file = writeTemplate(jobTemplate(false, u"修复"_s), std::nullopt);
  const Run run =
      cli({u"print"_s, file, u"--mode"_s, u"zpl"_s, u"--save"_s, home.filePath(u"a.zpl"_s)});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(list()["total"], 1);
  const QStringList aside = QDir(folder).entryList({u"history.json.unreadable-*"_s}, QDir::Files);
  ASSERT_EQ(aside.size(), 1);
  QFile kept(folder + u'/' + aside[0]);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "[1, 2");
}

}  // namespace
}  // namespace kestrel::print::testing
