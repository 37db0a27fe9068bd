// kestrel-cli template, host save_user_file, formula and resolve, end to end.
#include "cli_runner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using kestrel::test::runCli;
using Json = nlohmann::ordered_json;
using namespace Qt::StringLiterals;

namespace {

// Writes the bytes under `name` in `dir` and returns the full path. A case reusing a name
// truncates and replaces the earlier content.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(bytes);
  return path;
}

}  // namespace

// Every case exits 1 with empty standard output. Malformed JSON only needs some message; a JSON
// array and an incomplete object each get their own fixed message.
TEST(CliTemplate, CheckReportsWhyAFileIsNotATemplate) {
  QTemporaryDir dir;
  struct Case {
    const char* content;
    const char16_t* message;
  };
  const Case cases[] = {{"{ not json", nullptr},
                        {"[1,2]", u"不是标签模板"},
                        {R"({"label": {"widthMm": 40}})", u"不是有效的标签模板文件"}};
  for (const auto& c : cases) {
    const auto run = runCli({u"template"_s, u"check"_s, writeFile(dir, u"t.json"_s, c.content)});
    EXPECT_EQ(run.exitCode, 1) << c.content;
    EXPECT_TRUE(run.out.isEmpty());
    if (c.message)
      EXPECT_EQ(run.err.trimmed(), QString::fromUtf16(c.message));
    else
      EXPECT_FALSE(run.err.trimmed().isEmpty());
  }
}

// check prints the normalised template and keeps unknown keys (custom, trailer, an element's
// extra) in their original order. The ordered_json type lets the test see that custom stays first.
TEST(CliTemplate, CheckNormalisesAndKeepsUnknownKeys) {
  QTemporaryDir dir;
  const QByteArray text = R"({"custom": {"a": 1}, "label": {"widthMm": 50, "heightMm": 30},
    "sheet": {"fit": "auto", "cols": 1, "rows": 1, "sheetWidthMm": 210, "sheetHeightMm": 297,
              "marginTopMm": 10, "marginRightMm": 10, "marginBottomMm": 10, "marginLeftMm": 10},
    "elements": [
      {"id": "bar", "type": "barcode", "kind": "code128", "value": "{{二维码}}", "extra": "k"},
      {"id": "qr", "type": "barcode", "kind": "qrcode", "value": "{{二维码}}"}],
    "variableDefaults": {"二维码": "https://x"}, "trailer": true})";
  const auto run = runCli({u"template"_s, u"check"_s, writeFile(dir, u"t.label.json"_s, text)});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const Json out = Json::parse(run.out.toStdString());
  EXPECT_EQ(out.begin().key(), "custom");
  EXPECT_EQ(out["custom"]["a"], 1);
  EXPECT_EQ(out["trailer"], true);
  // The code128 element's placeholder is renamed to 条码 and its default follows to that key. The
  // qrcode element keeps 二维码.
  EXPECT_EQ(out["elements"][0]["value"], "{{条码}}");
  EXPECT_EQ(out["elements"][0]["extra"], "k");
  EXPECT_EQ(out["elements"][1]["value"], "{{二维码}}");
  EXPECT_EQ(out["variableDefaults"]["条码"], "https://x");
  // Given fit auto with margins of 10, the result comes back as fit fixed with marginLeftMm 0.
  EXPECT_EQ(out["sheet"]["marginLeftMm"], 0);
  EXPECT_EQ(out["sheet"]["fit"], "fixed");
}

// A template made by `new` passes check and gets the default name 未命名标签. A width of 2 mm is
// refused as a usage error, exit 2.
TEST(CliTemplate, NewWritesACheckableTemplate) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"new.label.json"_s);
  const auto made = runCli(
      {u"template"_s, u"new"_s, u"--width"_s, u"100"_s, u"--height"_s, u"50"_s, u"-o"_s, path});
  ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
  const auto checked = runCli({u"template"_s, u"check"_s, path});
  ASSERT_EQ(checked.exitCode, 0);
  const Json out = Json::parse(checked.out.toStdString());
  EXPECT_EQ(out["label"]["widthMm"], 100);
  EXPECT_EQ(out["name"], "未命名标签");
  EXPECT_EQ(runCli({u"template"_s, u"new"_s, u"--width"_s, u"2"_s, u"-o"_s, path}).exitCode, 2);
}

// There are six built-in examples, one per line, each with four tab-separated fields: id, name,
// category and size. Product comes first and shipping last.
TEST(CliTemplate, ExamplesListsTheBuiltinLabels) {
  const auto run = runCli({u"template"_s, u"examples"_s});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QStringList lines = run.out.trimmed().split(u'\n');
  ASSERT_EQ(lines.size(), 6);
  EXPECT_EQ(lines.first(), u"builtin-product\t产品标签 60×40\t通用\t60×40"_s);
  EXPECT_EQ(lines.last(), u"builtin-shipping\t物流外箱标签 100×100\t行业\t100×100"_s);
  for (const QString& line : lines) EXPECT_EQ(line.split(u'\t').size(), 4) << line.toStdString();
}

