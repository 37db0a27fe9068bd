// Resolving names for one label, substitution, display conditions and job records.
#include "data/counters.h"
#include "data/label_row.h"
#include "data/substitution.h"
#include "document/element_factory.h"
#include "document/template_codec.h"

#include <gtest/gtest.h>

using namespace kestrel::data;
using namespace kestrel::document;
using namespace Qt::StringLiterals;

namespace {

// The template shared by the resolution tests holds defaults for 品名 and 生产日期, maps the label name
// 规格 to the column 规格型号, and has four formulas. 到期 builds on a default, A and B refer to each
// other, and 坏 has the unparsable expression "1 +".
LabelTemplate productTemplate() {
  LabelTemplate t = newTemplate();
  t.variableDefaults = {{u"品名"_s, u"默认品名"_s}, {u"生产日期"_s, u"2026-10-21"_s}};
  t.mapping.set(u"规格"_s, u"规格型号"_s);
  t.formulas = {Formula{u"到期"_s, u"生产日期 & \"!\""_s, {}, {}},
                Formula{u"A"_s, u"B + 1"_s, {}, {}}, Formula{u"B"_s, u"A + 1"_s, {}, {}},
                Formula{u"坏"_s, u"1 +"_s, {}, {}}};
  return t;
}

// Builds a record from name/value pairs, so a case can list only the cells it needs.
LabelRowRecord row(std::initializer_list<QPair<QString, QString>> cells) {
  return LabelRowRecord(cells);
}

}  // namespace

// The cases show the lookup order. A record cell beats a default even when the cell is empty. A
// mapped name reads its mapped column, not a column of the same name. An unknown name leaves the
// whole placeholder, rules included, untouched. A failing formula or calculated field renders as
// #错误 with the surrounding text kept. 序号 and 总数 read __index and __total, and a __total of 0 comes
// out as 1 here. __index itself is not reachable by name.
TEST(Resolution, SubstitutionFollowsTheResolutionOrder) {
  const LabelTemplate t = productTemplate();
  struct Case {
    const char16_t* content;
    std::optional<LabelRowRecord> record;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"{{品名}}", std::nullopt, u"默认品名"},
      {u"{{品名}}", row({{u"品名"_s, u"苹果"_s}}), u"苹果"},
      {u"[{{品名}}]", row({{u"品名"_s, u""_s}}), u"[]"},
      {u"{{缺失}}", row({{u"品名"_s, u"苹果"_s}}), u"{{缺失}}"},
      {u"{{ 缺失 | upper }}", std::nullopt, u"{{ 缺失 | upper }}"},
      {u"{{规格}}", row({{u"规格型号"_s, u"500g"_s}, {u"规格"_s, u"错列"_s}}), u"500g"},
      {u"{{=1/0}}!", std::nullopt, u"#错误!"},
      {u"{{到期}}", std::nullopt, u"2026-10-21!"},
      {u"{{A}}", std::nullopt, u"#错误"},
      {u"{{序号}}/{{总数}}", row({{u"__index"_s, u"3"_s}, {u"__total"_s, u"0"_s}}), u"3/1"},
      {u"{{__index}}", row({{u"__index"_s, u"3"_s}}), u"{{__index}}"},
      {u"{{=[品名] & \"|\" & 1}}", std::nullopt, u"默认品名|1"},
      {u"no placeholders {", std::nullopt, u"no placeholders {"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.content).toStdString());
    EXPECT_EQ(substitute(QString::fromUtf16(c.content), t, c.record),
              QString::fromUtf16(c.expected));
  }
}

// resolve returns an optional. For the A/B cycle and for 坏 it holds an error whose message names
// the field. calculatedFieldList reports all four formulas in template order, with each formula's
// text and refs. The error listed for 坏 is present but lacks the field-name prefix that resolve
// adds.
TEST(Resolution, CalculatedFieldErrorsNameTheField) {
  const LabelTemplate t = productTemplate();
  // With no record, every name here comes from defaults or formulas.
  ResolutionContext context(t, std::nullopt);
  const auto cycle = context.resolve(u"A"_s);
  ASSERT_TRUE(cycle && !cycle->ok());
  EXPECT_EQ(cycle->error().message(), u"计算字段「A」互相引用形成了循环"_s);
  const auto broken = context.resolve(u"坏"_s);
  ASSERT_TRUE(broken && !broken->ok());
  EXPECT_TRUE(broken->error().message().startsWith(u"计算字段「坏」："_s));

  const QList<CalculatedFieldView> list = calculatedFieldList(context);
  ASSERT_EQ(list.size(), 4);
  EXPECT_EQ(list[0].text, u"2026-10-21!"_s);
  EXPECT_EQ(list[0].refs, QStringList{u"生产日期"_s});
  EXPECT_FALSE(list[3].error.startsWith(u"计算字段「坏」"_s));
  EXPECT_FALSE(list[3].error.isEmpty());
}

