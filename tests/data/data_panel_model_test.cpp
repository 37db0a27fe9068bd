// The data panel's view of a label: how each element's variable is filled, usage lists,
// unmatched variables, column header marks and the counter rows.
#include "data/data_panel_model.h"
#include "data/formula_scope.h"

#include "document/document_store.h"
#include "document/element_factory.h"
#include "document/sample_templates.h"
#include "document/template_codec.h"

#include <gtest/gtest.h>

using namespace kestrel;
using namespace kestrel::data;
using namespace Qt::StringLiterals;
using document::Json;
using document::LabelElement;
using document::LabelTemplate;

namespace {

LabelElement textElement(const QString& name, const QString& text) {
  LabelElement e = document::makeElement(document::ElementType::Text);
  e.name = name;
  e.text()->text = text;
  return e;
}

LabelElement codeElement(const QString& name, const QString& kind, const QString& value) {
  LabelElement e =
      document::makeElement(document::ElementType::Barcode, Json{{"kind", document::toStd(kind)}});
  e.name = name;
  e.barcode()->value = value;
  return e;
}

// A label with every kind of binding: a fixed text, a calculated field, a counter, two
// elements sharing 条码, one element with two variables, and a line (no content).
LabelTemplate mixedLabel() {
  LabelTemplate t = document::newTemplate(60, 40);
  t.id = u"T1"_s;
  t.elements = {textElement(u"标题"_s, u"合格证"_s),
                textElement(u"到期"_s, u"到期：{{到期日}}"_s),
                textElement(u"序列"_s, u"{{序列号}}"_s),
                codeElement(u"条码"_s, u"code128"_s, u"{{条码}}"_s),
                codeElement(u"二维码"_s, u"qrcode"_s, u"https://x/?c={{条码}}"_s),
                textElement(u"规格行"_s, u"{{规格}} / {{品名}}"_s),
                document::makeElement(document::ElementType::Line)};
  t.formulas = {{u"到期日"_s, u"DATEADD(生产日期, 12, \"M\")"_s, {}, {}},
                {u"箱码"_s, u"到期日 & 条码"_s, {}, {}}};
  document::Counter counter;
  counter.name = u"序列号"_s;
  counter.digits = 5;
  counter.prefix = u"SN-"_s;
  t.counters = {counter};
  t.variableDefaults = {{u"生产日期"_s, u"2026-01-31"_s}, {u"规格"_s, u"500g"_s}};
  return t;
}

DataSource products() {
  DataSource s;
  s.columns = {u"品名"_s, u"条码"_s, u"生产日期"_s};
  s.rows = {{{u"品名"_s, u"苹果"_s}, {u"条码"_s, u"6901"_s}, {u"生产日期"_s, u"2026-03-15"_s}},
            {{u"品名"_s, u"梨"_s}, {u"条码"_s, u"6902"_s}, {u"生产日期"_s, u"2026-05-31"_s}}};
  s.sourceName = u"products.xlsx"_s;
  return s;
}

DataPanelModel modelOf(const LabelTemplate& tpl, const std::optional<DataSource>& data, int row = 0,
                       const Json& states = Json::object(), const QStringList& selection = {}) {
  return dataPanelModel({tpl, data, row, states, selection});
}

const ElementDataBlock& block(const DataPanelModel& model, const QString& name) {
  for (const auto& b : model.elements)
    if (b.elementName == name) return b;
  static ElementDataBlock none;
  ADD_FAILURE() << "no block " << name.toStdString();
  return none;
}

}  // namespace

