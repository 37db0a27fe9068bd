// Label lists: which rows a job prints, the system values every label carries, the counter
// numbers over copies, what a ZPL/TSPL job sends, and slices that agree with numbering the
// whole list at once.
#include "print/label_list.h"

#include "data/label_row.h"
#include "data/master_detail.h"
#include "print_job_fixture.h"

using namespace kestrel;
using namespace kestrel::print;
using namespace kestrel::print::testing;
using namespace Qt::StringLiterals;

namespace {

QString field(const data::LabelRowRecord& record, const QString& name) {
  return record.value(name);
}

// "row/copy/index/total/copies" of every label, for compact comparisons.
QStringList positions(const QList<data::LabelRowRecord>& labels) {
  QStringList out;
  for (const auto& r : labels) {
    out << field(r, data::kRowField) + u'/' + field(r, data::kCopyField) + u'/' +
               field(r, data::kIndexField) + u'/' + field(r, data::kTotalField) + u'/' +
               field(r, data::kCopiesField);
  }
  return out;
}

}  // namespace

TEST(LabelList, RowRangesFollowTheRangeRules) {
  struct Case {
    int rows;
    bool all;
    int from, to;
    QStringList names;  // 品名 of the selected rows
    int offset;
  };
  const Case cases[] = {
      {7, true, 3, 4, {u"品1"_s, u"品2"_s, u"品3"_s, u"品4"_s, u"品5"_s, u"品6"_s, u"品7"_s}, 0},
      {7, false, 3, 4, {u"品3"_s, u"品4"_s}, 2},
      {7, false, 3, 2, {u"品3"_s}, 2},                       // to before from: the from row alone
      {7, false, 5, 10, {u"品5"_s, u"品6"_s, u"品7"_s}, 4},  // past the end: up to the last row
      {7, false, 0, 2, {u"品1"_s, u"品2"_s}, 0},             // from below 1 counts as 1
      {7, false, 9, 12, {u"品7"_s}, 6},                      // starting past the end: the last row
  };
  for (const Case& c : cases) {
    const LabelList list(jobTemplate(false), products(c.rows), {1, c.all, c.from, c.to, {}});
    QStringList names;
    for (const auto& r : list.labels(0, list.labelCount())) names << field(r, u"品名"_s);
    EXPECT_EQ(names, c.names) << c.from << "-" << c.to;
    EXPECT_EQ(list.rowOffset(), c.offset) << c.from << "-" << c.to;
    EXPECT_EQ(list.selectedRows(), c.names.size());
    EXPECT_EQ(list.dataRowCount(), c.rows);
  }
}

TEST(LabelList, SystemValuesOfARangeWithCopies) {
  const LabelList list(jobTemplate(false), products(7), {2, false, 5, 10, {}});
  EXPECT_EQ(list.labelCount(), 6);
  // Rows keep their place in the sheet; index and total count the labels of this job.
  EXPECT_EQ(positions(list.labels(0, 6)),
            (QStringList{u"5/1/1/6/2"_s, u"5/2/2/6/2"_s, u"6/1/3/6/2"_s, u"6/2/4/6/2"_s,
                         u"7/1/5/6/2"_s, u"7/2/6/6/2"_s}));
  EXPECT_EQ(positions(list.labels(3, 10)),
            (QStringList{u"6/2/4/6/2"_s, u"7/1/5/6/2"_s, u"7/2/6/6/2"_s}));
  EXPECT_TRUE(list.labels(6, 1).isEmpty());
}

TEST(LabelList, WithoutDataOneRowOfDefaults) {
  for (const auto& dataset : {std::optional<data::DataSource>(), std::optional(products(0))}) {
    const LabelList list(jobTemplate(false), dataset, {3, false, 4, 9, {}});
    EXPECT_FALSE(list.hasData());
    EXPECT_EQ(list.selectedRows(), 1);
    EXPECT_EQ(positions(list.labels(0, 3)),
              (QStringList{u"1/1/1/3/3"_s, u"1/2/2/3/3"_s, u"1/3/3/3/3"_s}));
    EXPECT_FALSE(list.labels(0, 1)[0].contains(u"品名"_s));  // resolved from the defaults
  }
}