// f0 to f499 each refer to the next formula, so resolving f0 needs a chain 500 deep. The context
// reports an error instead of recursing that far.
TEST(Resolution, DeeplyChainedFieldsFailInsteadOfOverflowing) {
  LabelTemplate t = newTemplate();
  for (int i = 0; i < 500; ++i)
    t.formulas.append(
        Formula{u"f"_s + QString::number(i), u"f"_s + QString::number(i + 1) + u" + 1"_s, {}, {}});
  // f500 ends the chain at 0, so f480 is twenty "+1" steps above it, which gives 20.
  t.formulas.append(Formula{u"f500"_s, u"0"_s, {}, {}});
  ResolutionContext context(t, std::nullopt);
  const auto value = context.resolve(u"f0"_s);
  ASSERT_TRUE(value.has_value());
  EXPECT_FALSE(value->ok());
  // A separate context starts f480 from nothing, which shows that a 20-step chain still resolves
  // while a 500-step chain does not.
  ResolutionContext near(t, std::nullopt);
  const auto shallow = near.resolve(u"f480"_s);
  ASSERT_TRUE(shallow && shallow->ok());
  EXPECT_EQ(shallow->value().toText(), u"20"_s);
}

// Conditions are read against a record with 数量 = 3. An empty condition shows the element, and a
// leading "=" is accepted. A condition that fails to parse or names an unknown variable still
// shows the element but reports the error.
TEST(Resolution, DisplayConditionsAndPlaceholderErrors) {
  LabelTemplate t = productTemplate();
  LabelElement e = makeElement(ElementType::Text);
  ResolutionContext context(t, row({{u"数量"_s, u"3"_s}}));
  struct Case {
    const char16_t* condition;
    bool shown;
    bool error;
  };
  for (const Case c : {Case{u"", true, false}, Case{u"数量 > 2", true, false},
                       Case{u"数量 > 5", false, false}, Case{u"=数量 = \"\"", false, false},
                       Case{u"1 +", true, true}, Case{u"未知变量", true, true}}) {
    e.showIf = QString::fromUtf16(c.condition);
    const DisplayCondition d = displayCondition(e, context);
    EXPECT_EQ(d.shown, c.shown) << e.showIf.toStdString();
    EXPECT_EQ(!d.error.isEmpty(), c.error) << e.showIf.toStdString();
  }
  // Only the 1/0 formula and the A cycle produce errors, in content order. A plain name and an
  // unknown name produce none.
  const QStringList errors = placeholderErrors(u"{{品名}} {{=1/0}} {{A}} {{缺失}}"_s, context);
  ASSERT_EQ(errors.size(), 2);
  EXPECT_EQ(errors[1], u"计算字段「A」互相引用形成了循环"_s);
}

// With 2 copies, each row's copies are adjacent. Index runs 1 to 6 and the total is 6. The copy
// number alternates 1, 2. The row number is the offset 10 plus the row's 1-based position, so the
// first row is 11.
TEST(LabelRows, JobRecordsRepeatCopiesOfEachRow) {
  const QList<DataRow> rows = {row({{u"批号"_s, u"A"_s}}), row({{u"批号"_s, u"B"_s}}),
                               row({{u"批号"_s, u"C"_s}})};
  const QList<LabelRowRecord> records = jobRowRecords(rows, 2, 10);
  ASSERT_EQ(records.size(), 6);
  const char* copies[] = {"1", "2", "1", "2", "1", "2"};
  const char* rowNumbers[] = {"11", "11", "12", "12", "13", "13"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(records[i].value(kIndexField), QString::number(i + 1));
    EXPECT_EQ(records[i].value(kTotalField), u"6"_s);
    EXPECT_EQ(records[i].value(kCopyField), QString::fromLatin1(copies[i]));
    EXPECT_EQ(records[i].value(kRowField), QString::fromLatin1(rowNumbers[i]));
    EXPECT_EQ(records[i].value(kCopiesField), u"2"_s);
  }
  // Without data, each copy is its own record and every one has row number 1.
  const QList<LabelRowRecord> noData = jobRowRecords(std::nullopt, 3);
  ASSERT_EQ(noData.size(), 3);
  EXPECT_EQ(noData[2].value(kIndexField), u"3"_s);
  EXPECT_EQ(noData[2].value(kRowField), u"1"_s);
}