// Element 3 is 条码, so it is the only selected block. The state key "t:T1:序列号" is this template's
// private position for 序列号, stored as next = 42.
TEST(DataPanelModel, BindsEachElementsFirstVariable) {
  const LabelTemplate tpl = mixedLabel();
  const Json states = {{"t:T1:序列号", {{"next", 42}}}};
  const auto model = modelOf(tpl, std::nullopt, 0, states, {tpl.elements[3].id});

  // Seven elements go in and six blocks come out, because a line has no content to bind.
  ASSERT_EQ(model.elements.size(), 6);  // the line has no content
  struct Case {
    QString name;
    VariableBinding binding;
    QString variable;
  };
  // The binding comes from the first variable an element's text names. 规格行 reads {{规格}} then
  // {{品名}}, so 规格 is bound and 品名 lands in otherVariables. With no data source, a plain variable
  // is Default rather than Column.
  const Case cases[] = {
      {u"标题"_s, VariableBinding::Fixed, {}},
      {u"到期"_s, VariableBinding::Formula, u"到期日"_s},
      {u"序列"_s, VariableBinding::Counter, u"序列号"_s},
      {u"条码"_s, VariableBinding::Default, u"条码"_s},
      {u"二维码"_s, VariableBinding::Default, u"条码"_s},
      {u"规格行"_s, VariableBinding::Default, u"规格"_s},
  };
  for (const auto& c : cases) {
    const auto& b = block(model, c.name);
    EXPECT_EQ(b.binding, c.binding) << c.name.toStdString();
    EXPECT_EQ(b.variable, c.variable) << c.name.toStdString();
  }
  EXPECT_EQ(block(model, u"标题"_s).content, u"合格证"_s);
  // With no row, DATEADD reads 生产日期 from variableDefaults: 2026-01-31 plus 12 months gives
  // 2027-01-31.
  EXPECT_EQ(block(model, u"到期"_s).resultText, u"2027-01-31"_s);
  EXPECT_EQ(block(model, u"到期"_s).expression, u"DATEADD(生产日期, 12, \"M\")"_s);
  // The prefix SN- is followed by 42 padded to the counter's 5 digits, giving SN-00042.
  EXPECT_EQ(block(model, u"序列"_s).nextNumber, u"SN-00042"_s);
  EXPECT_EQ(block(model, u"规格行"_s).defaultText, u"500g"_s);
  EXPECT_EQ(block(model, u"规格行"_s).otherVariables, QStringList{u"品名"_s});
  // sharedWith names the other elements bound to the same variable and leaves out the element
  // itself.
  EXPECT_EQ(block(model, u"条码"_s).sharedWith, QStringList{u"二维码"_s});
  EXPECT_EQ(block(model, u"二维码"_s).sharedWith, QStringList{u"条码"_s});
  EXPECT_TRUE(block(model, u"二维码"_s).twoDimensional);
  EXPECT_TRUE(block(model, u"条码"_s).selected);
  EXPECT_FALSE(block(model, u"二维码"_s).selected);
}

TEST(DataPanelModel, ColumnsWithDataAndUnmatchedVariables) {
  LabelTemplate tpl = mixedLabel();
  // Row 1 is the second product, 梨, whose 生产日期 is 2026-05-31.
  const auto model = modelOf(tpl, products(), 1);
  EXPECT_TRUE(model.previewingRow);
  // 规格 has neither a column nor a mapping; 生产日期 is read by the calculated field.
  EXPECT_EQ(model.unmatched, QStringList{u"规格"_s});
  const auto& spec = block(model, u"规格行"_s);
  // Once data is present, a plain variable is a Column binding even with no matching column. The
  // empty column name and the unmatched flag together mark the gap.
  EXPECT_EQ(spec.binding, VariableBinding::Column);
  EXPECT_TRUE(spec.unmatched);
  EXPECT_EQ(spec.column, QString());
  EXPECT_EQ(block(model, u"条码"_s).column, u"条码"_s);
  EXPECT_FALSE(block(model, u"条码"_s).unmatched);
  // Results follow the preview row.
  EXPECT_EQ(block(model, u"到期"_s).resultText, u"2027-05-31"_s);

  // A mapping to a missing column is unmatched too, even though a column of the name exists.
  tpl.mapping.set(u"条码"_s, u"EAN"_s);
  // Mapping 规格 to the existing column 品名 removes it from the unmatched list, so only 条码, remapped
  // to the absent EAN, is left.
  tpl.mapping.set(u"规格"_s, u"品名"_s);
  const auto remapped = modelOf(tpl, products());
  EXPECT_EQ(remapped.unmatched, QStringList{u"条码"_s});
  EXPECT_EQ(block(remapped, u"条码"_s).column, QString());
  EXPECT_EQ(block(remapped, u"规格行"_s).column, u"品名"_s);
  // With no columns, every plain variable that elements or calculated fields read is unmatched.
  // They are listed as 条码, 规格, 品名 from the elements, then 生产日期 from a formula. The calculated
  // fields and the counter are not listed.
  EXPECT_EQ(unmatchedVariables(tpl, {}),
            (QStringList{u"条码"_s, u"规格"_s, u"品名"_s, u"生产日期"_s}));

  // Without data nothing is unmatched.
  EXPECT_TRUE(modelOf(tpl, std::nullopt).unmatched.isEmpty());
}

