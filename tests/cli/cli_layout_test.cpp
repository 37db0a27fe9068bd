// kestrel-cli layout, end to end: the page a sheet computes to, where a job's labels land,
// and the batches driver printing sends.
#include "cli_runner.h"

#include <QFile>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using kestrel::test::runCli;
using Json = nlohmann::ordered_json;
using namespace Qt::StringLiterals;

namespace {

// Writes the bytes to `name` inside `dir` and returns the full path, which the tests pass straight
// to the CLI as the template argument.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(bytes);
  return path;
}

// Avery L7163 stock: 2 × 7 labels of 99.1 × 38.1 mm on A4.
const QByteArray kAveryTemplate = R"({"name": "地址", "elements": [],
  "label": {"widthMm": 99.1, "heightMm": 38.1},
  "sheet": {"mode": "sheet", "cols": 2, "rows": 7, "marginTopMm": 15.1, "marginRightMm": 4.65,
            "marginBottomMm": 15.2, "marginLeftMm": 4.65, "gapXMm": 2.5, "gapYMm": 0,
            "sheetWidthMm": 210, "sheetHeightMm": 297, "fit": "fixed", "center": false}})";

// Runs `layout` with args and parses standard output without throwing, so output that is not JSON
// gives a discarded value and the caller's is_object check fails cleanly.
Json runLayout(const QStringList& args) {
  const auto run = runCli(QStringList{u"layout"_s} + args);
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  return Json::parse(run.out.toStdString(), nullptr, false);
}

TEST(CliLayout, AveryStockComputesAnA4Page) {
  QTemporaryDir dir;
  const Json out = runLayout({writeFile(dir, u"avery.label.json"_s, kAveryTemplate)});
  ASSERT_TRUE(out.is_object());
  const Json& layout = out["layout"];
  EXPECT_EQ(layout["sheet"]["sheetWidthMm"], 210);
  EXPECT_EQ(layout["sheet"]["sheetHeightMm"], 297);
  EXPECT_EQ(layout["sheet"]["mode"], "sheet");
  EXPECT_EQ(layout["cols"], 2);
  EXPECT_EQ(layout["rows"], 7);
  // The origin is the left and top margins. usedW is 2 × 99.1 + one 2.5 gap = 200.7, and usedH is
  // 7 × 38.1 with no gap = 266.7. So 4.65 + 200.7 + 4.65 and 15.1 + 266.7 + 15.2 add back up to
  // 210 × 297.
  EXPECT_EQ(layout["originX"], 4.65);
  EXPECT_EQ(layout["originY"], 15.1);
  EXPECT_EQ(layout["usedW"], 200.7);
  EXPECT_EQ(layout["usedH"], 266.7);
  EXPECT_EQ(layout["perPage"], 14);
  // A 210 × 297 mm sheet is named a4, and without --labels no labels array is written.
  EXPECT_EQ(out["paper"], "a4");
  EXPECT_FALSE(out.contains("labels"));
}

