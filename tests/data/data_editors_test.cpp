// The computations behind the calculated-field and counter editors: name conflicts, the
// examples and function search, the live preview, the counter preview and the position stored
// with a saved counter.
#include "data/counter_editing.h"
#include "data/formula_editor_support.h"
#include "data/formula_parser.h"
#include "data/name_conflicts.h"

#include "document/element_factory.h"

#include <gtest/gtest.h>

using namespace kestrel;
using namespace kestrel::data;
using namespace Qt::StringLiterals;
using document::Counter;
using document::Json;
using document::LabelTemplate;

namespace {

// Defaults are supplied so previews can be evaluated: 单价 2.5 × 数量 4 = 10, and 生产日期 feeds 到期日. The
// id T1 matches the "t:T1:…" keys of the counter states further down.
LabelTemplate labelWithNames() {
  LabelTemplate t = document::newTemplate(60, 40);
  t.id = u"T1"_s;
  auto e = document::makeElement(document::ElementType::Text);
  e.text()->text = u"{{品名}} {{到期日}} {{箱号}}"_s;
  t.elements = {e};
  t.formulas = {{u"到期日"_s, u"DATEADD(生产日期, 12, \"M\")"_s, {}, {}},
                {u"总价"_s, u"单价 * 数量"_s, {}, {}}};
  Counter c;
  c.name = u"箱号"_s;
  t.counters = {c};
  t.variableDefaults = {
      {u"生产日期"_s, u"2026-01-31"_s}, {u"单价"_s, u"2.5"_s}, {u"数量"_s, u"4"_s}};
  return t;
}

// Builds a counter with only name, start, step and shared set; every other field keeps its
// default.
Counter counterNamed(const QString& name, qint64 start = 1, qint64 step = 1, bool shared = false) {
  Counter c;
  c.name = name;
  c.start = start;
  c.step = step;
  c.shared = shared;
  return c;
}

}  // namespace

// previous is the name the field had before editing. A field keeping its own name is not a
// conflict, but renaming 到期日 to 总价 is. 生产日期 counts as a data variable even though only a formula
// uses it. System variables match in Chinese and in English, and an empty name reports None.
TEST(NameConflicts, CalculatedFieldNames) {
  const LabelTemplate tpl = labelWithNames();
  struct Case {
    QString name;
    QString previous;
    NameConflict expected;
  };
  const Case cases[] = {
      {u"总价"_s, {}, NameConflict::CalculatedField},
      {u"总价"_s, u"到期日"_s, NameConflict::CalculatedField},
      {u"到期日"_s, u"到期日"_s, NameConflict::None},  // keeping its own name
      {u"箱号"_s, {}, NameConflict::Counter},
      {u"今天"_s, {}, NameConflict::SystemVariable},
      {u"TODAY"_s, {}, NameConflict::SystemVariable},
      {u"品名"_s, {}, NameConflict::DataVariable},
      {u"生产日期"_s, {}, NameConflict::DataVariable},  // referenced by a field
      {u"净重"_s, {}, NameConflict::None},
      {QString(), {}, NameConflict::None},
  };
  for (const auto& c : cases)
    EXPECT_EQ(calculatedFieldNameConflict(tpl, c.name, c.previous), c.expected)
        << c.name.toStdString();
  // A data-variable clash is reported but does not stop saving, while a clash with a counter does.
  EXPECT_FALSE(blocksSaving(NameConflict::DataVariable));
  EXPECT_TRUE(blocksSaving(NameConflict::Counter));
}

TEST(NameConflicts, CounterNames) {
  const LabelTemplate tpl = labelWithNames();
  struct Case {
    QString name;
    QString previous;
    NameConflict expected;
  };
  // Unlike a calculated field, a counter may reuse 品名, and "copies" counts as a system variable
  // for counters.
  const Case cases[] = {
      {u"箱号"_s, {}, NameConflict::Counter},
      {u"箱号"_s, u"箱号"_s, NameConflict::None},
      {u"总价"_s, {}, NameConflict::CalculatedField},
      {u"copies"_s, {}, NameConflict::SystemVariable},
      {u"品名"_s, {}, NameConflict::None},  // a counter may take over a data variable's name
      {u"序列号"_s, {}, NameConflict::None},
  };
  for (const auto& c : cases)
    EXPECT_EQ(counterNameConflict(tpl, c.name, c.previous), c.expected) << c.name.toStdString();
}