TEST(DataPanelModel, UsageListsElementsThenReferencingFields) {
  const LabelTemplate tpl = mixedLabel();
  // Usage lists the elements first, then each calculated field that references the variable,
  // marked with "ƒ ". 箱码 is referenced by nothing, so its list is empty.
  EXPECT_EQ(variableUsage(tpl, u"到期日"_s), (QStringList{u"到期"_s, u"ƒ 箱码"_s}));
  EXPECT_EQ(variableUsage(tpl, u"箱码"_s), QStringList{});
  EXPECT_EQ(variableUsage(tpl, u"序列号"_s), QStringList{u"序列"_s});
  EXPECT_EQ(elementsUsing(tpl, u"条码"_s), (QStringList{u"条码"_s, u"二维码"_s}));

  const auto model = modelOf(tpl, std::nullopt);
  // The fields follow the template's formula order, so field 0 is 到期日 and field 1 is 箱码.
  ASSERT_EQ(model.fields.size(), 2);
  EXPECT_EQ(model.fields[0].usage, (QStringList{u"到期"_s, u"ƒ 箱码"_s}));
  EXPECT_EQ(model.fields[0].text, u"2027-01-31"_s);
  // 条码 has neither a default nor a column: the field fails, without its name as a prefix.
  EXPECT_EQ(model.fields[1].error, undefinedFormulaVariableMessage(u"条码"_s));
  // A failed field keeps its text empty and carries only the error.
  EXPECT_TRUE(model.fields[1].text.isEmpty());
}

TEST(DataPanelModel, ColumnHeadersMarkMappedAndLinkedColumns) {
  LabelTemplate tpl = mixedLabel();
  tpl.mapping.set(u"规格"_s, u"型号规格"_s);
  DataSource source;
  source.columns = {u"型号"_s, u"品名"_s, u"型号规格"_s, u"条码"_s, u"备注"_s};
  // The master table is keyed by 型号. In the expected table, mapped is set for columns a variable
  // reads, directly or through the 规格 mapping. linked is set only for 品名 and 型号规格, which are both
  // mapped and listed in the master table. 条码 is mapped but outside the master table.
  source.master = MasterTable{u"型号"_s, {u"型号"_s, u"品名"_s, u"型号规格"_s}, {}};
  const auto model = modelOf(tpl, source);
  struct Expected {
    bool mapped;
    bool linked;
  };
  const Expected expected[] = {
      {false, false}, {true, true}, {true, true}, {true, false}, {false, false}};
  ASSERT_EQ(model.columns.size(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(model.columns[i].name, source.columns[i]);
    EXPECT_EQ(model.columns[i].mapped, expected[i].mapped) << i;
    EXPECT_EQ(model.columns[i].linked, expected[i].linked) << i;
  }
  // Without a data source there are no column headers at all.
  EXPECT_TRUE(modelOf(tpl, std::nullopt).columns.isEmpty());
}

TEST(DataPanelModel, CounterRowsShowTheStoredPosition) {
  LabelTemplate tpl = mixedLabel();
  document::Counter shared;
  shared.name = u"箱号"_s;
  shared.shared = true;
  shared.start = 7;
  tpl.counters.append(shared);
  // 序列号 is private, so it reads "t:T1:". The 99 stored under another template's id for 箱号 must not
  // leak into the shared counter.
  const Json states = {{"t:T1:序列号", {{"next", 3}}}, {"t:OTHER:箱号", {{"next", 99}}}};
  const auto model = modelOf(tpl, std::nullopt, 0, states);
  // Counter rows follow the template's counter order: 序列号 first, then the appended 箱号.
  ASSERT_EQ(model.counters.size(), 2);
  EXPECT_EQ(model.counters[0].next, 3);
  // The stored position 3 is formatted with the prefix and five digits.
  EXPECT_EQ(model.counters[0].nextText, u"SN-00003"_s);
  EXPECT_EQ(model.counters[0].usage, QStringList{u"序列"_s});
  // A shared counter is stored under "g:", so another template's private position is not its.
  EXPECT_EQ(model.counters[1].next, 7);
  // No element's text names {{箱号}}, so its usage is empty.
  EXPECT_TRUE(model.counters[1].usage.isEmpty());
}

TEST(DataPanelModel, EqualInputsGiveEqualModels) {
  const LabelTemplate tpl = mixedLabel();
  LabelTemplate moved = tpl;
  moved.elements[0].x += 5;  // geometry is not part of the panel
  // Model equality ignores element geometry, but the element name is part of each block, so the
  // renamed model below differs.
  EXPECT_EQ(modelOf(tpl, products()), modelOf(moved, products()));
  LabelTemplate renamed = tpl;
  renamed.elements[0].name = u"抬头"_s;
  EXPECT_NE(modelOf(tpl, products()), modelOf(renamed, products()));
}
