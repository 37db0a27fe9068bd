// End to end: `kestrel-cli preflight` and `kestrel-cli printer-info` on printer records and
// against the private CUPS scheduler's queues (a paused queue, a file queue, a raw queue).
#include "cli_runner.h"
#include "document/template_file.h"
#include "host/json.h"
#include "host/print_fixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

using namespace Qt::StringLiterals;

// Drives the preflight and printer-info commands through runCli, with printer records and
// capabilities given as JSON on the command line or, in the CUPS subclass, against the test
// scheduler's queues. Preflight prints one line per finding as severity, a tab and the message,
// and its exit code tells the outcome: 0 when findings stop at warn or info, 3 when an error
// finding blocks, 2 when no printer is named and 1 when a record is not a JSON object. Templates
// start from plainLabel, optionally with elements such as qr(), and are saved by writeTemplate
// into the temporary home that also serves as data folder.
class PreflightCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Printer profiles come from the settings store: this test's own, empty one.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
  }

  // The counter gives t1, t2 and so on, so each template written in a test lands in its own file.
  QString writeTemplate(const document::LabelTemplate& tpl) {
    const QString path = home.filePath(u"t%1.label.json"_s.arg(++written));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(document::serialiseTemplate(tpl, std::nullopt).toUtf8());
    return path;
  }

  static document::LabelTemplate plainLabel() {
    document::LabelTemplate tpl;
    tpl.id = u"preflight-test"_s;
    tpl.name = u"检查"_s;
    tpl.label.widthMm = 60;
    tpl.label.heightMm = 40;
    return tpl;
  }

  // A square QR code of side mm with a fixed id and a short URL value, the element the module-size
  // check looks at.
  static document::LabelElement qr(double side) {
    document::LabelElement e;
    e.id = u"qr00000001"_s;
    e.name = u"二维码"_s;
    e.w = e.h = side;
    document::BarcodeProps code;
    code.kind = u"qrcode"_s;
    code.value = u"https://example.com/a"_s;
    e.props = code;
    return e;
  }

  // Empty lines are dropped, so a run without findings gives an empty list.
  static QStringList lines(const CliRun& run) { return run.out.split(u'\n', Qt::SkipEmptyParts); }

  // Both the data folder set in SetUp and the folder for written templates.
  QTemporaryDir home;
  int written = 0;
};

TEST_F(PreflightCliTest, PrinterRecordsGiveTheChecksInOrderInEitherLanguage) {
  document::LabelTemplate tpl = plainLabel();
  tpl.elements = {qr(8)};
  const QString file = writeTemplate(tpl);
  // A record without a resolution of its own use; each run passes resolution and custom paper
  // support through --caps.
  const QString office =
      uR"({"name":"Office","driver":"Generic Laser","status_text":"就绪","dpi_x":600})"_s;

  // The module estimate uses the probed driver resolution: 150 dpi warns, 600 does not.
  CliRun run = runCli({u"preflight"_s, file, u"--printer-record"_s, office, u"--caps"_s,
                       uR"({"dpi_x":150,"custom_paper":true})"_s, u"--copies"_s, u"600"_s});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(lines(run),
            (QStringList{u"warn\t条码「二维码」在 150 dpi 下每个模块只有约 1.4 点，扫描可能困难；"
                         u"加宽条码或减少内容"_s,
                         u"info\t共 600 张，将分批发送到打印机，请勿中途关闭程序"_s}));
  // The same 8 mm code at 600 dpi and a single copy: nothing is reported and the output is empty.
  run = runCli({u"preflight"_s, file, u"--printer-record"_s, office, u"--caps"_s,
                uR"({"dpi_x":600,"custom_paper":true})"_s});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();

  // A virtual printer in ZPL blocks (exit 3), in English on request.
  run = runCli({u"preflight"_s, file, u"--printer-record"_s,
                uR"({"name":"PDF <b>x</b>","is_virtual":true,"dpi_x":300})"_s, u"--mode"_s,
                u"zpl"_s, u"--lang"_s, u"en"_s});
  // The record's name appears verbatim, markup included, inside the English message.
  EXPECT_EQ(run.exitCode, 3);
  ASSERT_FALSE(lines(run).isEmpty());
  EXPECT_EQ(lines(run).first(),
            u"error\t“PDF <b>x</b>” is a virtual printer and cannot take ZPL. Use the driver, or "
            u"pick a label printer."_s);

  // With no printer option preflight exits 2; a record that is JSON but not an object exits 1 and
  // names the option.
  run = runCli({u"preflight"_s, file});
  EXPECT_EQ(run.exitCode, 2);
  run = runCli({u"preflight"_s, file, u"--printer-record"_s, u"[1]"_s});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains(u"--printer-record"_s)) << run.err.toStdString();
}