TEST(FormulaEditorSupport, ExamplesParseAndSuggestNames) {
  // The example count is pinned at 14, and every example expression must parse without error.
  ASSERT_EQ(formulaExamples().size(), 14);
  for (const auto& example : formulaExamples())
    EXPECT_TRUE(parseFormula(example.expression).ok()) << example.title.toStdString();
  struct Case {
    QString title;
    QString name;
  };
  // The field name is the text before " = ", or the whole title when there is no " = ". A trailing
  // parenthesised note is dropped, whether in full-width or ASCII brackets. Titles such as
  // "GTIN-14 箱码" stay whole.
  const Case cases[] = {
      {u"到期日 = 生产日期 + 保质期"_s, u"到期日"_s},
      {u"总价 = 单价 × 数量，保留两位"_s, u"总价"_s},
      {u"到期日按天数列计算"_s, u"到期日按天数列计算"_s},
      {u"GTIN-14 箱码"_s, u"GTIN-14 箱码"_s},
      {u"单价（含税）"_s, u"单价"_s},
      {u"price (net) = a"_s, u"price"_s},
  };
  for (const auto& c : cases) EXPECT_EQ(exampleFieldName(c.title), c.name);
}

TEST(FormulaEditorSupport, SearchesNamesAliasesSignaturesAndDescriptions) {
  // An empty query returns every standard function.
  const auto all = searchFormulaFunctions(QString());
  EXPECT_EQ(all.size(), standardFormulaFunctions().functions().size());
  auto names = [](const auto& list) {
    QStringList out;
    for (const auto& f : list) out.append(f->name);
    return out;
  };
  EXPECT_TRUE(names(searchFormulaFunctions(u"ifblank"_s)).contains(u"IFBLANK"_s));
  // An alias finds its function.
  const auto* withAlias = [] {
    for (const auto& f : standardFormulaFunctions().functions())
      if (!f->aliases.isEmpty()) return f.get();
    return static_cast<const FormulaFunction*>(nullptr);
  }();
  ASSERT_NE(withAlias, nullptr);
  EXPECT_TRUE(names(searchFormulaFunctions(withAlias->aliases.first().toLower()))
                  .contains(withAlias->name));
  // A word of a description.
  const auto* first = standardFormulaFunctions().functions().front().get();
  // The first two characters of a function's description are enough to find that function.
  EXPECT_TRUE(names(searchFormulaFunctions(first->description.left(2))).contains(first->name));
  EXPECT_TRUE(searchFormulaFunctions(u"没有这种函数xyz"_s).empty());

  int total = 0;
  for (const QString& group : formulaFunctionGroups()) {
    const auto inGroup = formulaFunctionsInGroup(group);
    EXPECT_FALSE(inGroup.empty()) << group.toStdString();
    total += static_cast<int>(inGroup.size());
  }
  // The group sizes must add up to the size of the full list.
  EXPECT_EQ(total, static_cast<int>(all.size()));
}

TEST(FormulaEditorSupport, FirstArgumentOfASignature) {
  struct Case {
    QString signature;
    QString selected;
    qsizetype start;
  };
  // The span selects the first argument, for example start 3 and length 2 in IF(条件, …). With empty
  // brackets, TODAY() gives an empty span at 6, between the brackets. A name without brackets, PI,
  // gives an empty span at the end of the string, 2.
  const Case cases[] = {
      {u"IF(条件, 成立时, [不成立时])"_s, u"条件"_s, 3},
      {u"ADDCHECK(数字)"_s, u"数字"_s, 9},
      {u"TODAY()"_s, QString(), 6},
      {u"PI"_s, QString(), 2},
  };
  for (const auto& c : cases) {
    const TextSpan span = signatureFirstArgument(c.signature);
    EXPECT_EQ(span.start, c.start) << c.signature.toStdString();
    EXPECT_EQ(c.signature.mid(span.start, span.length), c.selected) << c.signature.toStdString();
  }
}

TEST(FormulaEditorSupport, PreviewLeavesOutTheStoredVersionOfTheEditedField) {
  const LabelTemplate tpl = labelWithNames();
  // An expression of only spaces gives no preview at all (an empty optional), rather than an
  // error.
  EXPECT_FALSE(previewCalculatedField(tpl, {}, u"  "_s, std::nullopt, Json::object()));
  // A leading "=" is accepted. The defaults give 2.5 × 4 = 10.
  const auto total = previewCalculatedField(tpl, {}, u"=单价 * 数量"_s, std::nullopt, {});
  ASSERT_TRUE(total && total->ok());
  EXPECT_EQ(total->value().toText(), u"10"_s);
  // Another field is available; the edited field's stored formula is not.
  const auto other = previewCalculatedField(tpl, u"总价"_s, u"到期日"_s, std::nullopt, {});
  ASSERT_TRUE(other && other->ok());
  EXPECT_EQ(other->value().toText(), u"2027-01-31"_s);
  // The stored 总价 is left out, so a self-reference reports an undefined variable instead of using
  // the saved formula.
  const auto self = previewCalculatedField(tpl, u"总价"_s, u"总价 + 1"_s, std::nullopt, {});
  ASSERT_TRUE(self && !self->ok());
  EXPECT_EQ(self->error().message(), undefinedFormulaVariableMessage(u"总价"_s));
  // The row wins over defaults.
  const LabelRowRecord row{{u"单价"_s, u"3"_s}, {u"数量"_s, u"2"_s}};
  EXPECT_EQ(previewCalculatedField(tpl, {}, u"单价 * 数量"_s, row, {})->value().toText(), u"6"_s);
  // A lone "=" is an error with a message, unlike the whitespace case, which gave no preview.
  const auto bad = previewCalculatedField(tpl, {}, u"="_s, std::nullopt, {});
  ASSERT_TRUE(bad && !bad->ok());
  EXPECT_EQ(bad->error().message(), u"公式为空"_s);
  // Trimming and one leading "=" are removed before storing.
  EXPECT_EQ(storedFormulaExpression(u"  = A + 1 "_s), u"A + 1"_s);
}

