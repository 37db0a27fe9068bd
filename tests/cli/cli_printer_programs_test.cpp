// kestrel-cli zpl / tspl / render / calibration end to end: the printer graphic is the 1-bit
// rendering, dot for dot, one program per data row.
#include "cli_runner.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using kestrel::test::runCli;
using namespace Qt::StringLiterals;

namespace {

// Reads the whole file, both for template text and for the programs the CLI writes.
QByteArray readAll(const QString& path) {
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

// Creates the built-in sample template, then appends a data section of three one-column rows so
// that the print commands emit one program per row.
QString sampleWithRows(const QTemporaryDir& dir) {
  const QString path = dir.filePath(u"sample.label.json"_s);
  EXPECT_EQ(runCli({u"template"_s, u"new"_s, u"--sample"_s, u"-o"_s, path}).exitCode, 0);
  QByteArray text = readAll(path);
  // The sample must end in "}" or "}\n", so one or two bytes go. The appended text closes both the
  // data object and the template with "}}".
  text.chop(text.endsWith('\n') ? 2 : 1);  // drop the closing brace
  text +=
      R"(, "data": {"columns": ["品名"], "rows": [{"品名": "甲"}, {"品名": "乙"}, {"品名": "丙"}],
             "sourceName": "rows.csv"}})";
  QFile out(path);
  out.open(QIODevice::WriteOnly | QIODevice::Truncate);
  out.write(text);
  return path;
}

}  // namespace

TEST(CliPrinterPrograms, ZplGraphicMatchesTheMonoRendering) {
  QTemporaryDir dir;
  const QString tpl = sampleWithRows(dir);
  const QString png = dir.filePath(u"row2.png"_s);
  ASSERT_EQ(runCli({u"render"_s, tpl, u"--row"_s, u"2"_s, u"--dpi"_s, u"203"_s, u"--mono"_s,
                    u"-o"_s, png})
                .exitCode,
            0);
  const QString zpl = dir.filePath(u"rows.zpl"_s);
  const auto run =
      runCli({u"zpl"_s, tpl, u"--rows"_s, u"2-3"_s, u"--dpi"_s, u"203"_s, u"-o"_s, zpl});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QString text = QString::fromUtf8(readAll(zpl));
  EXPECT_EQ(text.count(u"^XA"_s), 2);
  // The header gives 19200 bytes in rows of 60, i.e. 480 × 320 dots, the size of 60 × 40 mm at 203
  // dpi. Skipping its 20 characters reaches the first program's data, which is row 2. 38400 hex
  // digits decode back to 19200 bytes.
  const qsizetype start = text.indexOf(u"^GFA,19200,19200,60,"_s) + 20;
  const QByteArray bits = QByteArray::fromHex(text.mid(start, 38400).toLatin1());
  const QImage mono = QImage(png).convertToFormat(QImage::Format_Mono);
  ASSERT_EQ(mono.size(), QSize(480, 320));
  int differences = 0;
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 480; ++x) {
      // Dot x of row y sits in byte y × 60 + x / 8, most significant bit first, and a set bit is
      // black. A PNG pixel counts as black below gray 128.
      const bool black = (static_cast<quint8>(bits[y * 60 + x / 8]) >> (7 - x % 8)) & 1;
      differences += black != (qGray(mono.pixel(x, y)) < 128);
    }
  EXPECT_EQ(differences, 0);
}

TEST(CliPrinterPrograms, TsplAndCalibrationAndBadInput) {
  QTemporaryDir dir;
  const QString tpl = sampleWithRows(dir);
  const QString tspl = dir.filePath(u"all.tspl"_s);
  ASSERT_EQ(runCli({u"tspl"_s, tpl, u"--copies"_s, u"2"_s, u"-o"_s, tspl}).exitCode, 0);
  const QByteArray bytes = readAll(tspl);
  // With --copies 2, each of the three rows ends in one PRINT 2,1.
  EXPECT_EQ(bytes.count("PRINT 2,1\r\n"), 3);
  EXPECT_TRUE(bytes.startsWith("SIZE 60 mm,40 mm\r\n"));

  const QString cal = dir.filePath(u"cal.zpl"_s);
  ASSERT_EQ(runCli({u"calibration"_s, u"--width"_s, u"60"_s, u"--height"_s, u"40"_s, u"--dpi"_s,
                    u"203"_s, u"--mode"_s, u"zpl"_s, u"-o"_s, cal})
                .exitCode,
            0);
  // ^PW480 and ^LL320 are the 480 × 320 dots of 60 × 40 mm at 203 dpi.
  EXPECT_TRUE(readAll(cal).startsWith("^XA\n^CI28\n^PW480\n^LL320"));

  const QString never = dir.filePath(u"never.zpl"_s);
  // Rows 3-9 run past the three data rows, giving exit 1 and no file. An unparsable --dpi is a
  // usage error, exit 2.
  const auto badRows = runCli({u"zpl"_s, tpl, u"--rows"_s, u"3-9"_s, u"-o"_s, never});
  EXPECT_EQ(badRows.exitCode, 1);
  EXPECT_FALSE(QFile::exists(never));
  EXPECT_EQ(runCli({u"zpl"_s, tpl, u"--dpi"_s, u"abc"_s, u"-o"_s, never}).exitCode, 2);
}

// Programs stream into a hidden file beside the output, renamed over it at the end: a finished
// run replaces the old file whole and leaves nothing else in the folder; a run that cannot
// write there fails with the reason and leaves the old file as it was.
TEST(CliPrinterPrograms, OutputIsReplacedWholeAndNothingIsLeftBehind) {
  QTemporaryDir dir;
  const QString tpl = sampleWithRows(dir);
  const QString zpl = dir.filePath(u"rows.zpl"_s);
  {
    // The braces close the QFile so the old content is on disk before the CLI runs.
    QFile old(zpl);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old content");
  }
  const auto run = runCli({u"zpl"_s, tpl, u"--z64"_s, u"-o"_s, zpl});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QByteArray bytes = readAll(zpl);
  EXPECT_EQ(bytes.count("^XA"), 3);
  EXPECT_TRUE(bytes.startsWith("^XA\n^CI28\n"));
  EXPECT_TRUE(bytes.endsWith("^XZ\n"));
  // QDir::Hidden would expose a leftover hidden temporary file. Only the output and the template
  // may remain.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList({u"rows.zpl"_s, u"sample.label.json"_s}));

  const QString missing = dir.filePath(u"no-such-folder/rows.zpl"_s);
  const auto failed = runCli({u"zpl"_s, tpl, u"-o"_s, missing});
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_TRUE(failed.err.startsWith(u"保存失败"_s)) << failed.err.toStdString();
  EXPECT_FALSE(QFile::exists(missing));
}