TEST_F(PreflightCliTest, PrinterInfoClassifiesARecord) {
  // record and the optional profile are passed to printer-info as given; expected is the whole
  // reply minus its name field.
  struct Case {
    QString record;
    QString profile;
    host::Json expected;
  };
  // The first case has its driver at 304 dpi and gets a 300 dpi ZPL printer; the second, a virtual
  // colour printer without dpi_x, falls back to driver mode with 203 and 300; the third shows the
  // profile setting mode, dpi, compression and mono over a driver-only record.
  const Case cases[] = {
      {uR"({"name":"ZDesigner GK420t","driver":"ZDesigner GK420t","dpi_x":304})"_s,
       {},
       {{"classification", "zpl"},
        {"labelPrinter", true},
        {"group", "label"},
        {"recommendedMode", "zpl"},
        {"printerDpi", 300},
        {"driverDpi", 304.0},
        {"mono", true},
        {"z64", true}}},
      {uR"({"name":"Microsoft Print to PDF","is_virtual":true,"color":true})"_s,
       {},
       {{"classification", "driver"},
        {"labelPrinter", false},
        {"group", "virtual"},
        {"recommendedMode", "driver"},
        {"printerDpi", 203},
        {"driverDpi", 300.0},
        {"mono", false},
        {"z64", false}}},
      {uR"({"name":"Shop","driver":"Generic","paper_w_mm":100,"paper_h_mm":150})"_s,
       uR"({"mode":"tspl","dpi":600,"zplCompress":"on","mono":"off"})"_s,
       {{"classification", "driver"},
        {"labelPrinter", true},
        {"group", "label"},
        {"recommendedMode", "tspl"},
        {"printerDpi", 600},
        {"driverDpi", 300.0},
        {"mono", false},
        {"z64", true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record.toStdString());
    QStringList args{u"printer-info"_s, u"--printer-record"_s, c.record};
    // --profile is passed only when a case has one.
    if (!c.profile.isEmpty()) args << u"--profile"_s << c.profile;
    const CliRun run = runCli(args);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    host::Json got = host::Json::parse(run.out.toStdString(), nullptr, false);
    ASSERT_TRUE(got.is_object()) << run.out.toStdString();
    // Removing name lets the expected object leave it out and still compare equal as a whole.
    got.erase("name");
    EXPECT_EQ(got, c.expected) << got.dump();
  }
}

class PreflightCliCupsTest : public PreflightCliTest {
 protected:
  // The base SetUp runs first so the data home already points at the temporary folder when the
  // scheduler requirement is checked.
  void SetUp() override {
    PreflightCliTest::SetUp();
    KESTREL_REQUIRE_TEST_SERVICES();
  }
};

TEST_F(PreflightCliCupsTest, QueuesOfTheScheduler) {
  const QString file = writeTemplate(plainLabel());
  // The paused queue's name can be set from the environment; otherwise the default is used.
  const QString paused = qEnvironmentVariable("KESTREL_TEST_PAUSED_QUEUE", u"kestrel-paused"_s);

  CliRun run = runCli({u"preflight"_s, file, u"--printer"_s, paused, u"--mode"_s, u"driver"_s});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(lines(run).contains(u"warn\t打印机状态：已暂停"_s)) << run.out.toStdString();

  // The file queue counts as a virtual printer, so ZPL is blocked with exit 3.
  run = runCli({u"preflight"_s, file, u"--printer"_s, u"kestrel-file"_s, u"--mode"_s, u"zpl"_s});
  EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
  EXPECT_TRUE(lines(run).contains(
      u"error\t「kestrel-file」是虚拟打印机，不能接收 ZPL 指令，请改用驱动模式或换一台标签机"_s))
      << run.out.toStdString();

  // A driver that reports no maximum height: only the width is over.
  run = runCli({u"preflight"_s, file, u"--printer"_s, u"kestrel-raw"_s, u"--mode"_s, u"driver"_s,
                u"--caps"_s, uR"({"dpi_x":203,"max_w_mm":50,"max_h_mm":0,"custom_paper":true})"_s});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  // Only findings that mention the page are compared, so other findings about this queue do not
  // affect the check.
  QStringList pageLines;
  for (const QString& line : lines(run))
    if (line.contains(u"页面"_s)) pageLines << line;
  EXPECT_EQ(pageLines, QStringList{u"warn\t页面宽 60 mm 超过驱动允许的最大 50 mm，可能被裁切"_s})
      << run.out.toStdString();

  // printer-info on the same file queue agrees: virtual group, driver mode recommended.
  run = runCli({u"printer-info"_s, u"--printer"_s, u"kestrel-file"_s});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const host::Json info = host::Json::parse(run.out.toStdString(), nullptr, false);
  EXPECT_EQ(info["group"], "virtual");
  EXPECT_EQ(info["recommendedMode"], "driver");

  // An unknown queue makes the run itself fail with exit 1 rather than producing a finding.
  run = runCli({u"preflight"_s, file, u"--printer"_s, u"no-such-queue"_s});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains(u"找不到打印机「no-such-queue」"_s)) << run.err.toStdString();
}

}  // namespace
}  // namespace kestrel::test