TEST(CounterEditing, PreviewNumbers) {
  Counter c = counterNamed(u"序列号"_s);
  c.prefix = u"SN-"_s;
  c.digits = 5;
  // The preview shows three values from the given position, each padded to the number of digits,
  // separated by ideographic spaces and followed by an ellipsis.
  EXPECT_EQ(counterPreviewLine(c, 42), u"SN-00042　SN-00043　SN-00044　…"_s);
  c = counterNamed(u"n"_s, 10, -1);
  c.prefix = u"A"_s;
  c.digits = 3;
  // Counting down from 1 with step -1 gives 001, 000, then -001: the sign goes after the prefix
  // and before the padded digits.
  EXPECT_EQ(counterPreviewNumbers(c, 1), (QStringList{u"A001"_s, u"A000"_s, u"A-001"_s}));
}

// The state keys are "t:<template id>:<name>" for counters of one template and "g:<name>" for
// shared ones. An empty result means no position is saved with the definition. A typed value equal
// to the shown position (the start for a new counter, 50 for 箱号) saves nothing. A rename carries
// the stored position over, as 箱号 → 箱码 keeps 50. Joining an existing shared sequence saves
// nothing.
TEST(CounterEditing, PositionStoredWithTheDefinition) {
  const QString tid = u"T1"_s;
  const Json states = {
      {"t:T1:箱号", {{"next", 50}}}, {"g:共用", {{"next", 900}}}, {"t:T1:旧号", {{"next", 700}}}};
  const Counter box = counterNamed(u"箱号"_s);
  struct Case {
    const char* what;
    std::optional<Counter> before;
    Counter after;
    std::optional<qint64> typed;
    std::optional<qint64> expected;
  };
  const Case cases[] = {
      {"new, untouched", std::nullopt, counterNamed(u"新"_s, 5), std::nullopt, std::nullopt},
      {"new, typed the start", std::nullopt, counterNamed(u"新"_s, 5), 5, std::nullopt},
      {"new, typed another", std::nullopt, counterNamed(u"新"_s, 5), 8, 8},
      {"existing, typed the shown", box, box, 50, std::nullopt},
      {"existing, typed", box, box, 7, 7},
      {"renamed, carried over", box, counterNamed(u"箱码"_s), std::nullopt, 50},
      {"renamed, typed wins", box, counterNamed(u"箱码"_s), 3, 3},
      {"made shared, carried", box, counterNamed(u"箱号"_s, 1, 1, true), std::nullopt, 50},
      {"joins a shared sequence", box, counterNamed(u"共用"_s, 1, 1, true), std::nullopt,
       std::nullopt},
      {"nothing stored to carry", counterNamed(u"空"_s), counterNamed(u"空2"_s), std::nullopt,
       std::nullopt},
      // A position a deleted counter left under the new name must not take over on a rename.
      {"renamed over a leftover", box, counterNamed(u"旧号"_s), std::nullopt, 50},
      {"at start, renamed over a leftover", counterNamed(u"空"_s, 3), counterNamed(u"旧号"_s, 3),
       std::nullopt, 3},
      {"made unshared, carried", counterNamed(u"共用"_s, 1, 1, true), counterNamed(u"共用"_s),
       std::nullopt, 900},
  };
  for (const auto& c : cases) {
    // A null before marks a new counter.
    const Counter* before = c.before ? &*c.before : nullptr;
    EXPECT_EQ(counterNextToStore(before, c.after, tid, states, c.typed), c.expected) << c.what;
  }
  // An existing counter shows its stored position; a new one shows its start.
  EXPECT_EQ(counterShownPosition(&box, box, tid, states), 50);
  EXPECT_EQ(counterShownPosition(nullptr, counterNamed(u"新"_s, 5), tid, states), 5);
}
