// End to end: `kestrel-cli data` on spreadsheets saved by a real spreadsheet program, the
// automatic mapping of a template, and xlsx export read back by the importer.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct CliRun {
  int exitCode = -1;
  QByteArray out;
  QString err;
};

// Puts the data subcommand before args and returns the exit code, the raw stdout bytes and stderr;
// the exit code is read even if the 60 s wait timed out.
CliRun runCli(const QStringList& args) {
  QProcess process;
  process.start(QStringLiteral(KESTREL_CLI), QStringList{u"data"_s} + args);
  process.waitForFinished(60000);
  return {process.exitCode(), process.readAllStandardOutput(),
          QString::fromUtf8(process.readAllStandardError())};
}

// KESTREL_FIXTURES is a string macro joined with /data/ at compile time.
QString fixture(const QString& name) {
  return QStringLiteral(KESTREL_FIXTURES "/data/") + name;
}

// Parses stdout as a JSON object; output that is not an object gives an empty one, so the checks
// fail on its fields.
QJsonObject jsonOf(const CliRun& run) {
  return QJsonDocument::fromJson(run.out).object();
}

// Turns a JSON array into a string list; entries that are not strings become empty strings.
QStringList strings(const QJsonValue& array) {
  QStringList out;
  for (const QJsonValue& v : array.toArray()) out.append(v.toString());
  return out;
}

}  // namespace

// Each fixture must import with the exact column list, row count and source name. master tells
// whether the output has a master table, and gbk.csv is the only case without one.
TEST(CliData, ImportsSpreadsheetsAsDataSources) {
  struct Case {
    const char16_t* file;
    QStringList columns;
    int rows;
    bool master;
  };
  const Case cases[] = {
      {u"products.xlsx",
       {u"型号"_s, u"品名"_s, u"批号"_s, u"生产日期"_s, u"条码"_s, u"列6"_s, u"批号_2"_s, u"数量"_s,
        u"编码"_s},
       3,
       true},
      {u"products.xls",
       {u"型号"_s, u"品名"_s, u"批号"_s, u"生产日期"_s, u"条码"_s, u"列6"_s, u"批号_2"_s, u"数量"_s,
        u"编码"_s},
       3,
       true},
      {u"two_sheets.xlsx", {u"型号"_s, u"批号"_s, u"品名"_s, u"规格"_s}, 2, true},
      {u"gbk.csv", {u"品名"_s, u"规格"_s, u"条码"_s, u"备注"_s}, 3, false},
      {u"utf8_bom.csv", {u"型号"_s, u"品名"_s, u"批号"_s}, 2, true},
  };
  for (const auto& c : cases) {
    const QString file = QString::fromUtf16(c.file);
    SCOPED_TRACE(file.toStdString());
    const CliRun run = runCli({fixture(file)});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject source = jsonOf(run);
    EXPECT_EQ(strings(source[u"columns"_s]), c.columns);
    EXPECT_EQ(source[u"rows"_s].toArray().size(), c.rows);
    EXPECT_EQ(source[u"sourceName"_s].toString(), file);
    EXPECT_EQ(source.contains(u"master"_s), c.master);
  }
  // From products.xlsx, the barcode in the master rows comes out as a digit string and the date in
  // the data rows as yyyy-MM-dd text.
  const QJsonObject products = jsonOf(runCli({fixture(u"products.xlsx"_s)}));
  const QJsonObject firstModel = products[u"master"_s][u"rows"_s].toArray()[0].toObject();
  EXPECT_EQ(firstModel[u"条码"_s].toString(), u"6901234567892"_s);
  EXPECT_EQ(products[u"rows"_s].toArray()[0].toObject()[u"生产日期"_s].toString(), u"2024-03-05"_s);
}

// A file that is not a workbook exits 1, with the message on stderr and nothing on stdout; running
// with no arguments at all exits 2.
TEST(CliData, FailuresExitWithTheMessage) {
  QTemporaryDir dir;
  const QString bad = dir.filePath(u"bad.xlsx"_s);
  QFile file(bad);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a workbook");
  file.close();
  const CliRun run = runCli({bad});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err.trimmed(), u"无法读取 xlsx 文件：文件已损坏或不是 Excel 工作簿"_s);
  EXPECT_TRUE(run.out.isEmpty());
  EXPECT_EQ(runCli({}).exitCode, 2);
}

// The template uses the variables 名称, 批次 and 重量, and only 重量 has a default.
TEST(CliData, MatchExportAndHeader) {
  QTemporaryDir dir;
  const QString tpl = dir.filePath(u"t.label.json"_s);
  QFile file(tpl);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"({"id":"t1","name":"测试","label":{"widthMm":60,"heightMm":40},
    "elements":[{"id":"e1","type":"text","name":"文本","x":1,"y":1,"w":20,"h":5,
                 "text":"{{名称}} {{批次}} {{重量}}"}],
    "mapping":{},"variableDefaults":{"重量":"1kg"}})");
  file.close();

  const CliRun match = runCli({u"match"_s, tpl, fixture(u"utf8_bom.csv"_s)});
  ASSERT_EQ(match.exitCode, 0) << match.err.toStdString();
  const QJsonObject mapping = jsonOf(match);
  // match maps 名称 → 品名 and 批次 → 批号 from the CSV's columns; 重量 has no matching column and is left
  // out.
  EXPECT_EQ(mapping, (QJsonObject{{u"名称"_s, u"品名"_s}, {u"批次"_s, u"批号"_s}}));

  const QString exported = dir.filePath(u"out.xlsx"_s);
  // export turns the xls into an xlsx, and importing that file back must give the same master and
  // rows as the xls itself.
  const CliRun exportRun = runCli({u"export"_s, fixture(u"products.xls"_s), u"-o"_s, exported});
  ASSERT_EQ(exportRun.exitCode, 0) << exportRun.err.toStdString();
  const QJsonObject again = jsonOf(runCli({exported}));
  const QJsonObject original = jsonOf(runCli({fixture(u"products.xls"_s)}));
  EXPECT_EQ(again[u"master"_s], original[u"master"_s]);
  EXPECT_EQ(again[u"rows"_s], original[u"rows"_s]);

  const QString header = dir.filePath(u"header.xlsx"_s);
  // header writes a workbook whose columns are the template's variables in the order they appear
  // in the text, with the default 1kg in the first row.
  const CliRun headerRun = runCli({u"header"_s, tpl, u"-o"_s, header});
  ASSERT_EQ(headerRun.exitCode, 0) << headerRun.err.toStdString();
  const QJsonObject headerData = jsonOf(runCli({header}));
  EXPECT_EQ(strings(headerData[u"columns"_s]), (QStringList{u"名称"_s, u"批次"_s, u"重量"_s}));
  EXPECT_EQ(headerData[u"rows"_s].toArray()[0].toObject()[u"重量"_s].toString(), u"1kg"_s);
}