// The master table is joined on 型号. The row's " X1 " matches the master's "X1" despite the spaces,
// and the master's 品名 replaces the row's 旧.
TEST(LabelRows, PreviewRowMergesTheMasterTable) {
  DataSource source;
  source.columns = {u"型号"_s, u"品名"_s, u"批号"_s};
  source.rows = {row({{u"型号"_s, u" X1 "_s}, {u"批号"_s, u"B1"_s}, {u"品名"_s, u"旧"_s}}),
                 row({{u"型号"_s, u""_s}, {u"批号"_s, u"B2"_s}})};
  source.master = MasterTable{
      u"型号"_s, {u"型号"_s, u"品名"_s}, {row({{u"型号"_s, u"X1"_s}, {u"品名"_s, u"螺丝"_s}})}};
  const auto first = previewRowRecord(source, 0);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->value(u"品名"_s), u"螺丝"_s);
  // The total counts the source's rows, 2 here, not the master's.
  EXPECT_EQ(first->value(kTotalField), u"2"_s);
  // Index 7 is past the two rows and comes back as the last row, which has row number 2.
  const auto second = previewRowRecord(source, 7);
  EXPECT_EQ(second->value(u"批号"_s), u"B2"_s);
  EXPECT_EQ(second->value(kRowField), u"2"_s);
  EXPECT_FALSE(previewRowRecord(std::nullopt, 0).has_value());
}

// assignCounters stores the raw number under __ctr_<name> ("3" for the third record). Substitution
// adds the prefix and pads to 5 digits. The updates are keyed "t:<template id>:<name>", and after
// three numbers from the default start their next is 4.
TEST(Counters, NumbersFormatsAndRanges) {
  LabelTemplate t = newTemplate();
  Counter serial;
  serial.name = u"序列号"_s;
  serial.digits = 5;
  serial.prefix = u"SN-"_s;
  t.counters = {serial};
  const CounterAssignment first = assignCounters(t, jobRowRecords(std::nullopt, 3), Json::object());
  EXPECT_EQ(first.rows[2].value(u"__ctr_序列号"_s), u"3"_s);
  EXPECT_EQ(substitute(u"{{序列号}}"_s, t, first.rows[0]), u"SN-00001"_s);
  // The summary names the counter with its first and last formatted numbers.
  EXPECT_EQ(counterRangeSummary(first.ranges), u"序列号 SN-00001～SN-00003"_s);
  const std::string key = "t:" + toStd(t.id) + ":序列号";
  EXPECT_EQ(first.updates[key]["next"], 4);

  // Without an assigned number the canvas estimates from the stored position and the index.
  ResolutionContext estimate(t, row({{kIndexField, u"3"_s}}), {first.updates, true, {}});
  // SN-00006 matches the stored next of 4 advanced by index 3 minus one.
  EXPECT_EQ(estimate.resolve(u"序列号"_s)->value().toText(), u"SN-00006"_s);

  Counter c;
  c.name = u"n"_s;
  c.prefix = u"A"_s;
  c.digits = 3;
  // The sign of a negative number goes after the prefix, and the digits pad its magnitude: -7 with
  // prefix A and 3 digits gives A-007.
  EXPECT_EQ(formatCounterNumber(c, -7), u"A-007"_s);
  // With digits 0 there is no padding, and with an empty prefix the bare number remains.
  c.digits = 0;
  c.prefix.clear();
  EXPECT_EQ(formatCounterNumber(c, 7), u"7"_s);
}

// 箱号 restarts at 1 whenever 批号 changes, so A, A, B gives 1, 2, 1. The updates keep lastKey B and
// next 2. 倒数 starts at 10 with step -1 and gives 10, 9, 8. Its range is stored low to high, from 8
// to 10.
TEST(Counters, ResetKeysAndNegativeSteps) {
  LabelTemplate t = newTemplate();
  Counter box;
  box.name = u"箱号"_s;
  box.resetBy = u"批号"_s;
  Counter down;
  down.name = u"倒数"_s;
  down.start = 10;
  down.step = -1;
  t.counters = {box, down};
  const QList<DataRow> rows = {row({{u"批号"_s, u"A"_s}}), row({{u"批号"_s, u"A"_s}}),
                               row({{u"批号"_s, u"B"_s}})};
  const CounterAssignment job = assignCounters(t, jobRowRecords(rows, 1), Json::object());
  QStringList numbers;
  for (const auto& r : job.rows) numbers.append(r.value(u"__ctr_箱号"_s));
  EXPECT_EQ(numbers, (QStringList{u"1"_s, u"2"_s, u"1"_s}));
  const std::string boxKey = "t:" + toStd(t.id) + ":箱号";
  EXPECT_EQ(job.updates[boxKey]["lastKey"], "B");
  EXPECT_EQ(job.updates[boxKey]["next"], 2);
  EXPECT_EQ(job.ranges[1].from, 8);
  EXPECT_EQ(job.ranges[1].to, 10);

  // A later job fed the stored updates continues at 2 while 批号 is still B, and restarts at 1 for a
  // new key C.
  const CounterAssignment same =
      assignCounters(t, jobRowRecords(QList<DataRow>{rows[2]}, 1), job.updates);
  EXPECT_EQ(same.rows[0].value(u"__ctr_箱号"_s), u"2"_s);
  const CounterAssignment other =
      assignCounters(t, jobRowRecords(QList<DataRow>{row({{u"批号"_s, u"C"_s}})}, 1), job.updates);
  EXPECT_EQ(other.rows[0].value(u"__ctr_箱号"_s), u"1"_s);
}