TEST(CliTemplate, NewWritesABuiltinExampleOrRefusesAnUnknownOne) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"ship.label.json"_s);
  const auto made =
      runCli({u"template"_s, u"new"_s, u"--sample"_s, u"builtin-shipping"_s, u"-o"_s, path});
  ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
  const auto checked = runCli({u"template"_s, u"check"_s, path});
  ASSERT_EQ(checked.exitCode, 0) << checked.err.toStdString();
  const Json out = Json::parse(checked.out.toStdString());
  EXPECT_EQ(out["name"], "物流外箱标签");
  EXPECT_EQ(out["label"]["widthMm"], 100);
  // The shipping sample carries 15 elements, a two-line text built from placeholders, and defaults
  // for its variables.
  EXPECT_EQ(out["elements"].size(), 15u);
  EXPECT_EQ(out["elements"][1]["text"], "{{收件人}}  {{收件电话}}\n{{收件地址}}");
  EXPECT_EQ(out["variableDefaults"]["运单号"], "SF1234567890123");

  // Without an id, --sample still gives the product label.
  const QString product = dir.filePath(u"product.label.json"_s);
  ASSERT_EQ(runCli({u"template"_s, u"new"_s, u"--sample"_s, u"-o"_s, product}).exitCode, 0);
  const auto productOut = runCli({u"template"_s, u"check"_s, product});
  EXPECT_EQ(Json::parse(productOut.out.toStdString())["name"], "示例 · 产品标签");

  const QString refused = dir.filePath(u"nope.label.json"_s);
  const auto unknown =
      runCli({u"template"_s, u"new"_s, u"--sample"_s, u"builtin-nope"_s, u"-o"_s, refused});
  // An unknown id exits 1, names that id, lists known ids such as builtin-price, and writes no
  // file.
  EXPECT_EQ(unknown.exitCode, 1);
  EXPECT_TRUE(unknown.err.contains(u"builtin-nope"_s));
  EXPECT_TRUE(unknown.err.contains(u"builtin-price"_s));
  EXPECT_FALSE(QFile::exists(refused));
}

// save_user_file takes one JSON argument. It creates the missing a/b folders, writes the
// base64-decoded bytes 00 01 and prints null.
TEST(CliHost, SaveUserFileWritesOrRefuses) {
  QTemporaryDir dir;
  const QString nested = dir.filePath(u"a/b/c.bin"_s);
  const Json args = {{"path", nested.toStdString()}, {"dataBase64", "AAE="}};
  const auto ok = runCli({u"host"_s, u"save_user_file"_s, QString::fromStdString(args.dump())});
  EXPECT_EQ(ok.exitCode, 0);
  EXPECT_EQ(ok.out.trimmed(), u"null"_s);
  QFile written(nested);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), QByteArray("\x00\x01", 2));

  const QString refused = dir.filePath(u"x/y.bin"_s);
  // "AAE" lacks its padding, so decoding fails with exit 1 and the target file is never created.
  const Json bad = {{"path", refused.toStdString()}, {"dataBase64", "AAE"}};
  const auto decode = runCli({u"host"_s, u"save_user_file"_s, QString::fromStdString(bad.dump())});
  EXPECT_EQ(decode.exitCode, 1);
  EXPECT_TRUE(decode.err.startsWith(u"文件数据解码失败: "_s));
  EXPECT_FALSE(QFile::exists(refused));

  // A non-string path is refused with a message naming both the field and the command.
  const auto typed = runCli({u"host"_s, u"save_user_file"_s, uR"({"path":5,"dataBase64":""})"_s});
  EXPECT_EQ(typed.exitCode, 1);
  EXPECT_TRUE(typed.err.contains(u"path"_s) && typed.err.contains(u"save_user_file"_s));
}

// 到期 reads 批号, which the row below does not supply, so it falls back to the default B7.
TEST(CliFormula, EvaluatesAgainstATemplateAndRow) {
  QTemporaryDir dir;
  const QString path = writeFile(dir, u"f.label.json"_s, R"({"label": {}, "elements": [
      {"id": "t", "type": "text", "name": "标题", "text": "{{品名}} {{到期}}", "showIf": "数量 > 1"}],
      "formulas": [{"name": "到期", "expr": "批号 & \"-X\""}],
      "variableDefaults": {"批号": "B7"}})");
  // 到期 gives B7-X, and the bracketed [批 号] (a name with a space) reads the row's "!". Together
  // they give B7-X!.
  const auto value = runCli({u"formula"_s, u"到期 & [批 号]"_s, u"--template"_s, path, u"--row"_s,
                             uR"({"批 号": "!"})"_s});
  EXPECT_EQ(value.exitCode, 0) << value.err.toStdString();
  EXPECT_EQ(value.out.trimmed(), u"B7-X!"_s);
  const auto error = runCli({u"formula"_s, u"1 +"_s});
  EXPECT_EQ(error.exitCode, 1);
  EXPECT_FALSE(error.err.trimmed().isEmpty());

  // The text resolves to 梨 B7-X. With 数量 at 1, showIf 数量 > 1 is false, so shown is false.
  const auto resolved = runCli({u"resolve"_s, path, u"--row"_s, uR"({"品名": "梨", "数量": 1})"_s});
  ASSERT_EQ(resolved.exitCode, 0) << resolved.err.toStdString();
  const Json out = Json::parse(resolved.out.toStdString());
  EXPECT_EQ(out[0]["content"], "梨 B7-X");
  EXPECT_EQ(out[0]["shown"], false);
}
