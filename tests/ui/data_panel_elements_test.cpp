// The data panel's element blocks and lists: fixed content, defaults and column drop-downs,
// the unmatched warning and count, shared-column notes, usage lines, and the header buttons.
#include "data_panel_fixture.h"

#include "data/data_export.h"
#include "ui/data/counter_editor_dialog.h"
#include "ui/data/formula_editor_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextDocumentFragment>

#include <functional>

namespace kestrel::ui {
namespace {

using namespace Qt::StringLiterals;
using testing::codeElement;
using testing::labelOf;
using testing::textElement;

// Adds a helper for reading labels as plain text to the shared panel fixture.
class DataPanelElementsTest : public testing::DataPanelTest {
 protected:
  // Some labels hold rich text; parsing through QTextDocumentFragment drops the markup, so
  // assertions compare only the visible words.
  QString plainText(const QString& labelName) const {
    return QTextDocumentFragment::fromHtml(find<QLabel>(labelName)->text()).toPlainText();
  }
};

// A one-row source with three columns. 品名 matches a template variable by name, while a variable
// such as 规格 finds no column.
data::DataSource productSource() {
  data::DataSource s;
  s.columns = {u"品名"_s, u"条码"_s, u"批号"_s};
  s.rows = {{{u"品名"_s, u"苹果"_s}, {u"条码"_s, u"6901"_s}, {u"批号"_s, u"L1"_s}}};
  s.sourceName = u"products.xlsx"_s;
  return s;
}

// Fixed content is edited in place from the panel, and one commit yields one undo step.
TEST_F(DataPanelElementsTest, FixedContentFieldEditsTheElement) {
  open(labelOf({textElement(u"标题"_s, u"合格证"_s), codeElement(u"码"_s, u"6901234567892"_s)}));
  const QString titleId = idOf(u"标题"_s);
  auto* field = find<QLineEdit>(u"contentField_"_s + titleId);
  ASSERT_TRUE(field);
  EXPECT_EQ(field->text(), u"合格证"_s);
  EXPECT_EQ(field->placeholderText(), u"固定内容"_s);
  EXPECT_EQ(find<QLabel>(u"kindLabel_"_s + titleId)->text(), u"固定内容"_s);
  EXPECT_EQ(find<QLabel>(u"kindLabel_"_s + titleId)->toolTip(),
            u"每张标签都相同。选中后可在右侧「内容类型」切换为变量"_s);

  const auto pastBefore = store.past().size();
  field->setFocus();
  field->selectAll();
  testing::typeText(field, u"出厂合格"_s);
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(store.current().findElement(titleId)->text()->text, u"出厂合格"_s);
  EXPECT_EQ(store.past().size(), pastBefore + 1);
  // Leaving the field after Enter writes nothing more.
  field->clearFocus();
  EXPECT_EQ(store.past().size(), pastBefore + 1);

  // A barcode's fixed value is its `value`; focus loss commits too.
  auto* code = find<QLineEdit>(u"contentField_"_s + idOf(u"码"_s));
  code->setFocus();
  code->selectAll();
  testing::typeText(code, u"123"_s);
  // Leaving the field commits without Enter.
  code->clearFocus();
  EXPECT_EQ(store.current().findElement(idOf(u"码"_s))->barcode()->value, u"123"_s);
}

// Typing not yet committed survives refreshes that leave the value alone, but gives way when the
// same value is changed elsewhere: leaving the field must not write the stale text back.
TEST_F(DataPanelElementsTest, UncommittedTypingGivesWayToChangesElsewhere) {
  auto tpl =
      labelOf({textElement(u"规格行"_s, u"规格：{{规格}}"_s), textElement(u"标题"_s, u"合格证"_s)});
  tpl.variableDefaults = {{u"规格"_s, u"500g"_s}};
  open(tpl);
  auto* spec = find<QLineEdit>(u"defaultField_"_s + idOf(u"规格行"_s));
  auto* title = find<QLineEdit>(u"contentField_"_s + idOf(u"标题"_s));
  ASSERT_TRUE(spec && title);

  struct Case {
    const char* what;
    QLineEdit* field;
    std::function<void()> elsewhere;  // changes the same value, or something else
    QString typed;
    std::function<QString()> stored;
    QString expected;
  };
  // Readers of the stored value, evaluated only after focus has left the field.
  auto specValue = [&] { return store.current().variableDefaults.value(u"规格"_s); };
  auto titleValue = [&] { return store.current().findElement(idOf(u"标题"_s))->text()->text; };
  // In the undo case, 待检 is typed while undo restores 合格证. In the default case, 1kg is typed while
  // the store sets 2kg. In the last case, only the selection changes, so the typed 3kg is
  // committed on focus loss.
  const Case cases[] = {
      {"undo restores the content", title, [&] { store.undo(); }, u"待检"_s, titleValue,
       u"合格证"_s},
      {"another panel sets the default", spec,
       [&] { store.setVariableDefault(u"规格"_s, u"2kg"_s); }, u"1kg"_s, specValue, u"2kg"_s},
      {"an unrelated change keeps the typing", spec, [&] { store.select({idOf(u"标题"_s)}); },
       u"3kg"_s, specValue, u"3kg"_s},
  };
  // Something for the first case to undo: the title was edited and committed.
  store.updateElement(idOf(u"标题"_s), document::Json{{"text", "出厂合格"}});
  // The committed title has reached the field before the cases start; the undo case depends on
  // this edit.
  ASSERT_EQ(title->text(), u"出厂合格"_s);
  for (const auto& c : cases) {
    c.field->setFocus();
    c.field->selectAll();
    testing::typeText(c.field, c.typed);
    c.elsewhere();
    c.field->clearFocus();
    EXPECT_EQ(c.stored(), c.expected) << c.what;
    // The field must also show the stored value, so typing that gave way is gone from the field as
    // well.
    EXPECT_EQ(c.field->text(), c.expected) << c.what;
  }
}

TEST_F(DataPanelElementsTest, DefaultsWithoutDataAndColumnsWithData) {
  auto tpl = labelOf(
      {textElement(u"规格行"_s, u"规格：{{规格}}"_s), textElement(u"名称"_s, u"{{品名}}"_s)});
  tpl.variableDefaults = {{u"规格"_s, u"500g"_s}};
  open(tpl);
  const QString specId = idOf(u"规格行"_s);
  auto* defaultField = find<QLineEdit>(u"defaultField_"_s + specId);
  ASSERT_TRUE(defaultField);
  EXPECT_EQ(defaultField->text(), u"500g"_s);
  EXPECT_EQ(defaultField->placeholderText(), u"预览默认值"_s);
  EXPECT_EQ(find<QLabel>(u"kindLabel_"_s + specId)->text(), u"变量"_s);
  EXPECT_EQ(find<QLabel>(u"variableChip_"_s + specId)->text(), u"规格"_s);
  defaultField->setFocus();
  defaultField->selectAll();
  testing::typeText(defaultField, u"1kg"_s);
  // The keypad Enter key commits just like Return.
  QTest::keyClick(defaultField, Qt::Key_Enter);
  EXPECT_EQ(store.current().variableDefaults.value(u"规格"_s), u"1kg"_s);

  // With data, 规格 has no column and no mapping: unmatched, in warning style, counted.
  store.setDataset(productSource());
  auto* specBox = find<QComboBox>(u"columnBox_"_s + specId);
  ASSERT_TRUE(specBox);
  EXPECT_EQ(specBox->currentText(), u"— 未匹配 —"_s);
  EXPECT_TRUE(specBox->property("warning").toBool());
  // The drop-down has four entries: the unmatched entry followed by the three columns.
  EXPECT_EQ(specBox->count(), 4);
  auto* nameBox = find<QComboBox>(u"columnBox_"_s + idOf(u"名称"_s));
  // 品名 maps automatically to the column with the same name, so it has no warning.
  EXPECT_EQ(nameBox->currentText(), u"品名"_s);
  EXPECT_FALSE(nameBox->property("warning").toBool());
  // The summary counts unmatched variables and drops that part once every variable is mapped.
  EXPECT_EQ(plainText(u"dataSummary"_s), u"products.xlsx · 1 行 · 3 列 · 1 个变量未匹配"_s);
  EXPECT_TRUE(find<QPushButton>(u"rematchButton"_s)->isVisible());

  // Choosing a column maps it and lifts the warning; the empty entry removes the mapping.
  specBox->setFocus();
  // Down from the unmatched entry at index 0 selects the first column, 品名.
  QTest::keyClick(specBox, Qt::Key_Down);  // "品名"
  EXPECT_EQ(store.current().mapping.value(u"规格"_s), u"品名"_s);
  // The drop-down is looked up again by name after the store change instead of reusing the earlier
  // pointer.
  specBox = find<QComboBox>(u"columnBox_"_s + specId);
  EXPECT_FALSE(specBox->property("warning").toBool());
  EXPECT_EQ(plainText(u"dataSummary"_s), u"products.xlsx · 1 行 · 3 列"_s);
  // setCurrentIndex does not emit activated, so the signal is emitted by hand, as a user's choice
  // of the unmatched entry would emit it.
  specBox->setCurrentIndex(0);
  emit specBox->activated(0);
  EXPECT_FALSE(store.current().mapping.contains(u"规格"_s));
  EXPECT_TRUE(find<QComboBox>(u"columnBox_"_s + specId)->property("warning").toBool());
}

TEST_F(DataPanelElementsTest, SharedColumnNotesNameTheOtherElement) {
  open(labelOf({codeElement(u"条码"_s, u"{{条码}}"_s), textElement(u"条码文字"_s, u"{{条码}}"_s),
                codeElement(u"二维码"_s, u"https://x/?b={{批号}}&c={{网址}}"_s, "qrcode"),
                textElement(u"批号行"_s, u"批号：{{批号}}"_s)}));
  const QString codeId = idOf(u"条码"_s);
  const QString qrId = idOf(u"二维码"_s);
  // Each note names the other element that uses the same variable; the QR code shares 批号 with 批号行.
  EXPECT_EQ(find<QLabel>(u"sharedNote_"_s + codeId)->text(), u"与 条码文字 共用一列"_s);
  EXPECT_EQ(find<QLabel>(u"sharedNote_"_s + idOf(u"条码文字"_s))->text(), u"与 条码 共用一列"_s);
  EXPECT_EQ(find<QLabel>(u"sharedNote_"_s + qrId)->text(), u"与 批号行 共用一列"_s);
  // Variables of the QR code that no other element uses, here 网址, are listed separately. 条码 has no
  // such variables, so its note stays hidden.
  EXPECT_EQ(find<QLabel>(u"othersNote_"_s + qrId)->text(), u"另含 {{网址}}"_s);
  EXPECT_TRUE(find<QLabel>(u"othersNote_"_s + qrId)->isVisible());
  EXPECT_FALSE(find<QLabel>(u"othersNote_"_s + codeId)->isVisible());
  // The chip glyph depends on the barcode kind: qrcode differs from the default kind.
  EXPECT_TRUE(find<QPushButton>(u"elementChip_"_s + qrId)->text().startsWith(u"▦ "_s));
  EXPECT_TRUE(find<QPushButton>(u"elementChip_"_s + codeId)->text().startsWith(u"▥ "_s));
  EXPECT_EQ(find<QLabel>(u"elementsTitle"_s)->text(), u"组件（4）"_s);

  // The chip selects its element and the block shows the selection.
  QTest::mouseClick(find<QPushButton>(u"elementChip_"_s + qrId), Qt::LeftButton);
  EXPECT_EQ(store.selection(), QStringList{qrId});
  EXPECT_TRUE(find<QWidget>(u"elementBlock_"_s + qrId)->property("selected").toBool());
  EXPECT_FALSE(find<QWidget>(u"elementBlock_"_s + codeId)->property("selected").toBool());
}

TEST_F(DataPanelElementsTest, CalculatedFieldsAndCountersShowResultsAndUsage) {
  auto tpl =
      labelOf({textElement(u"到期"_s, u"{{到期日}}"_s), textElement(u"序列"_s, u"{{序号码}}"_s)});
  // 箱码 builds on 到期日, so 到期日's usage line lists it as a formula user alongside the element.
  tpl.formulas = {{u"到期日"_s, u"DATEADD(生产日期, 12, \"M\")"_s, {}, {}},
                  {u"箱码"_s, u"到期日 & \"-\" & 箱"_s, {}, {}}};
  document::Counter counter;
  counter.name = u"序号码"_s;
  counter.prefix = u"SN-"_s;
  counter.digits = 5;
  counter.step = 2;
  counter.resetBy = u"批号"_s;
  tpl.counters = {counter};
  tpl.variableDefaults = {{u"生产日期"_s, u"2026-01-31"_s}};
  open(tpl);

  EXPECT_EQ(find<QLabel>(u"fieldsSectionTitle"_s)->text(), u"计算字段（2）"_s);
  auto* dueRow = find<QWidget>(u"fieldRow_到期日"_s);
  ASSERT_TRUE(dueRow);
  // Usage lists elements by name and calculated fields with the ƒ mark.
  EXPECT_EQ(dueRow->findChild<QLabel*>(u"usage"_s)->text(), u"用于：到期、ƒ 箱码"_s);
  EXPECT_EQ(dueRow->findChild<QLabel*>(u"value"_s)->text(), u"2027-01-31"_s);
  EXPECT_EQ(dueRow->findChild<QLabel*>(u"value"_s)->toolTip(), u"按默认值计算"_s);
  auto* boxRow = find<QWidget>(u"fieldRow_箱码"_s);
  // A formula that fails shows #错误, reveals its error label and marks the row bad. Being unused,
  // it also gets a hint on how to use it.
  EXPECT_EQ(boxRow->findChild<QLabel*>(u"value"_s)->text(), u"#错误"_s);
  EXPECT_TRUE(boxRow->findChild<QLabel*>(u"error"_s)->isVisible());
  EXPECT_EQ(boxRow->findChild<QLabel*>(u"usage"_s)->text(), u"尚未使用；在组件内容里写 {{箱码}}"_s);
  EXPECT_TRUE(boxRow->property("bad").toBool());

  const QString dueId = idOf(u"到期"_s);
  auto* dueButton = find<QPushButton>(u"valueButton_"_s + dueId);
  EXPECT_EQ(dueButton->text(), u"2027-01-31"_s);
  // The value button's tooltip shows the formula and invites a click to edit it.
  EXPECT_EQ(dueButton->toolTip(), u"公式：DATEADD(生产日期, 12, \"M\")\n点击编辑"_s);
  EXPECT_EQ(find<QLabel>(u"variableChip_"_s + dueId)->text(), u"ƒ 到期日"_s);

  auto* counterRow = find<QWidget>(u"counterRow_序号码"_s);
  // A reset variable adds a clause to the summary after start, step and digits.
  EXPECT_EQ(counterRow->findChild<QLabel*>(u"summary"_s)->text(),
            u"起始 1 · 步长 2 · 5 位 · 按「批号」重置"_s);
  EXPECT_EQ(counterRow->findChild<QLabel*>(u"usage"_s)->text(), u"用于：序列"_s);
  // The default next of 1 formats as SN- followed by 5 digits: SN-00001.
  EXPECT_EQ(find<QPushButton>(u"valueButton_"_s + idOf(u"序列"_s))->text(), u"SN-00001"_s);
  store.setCounterNext(store.current().counters[0], 42);
  // Changing the stored position updates both the element button and the counter row without
  // reopening anything.
  EXPECT_EQ(find<QPushButton>(u"valueButton_"_s + idOf(u"序列"_s))->text(), u"SN-00042"_s);
  EXPECT_TRUE(QTextDocumentFragment::fromHtml(counterRow->findChild<QLabel*>(u"value"_s)->text())
                  .toPlainText() == u"下一个 SN-00042"_s);

  // The value button opens the editor of its field; deleting removes the field (undoably).
  QTest::mouseClick(dueButton, Qt::LeftButton);
  ASSERT_TRUE(panel->formulaEditor());
  EXPECT_EQ(panel->formulaEditor()->windowTitle(), u"编辑计算字段「到期日」"_s);
  panel->formulaEditor()->reject();
  // Deleting a field removes it from the store and the section count drops to 1.
  QTest::mouseClick(boxRow->findChild<QPushButton*>(u"delete"_s), Qt::LeftButton);
  EXPECT_EQ(store.current().formulas.size(), 1);
  EXPECT_EQ(find<QLabel>(u"fieldsSectionTitle"_s)->text(), u"计算字段（1）"_s);
  QTest::mouseClick(counterRow->findChild<QPushButton*>(u"delete"_s), Qt::LeftButton);
  EXPECT_TRUE(store.current().counters.isEmpty());
  // The stored position outlives the definition.
  EXPECT_FALSE(store.counterStates().empty());
}

TEST_F(DataPanelElementsTest, HeaderButtonsAndEmptyHints) {
  open(labelOf({}));
  EXPECT_TRUE(find<QLabel>(u"noElementsNote"_s)->isVisible());
  // With no elements, the note shows and the export button is hidden.
  EXPECT_FALSE(find<QPushButton>(u"exportHeaderButton"_s)->isVisible());
  EXPECT_TRUE(find<QLabel>(u"fieldsSectionEmpty"_s)->isVisible());
  EXPECT_TRUE(
      find<QLabel>(u"countersSectionEmpty"_s)->text().endsWith(u"在组件里写成 {{名称}}。"_s));

  open(labelOf({textElement(u"名称"_s, u"{{品名}}"_s)}));
  EXPECT_FALSE(find<QLabel>(u"noElementsNote"_s)->isVisible());
  auto* ai = find<QPushButton>(u"aiNamingButton"_s);
  EXPECT_TRUE(ai->isVisible());
  EXPECT_FALSE(ai->isEnabled());  // until the assistant is wired
  int requests = 0;
  QObject::connect(panel.get(), &DataPanel::assistantNamingRequested, [&] { ++requests; });
  // Once the assistant is available the button enables, and a click emits one naming request.
  panel->setAssistantAvailable(true);
  QTest::mouseClick(ai, Qt::LeftButton);
  EXPECT_EQ(requests, 1);

  // The column-header template goes through the save dialog to the chosen file.
  const QString target = dir.filePath(u"表头"_s);
  // The queued answer has no extension; the written file appears with .xlsx added.
  dialogs->queueAnswer(target);
  // It is built and written in the background, the button disabled until it is done.
  auto* exportHeader = find<QPushButton>(u"exportHeaderButton"_s);
  // Writes are held so the in-progress state can be observed: one pending write, a disabled
  // button, no file yet.
  files->holdWrites();
  QTest::mouseClick(exportHeader, Qt::LeftButton);
  // The suggested file name and the xlsx-only filter are what the panel passed to the save dialog.
  EXPECT_EQ(dialogs->lastSaveName, u"测试标签-数据模板.xlsx"_s);
  EXPECT_EQ(dialogs->lastSaveFilter.extensions, QStringList{u"xlsx"_s});
  ASSERT_TRUE(testing::waitUntil([this] { return files->waitingWrites() == 1; }));
  EXPECT_FALSE(exportHeader->isEnabled());
  EXPECT_FALSE(QFile::exists(target + u".xlsx"_s));
  files->release();
  // exporting() turns false once the released write finishes, and only then is the button enabled
  // again.
  ASSERT_TRUE(testing::waitUntil([this] { return !panel->exporting(); }));
  EXPECT_TRUE(exportHeader->isEnabled());
  EXPECT_TRUE(QFile::exists(target + u".xlsx"_s));
}

}  // namespace
}  // namespace kestrel::ui