TEST(CliLayout, LabelsLandAfterTheStartCellAndBatchByFourPages) {
  QTemporaryDir dir;
  // 5 × 2 cells of 20 × 10 mm, no margins: 10 cells per page.
  const QString path = writeFile(dir, u"grid.label.json"_s, R"({"elements": [],
    "label": {"widthMm": 20, "heightMm": 10},
    "sheet": {"mode": "sheet", "cols": 5, "rows": 2, "gapXMm": 1, "gapYMm": 2}})");
  // --start counts cells from 1, so 4 puts the first label in slot 3 and leaves 7 free slots on
  // page 0.
  const Json out = runLayout({path, u"--labels"_s, u"100"_s, u"--start"_s, u"4"_s});
  ASSERT_TRUE(out.is_object());
  // The sheet is 5 × 20 + 4 × 1 = 104 mm by 2 × 10 + 1 × 2 = 22 mm, which matches no named paper,
  // hence custom.
  EXPECT_EQ(out["layout"]["sheet"]["sheetWidthMm"], 104);
  EXPECT_EQ(out["layout"]["sheet"]["sheetHeightMm"], 22);
  EXPECT_EQ(out["paper"], "custom");
  EXPECT_EQ(out["startCell"], 4);
  ASSERT_EQ(out["labels"].size(), 100u);
  struct Case {
    int label, page, slot, c, r;
    double x, y;
  };
  // Cells step 21 mm across and 12 mm down. Label 6 fills slot 9 (c 4, r 1, at 84, 12) and label 7
  // opens page 1. Label 99 is 92 labels past page 0, so it lands on page 10, slot 2, x 42.
  for (const Case& c : {Case{0, 0, 3, 3, 0, 63, 0}, Case{6, 0, 9, 4, 1, 84, 12},
                        Case{7, 1, 0, 0, 0, 0, 0}, Case{99, 10, 2, 2, 0, 42, 0}}) {
    const Json& l = out["labels"][c.label];
    EXPECT_EQ(l["label"], c.label);
    EXPECT_EQ(l["page"], c.page) << c.label;
    EXPECT_EQ(l["slot"], c.slot) << c.label;
    EXPECT_EQ(l["c"], c.c) << c.label;
    EXPECT_EQ(l["r"], c.r) << c.label;
    EXPECT_EQ(l["x"].get<double>(), c.x) << c.label;
    EXPECT_EQ(l["y"].get<double>(), c.y) << c.label;
  }
  // 7 labels on page 0 plus 93 at 10 per page need 10 more pages.
  EXPECT_EQ(out["pageCount"], 11);
  // Each batch spans up to four pages: 7 + 3 × 10 = 37 labels, then 40, then the last 23.
  // startSlot is 1-based.
  EXPECT_EQ(out["batches"], Json::parse(R"([{"start": 0, "end": 37, "startSlot": 4},
    {"start": 37, "end": 77, "startSlot": 1}, {"start": 77, "end": 100, "startSlot": 1}])"));

  // Start cells outside the page are clamped; no labels give no pages and no batches.
  EXPECT_EQ(runLayout({path, u"--labels"_s, u"1"_s, u"--start"_s, u"99"_s})["labels"][0]["slot"],
            9);
  // With 10 cells, a start of 99 lands in slot 9 and a start of 0 is raised to cell 1.
  EXPECT_EQ(runLayout({path, u"--labels"_s, u"1"_s, u"--start"_s, u"0"_s})["startCell"], 1);
  const Json none = runLayout({path, u"--labels"_s, u"0"_s});
  EXPECT_EQ(none["pageCount"], 0);
  EXPECT_TRUE(none["batches"].empty());
}

// Usage errors exit with 2 and file errors with 1, and standard output stays empty in every case.
TEST(CliLayout, BadArgumentsAndFilesAreReported) {
  QTemporaryDir dir;
  const QString path = writeFile(dir, u"t.label.json"_s, kAveryTemplate);
  struct Case {
    QStringList args;
    int exitCode;
    const char16_t* message;  // the first line of standard error
  };
  const Case cases[] = {
      {{}, 2, u"缺少模板文件"},
      {{path, u"--labels"_s, u"-1"_s}, 2, u"--labels 应为 0 到 1000000 的整数：-1"},
      {{path, u"--labels"_s, u"abc"_s}, 2, u"--labels 应为 0 到 1000000 的整数：abc"},
      {{path, u"--labels"_s}, 2, u"--labels 后面缺少参数"},
      {{path, u"--start"_s, u"3"_s}, 2, u"--start 需要与 --labels 一起使用"},
      {{path, u"--labels"_s, u"3"_s, u"--start"_s, u"x"_s}, 2, u"--start 应为数字：x"},
      {{path, u"--pages"_s}, 2, u"未知的选项：--pages"},
      {{dir.filePath(u"missing.json"_s)}, 1, nullptr},
      {{writeFile(dir, u"bad.json"_s, "[1]")}, 1, u"不是标签模板"},
  };
  for (const Case& c : cases) {
    const auto run = runCli(QStringList{u"layout"_s} + c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args.join(u' ').toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    // Only the text before the first newline is compared.
    const QString first = run.err.section(u'\n', 0, 0);
    if (c.message)
      EXPECT_EQ(first, QString::fromUtf16(c.message));
    else
      EXPECT_FALSE(first.isEmpty());
  }
}

}  // namespace