TEST(LabelList, CountersNumberEveryCopyAndSendEachLabelAlone) {
  document::Json states = {{"t:tpl-job-test:流水号", {{"next", 41}, {"updatedAt", "x"}}}};
  const LabelList list(jobTemplate(true), products(3), {2, true, 1, 1, {}}, states);
  ASSERT_TRUE(list.usesCounters());
  QStringList numbers;
  for (const auto& r : list.labels(0, 6)) numbers << field(r, u"__ctr_流水号"_s);
  EXPECT_EQ(numbers, (QStringList{u"41"_s, u"42"_s, u"43"_s, u"44"_s, u"45"_s, u"46"_s}));
  EXPECT_EQ(list.counterText(), u"（流水号 SN-00041～SN-00046）"_s);
  EXPECT_EQ(list.counterUpdates()["t:tpl-job-test:流水号"]["next"], 47);

  // Each copy carries its own number, so the printer copies nothing.
  ASSERT_EQ(list.sendUnitCount(), 6);
  const QList<SendUnit> units = list.sendUnits(0, 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(units[i].copies, 1);
    EXPECT_EQ(units[i].record, list.labels(i, 1)[0]);
  }
}

TEST(LabelList, WithoutCountersOneProgramPerRowCopiedByThePrinter) {
  const LabelList list(jobTemplate(false), products(7), {2, false, 5, 7, {}});
  ASSERT_EQ(list.sendUnitCount(), 3);
  const QList<SendUnit> units = list.sendUnits(0, 3);
  QStringList rows;
  for (const SendUnit& unit : units) {
    EXPECT_EQ(unit.copies, 2);
    rows << positions({unit.record});
  }
  // Index and total count rows; copy is 1 and copies the printer's count.
  EXPECT_EQ(rows, (QStringList{u"5/1/1/3/2"_s, u"6/1/2/3/2"_s, u"7/1/3/3/2"_s}));
  EXPECT_EQ(list.counterText(), QString());
  EXPECT_TRUE(list.counterUpdates().empty());
}

TEST(LabelList, SlicesAgreeWithNumberingTheWholeList) {
  // A reset key makes the numbers depend on every label before; slices must still agree.
  document::LabelTemplate tpl = jobTemplate(true);
  tpl.counters[0].resetBy = QStringLiteral("批号");
  tpl.counters[0].step = -3;
  data::DataSource source = products(700);
  source.columns << QStringLiteral("批号");
  for (int i = 0; i < source.rows.size(); ++i)
    source.rows[i].set(QStringLiteral("批号"), QString::number(i / 97));
  const document::Json states = {
      {"t:tpl-job-test:流水号", {{"next", 5}, {"lastKey", "0"}, {"updatedAt", "x"}}}};
  const LabelList list(tpl, source, {2, false, 3, 650, {}}, states);
  const auto whole = data::assignCounters(
      tpl, data::jobRowRecords(data::mergedRows(source).mid(2, 648), 2, 2), states);
  ASSERT_EQ(list.labelCount(), whole.rows.size());
  for (const auto& [first, count] : {std::pair{0, 1}, {250, 20}, {255, 3}, {511, 600}, {1295, 9}}) {
    const auto slice = list.labels(first, count);
    ASSERT_EQ(slice.size(), std::min<qsizetype>(count, whole.rows.size() - first));
    for (int i = 0; i < slice.size(); ++i) EXPECT_EQ(slice[i], whole.rows[first + i]) << first + i;
  }
  EXPECT_EQ(list.counterUpdates()["t:tpl-job-test:流水号"]["next"],
            whole.updates["t:tpl-job-test:流水号"]["next"]);
  EXPECT_EQ(list.counterUpdates()["t:tpl-job-test:流水号"]["lastKey"],
            whole.updates["t:tpl-job-test:流水号"]["lastKey"]);
  ASSERT_EQ(list.counterRanges().size(), 1);
  EXPECT_EQ(list.counterRanges()[0].from, whole.ranges[0].from);
  EXPECT_EQ(list.counterRanges()[0].to, whole.ranges[0].to);
  EXPECT_EQ(list.counterRanges()[0].count, 1296);
  EXPECT_EQ(list.counterText(), u"（"_s + data::counterRangeSummary(whole.ranges) + u"）"_s);
}
