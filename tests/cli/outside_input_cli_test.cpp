// Hostile input on the command line, on standard input and in files ends in a clear message and
// a failing exit code, with nothing written: each case is the reproducer of a fault once found.
#include "cli_runner.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using kestrel::test::runCli;
using namespace Qt::StringLiterals;

namespace {

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(bytes);
  return path;
}

const QByteArray kTemplate = R"({"id": "t", "name": "t", "label": {"widthMm": 50, "heightMm": 30},
  "elements": [{"id": "e", "type": "text", "name": "文本", "x": 1, "y": 1, "w": 30, "h": 8,
                "text": "{{品名}}"}]})";

TEST(CliOutsideInput, NumbersAndNestingBeyondTheLimitsAreMessages) {
  QTemporaryDir dir;
  const QString huge =
      writeFile(dir, u"huge.label.json"_s, R"({"label": {"widthMm": 1e400}, "elements": []})");
  const auto check = runCli({u"template"_s, u"check"_s, huge});
  EXPECT_EQ(check.exitCode, 1);
  EXPECT_EQ(check.err.trimmed(), u"number overflow parsing '1e400'"_s);

  const QString deep = writeFile(dir, u"deep.label.json"_s,
                                 R"({"label": {"x": )" + QByteArray(100000, '[') +
                                     QByteArray(100000, ']') + R"(}, "elements": []})");
  const auto nested = runCli({u"template"_s, u"check"_s, deep});
  EXPECT_EQ(nested.exitCode, 1);
  EXPECT_EQ(nested.err.trimmed(), u"嵌套超过 256 层"_s);

  const QString tpl = writeFile(dir, u"t.label.json"_s, kTemplate);
  const auto row = runCli({u"resolve"_s, tpl, u"--row"_s, uR"({"品名": 1e400})"_s});
  EXPECT_EQ(row.exitCode, 2);
  EXPECT_TRUE(row.err.startsWith(u"--row 需要一个 JSON 对象"_s)) << row.err.toStdString();
}

// Endless input without line breaks used to fill memory and end with exit 0 and no message.
TEST(CliOutsideInput, EndlessInputEndsWithAMessage) {
  QProcess host;
  host.setStandardInputFile(u"/dev/zero"_s);
  host.start(QString::fromUtf8(KESTREL_CLI), {u"host"_s});
  ASSERT_TRUE(host.waitForFinished(120000));
  EXPECT_EQ(host.exitCode(), 1);
  EXPECT_EQ(QString::fromUtf8(host.readAllStandardOutput()).trimmed(),
            u"ERROR 输入行超过 64 MB，会话结束"_s);

  const auto zero = runCli({u"template"_s, u"check"_s, u"/dev/zero"_s});
  EXPECT_EQ(zero.exitCode, 1);
  EXPECT_EQ(zero.err.trimmed(), u"读取失败: 文件超过 256 MB"_s);

  const auto deep = runCli(
      {u"host"_s}, "save_user_file " + QByteArray(50000, '[') + QByteArray(50000, ']') + "\n");
  EXPECT_EQ(deep.exitCode, 0);
  EXPECT_EQ(deep.out.trimmed(), u"ERROR invalid JSON arguments: expected one JSON object"_s);
}

TEST(CliOutsideInput, OutputsThatAreDevicesReportTheDevicesError) {
  QTemporaryDir dir;
  const QString tpl = writeFile(dir, u"t.label.json"_s, kTemplate);
  for (const QString& command : {u"zpl"_s, u"tspl"_s}) {
    const auto full = runCli({command, tpl, u"-o"_s, u"/dev/full"_s});
    EXPECT_EQ(full.exitCode, 1) << command.toStdString();
    EXPECT_TRUE(full.err.startsWith(u"保存失败: "_s)) << full.err.toStdString();
  }
  const auto png = runCli({u"render"_s, tpl, u"--dpi"_s, u"50"_s, u"-o"_s, u"/dev/full"_s});
  EXPECT_EQ(png.exitCode, 1);
  EXPECT_TRUE(png.err.startsWith(u"保存失败: "_s)) << png.err.toStdString();
  EXPECT_FALSE(QFileInfo(u"/dev/full"_s).isFile());
  // A PDF grows page by page beside its target and is renamed into place: a device is refused
  // before anything is written.
  const auto pdf = runCli({u"pdf"_s, tpl, u"-o"_s, u"/dev/full"_s});
  EXPECT_EQ(pdf.exitCode, 1);
  EXPECT_TRUE(pdf.err.contains(u"保存失败: 目标不是普通文件"_s)) << pdf.err.toStdString();
  EXPECT_FALSE(QFileInfo(u"/dev/full"_s).isFile());
}

// Widths of 0, negative or 1e308 overflowed into ^PW-2147483648, and a label too large for a
// bitmap gave a blank ^GFA,0,0,0, — both with exit 0.
TEST(CliOutsideInput, LabelSizesOutsideTheRangesAreRefused) {
  QTemporaryDir dir;
  struct Case {
    const char* width;
    const char* dpi;
    QString message;
  };
  const Case cases[] = {
      {"0", "203", u"标签尺寸 0 × 30 mm 超出范围（5–1000 mm）"_s},
      {"-20", "203", u"标签尺寸 -20 × 30 mm 超出范围（5–1000 mm）"_s},
      {"1e308", "203", u"标签尺寸 1e+308 × 30 mm 超出范围（5–1000 mm）"_s},
      {"1000", "1200",
       u"标签在 1200 dpi 下为 47244 × 1417 点，超出打印指令的上限（每边 32000 点，共 256 百万点）；"
       u"请降低分辨率或缩小标签"_s},
  };
  for (const Case& c : cases) {
    QByteArray text = kTemplate;
    text.replace("\"widthMm\": 50", "\"widthMm\": " + QByteArray(c.width));
    const QString tpl = writeFile(dir, u"size.label.json"_s, text);
    const QString out = dir.filePath(u"out.zpl"_s);
    const auto run = runCli({u"zpl"_s, tpl, u"--dpi"_s, QString::fromLatin1(c.dpi), u"-o"_s, out});
    EXPECT_EQ(run.exitCode, 1) << c.width;
    EXPECT_EQ(run.err.trimmed(), c.message);
    EXPECT_FALSE(QFileInfo::exists(out));
  }
}

}  // namespace
