// The calculated-field and counter editors opened from the data panel: adding, renaming and
// validating fields; editing a counter's definition and its next number.
#include "data_panel_fixture.h"

#include "document/template_codec.h"
#include "ui/data/counter_editor_dialog.h"
#include "ui/data/formula_editor_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

namespace kestrel::ui {
namespace {

using namespace Qt::StringLiterals;
using testing::labelOf;
using testing::textElement;

// Looks up a named child of the dialog. A missing widget records a non-fatal gtest failure that
// names it, but the null pointer is still returned, so the caller keeps running with it.
template <typename T>
T* part(QWidget* dialog, const QString& name) {
  T* widget = dialog->findChild<T*>(name);
  if (!widget) ADD_FAILURE() << "no widget " << name.toStdString();
  return widget;
}

// Replaces a field's content as a user would. Focus comes first so the key events reach the field,
// then select-all so the typed text overwrites instead of appending. The three casts are tried
// independently; a widget matching none of them gets the text inserted at its cursor.
void typeInto(QWidget* field, const QString& text) {
  field->setFocus();
  if (auto* line = qobject_cast<QLineEdit*>(field)) line->selectAll();
  // QAbstractSpinBox covers both the QSpinBox and the QDoubleSpinBox fields of the counter editor.
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(field)) spin->selectAll();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) plain->selectAll();
  testing::typeText(field, text);
}

// Fixture whose label carries one formula, one counter and preview defaults that every test below
// computes against.
class DataPanelEditorsTest : public testing::DataPanelTest {
 protected:
  // Worked values used throughout: 到期日 adds 12 months to the default 生产日期 2026-01-31, giving
  // 2027-01-31; 单价 × 数量 is 2.5 × 4 = 10; counter 箱号 pads to 3 digits after prefix C, so a position
  // of 40 shows as C040.
  document::LabelTemplate label() const {
    auto tpl = labelOf({textElement(u"到期"_s, u"到期：{{到期日}}"_s),
                        textElement(u"名称"_s, u"{{品名}}"_s), textElement(u"箱"_s, u"{{箱号}}"_s),
                        textElement(u"价格"_s, u"{{单价}} × {{数量}}"_s)});
    tpl.formulas = {{u"到期日"_s, u"DATEADD(生产日期, 12, \"M\")"_s, {}, {}}};
    document::Counter counter;
    counter.name = u"箱号"_s;
    counter.prefix = u"C"_s;
    counter.digits = 3;
    tpl.counters = {counter};
    // 品名 is also a data variable here, which the name-conflict case that only warns relies on.
    tpl.variableDefaults = {{u"生产日期"_s, u"2026-01-31"_s},
                            {u"单价"_s, u"2.5"_s},
                            {u"数量"_s, u"4"_s},
                            {u"品名"_s, u"苹果"_s}};
    return tpl;
  }
};

// Walks the whole add flow. Saving stays disabled until the name is acceptable and the formula
// evaluates.
TEST_F(DataPanelEditorsTest, AddsACalculatedFieldWithLiveResultAndValidation) {
  open(label());
  QTest::mouseClick(find<QPushButton>(u"fieldsSectionAdd"_s), Qt::LeftButton);
  FormulaEditorDialog* editor = panel->formulaEditor();
  ASSERT_TRUE(editor);
  EXPECT_TRUE(editor->isModal());
  EXPECT_EQ(editor->windowTitle(), u"新增计算字段"_s);
  EXPECT_EQ(editor->width(), 860);
  auto* name = part<QLineEdit>(editor, u"fieldNameEdit"_s);
  auto* expression = part<QPlainTextEdit>(editor, u"fieldExpressionEdit"_s);
  auto* result = part<QLabel>(editor, u"fieldResult"_s);
  auto* problem = part<QLabel>(editor, u"fieldNameProblem"_s);
  auto* save = part<QPushButton>(editor, u"saveButton"_s);
  EXPECT_EQ(save->text(), u"添加"_s);
  EXPECT_EQ(result->text(), u"输入公式后在这里实时显示结果"_s);
  EXPECT_EQ(part<QLabel>(editor, u"fieldResultCaption"_s)->text(), u"预览结果（默认值）"_s);
  // With no name and no formula yet there is nothing to save.
  EXPECT_FALSE(save->isEnabled());

  struct NameCase {
    QString typed;
    QString message;
    bool blocks;
  };
  // Each typed name, the message expected under the name field, and whether it disables saving. A
  // clash with a data variable only warns, because saving makes that variable take the formula's
  // value. Braces around a name are accepted, as the saved 总价 shows.
  const NameCase names[] = {
      {u"到期日"_s, u"已有同名计算字段"_s, true},
      {u"{{箱号}}"_s, u"与流水号重名"_s, true},
      {u"Today"_s, u"与系统变量重名"_s, true},
      {u"品名"_s, u"与数据变量重名，保存后该变量会改用公式的值"_s, false},
      {u"总价"_s, QString(), false},
  };
  // The formula is typed first so that the later name cases are judged with a valid expression.
  // Its result comes from the defaults: 2.5 × 4 = 10.
  typeInto(expression, u"单价 * 数量"_s);
  EXPECT_EQ(result->text(), u"10"_s);
  for (const auto& c : names) {
    typeInto(name, c.typed);
    // A hidden problem label counts as an empty message, so 总价 must leave it hidden.
    EXPECT_EQ(problem->isVisible() ? problem->text() : QString(), c.message)
        << c.typed.toStdString();
    EXPECT_EQ(save->isEnabled(), !c.blocks) << c.typed.toStdString();
  }

  // A formula error shows in red and blocks saving.
  typeInto(expression, u"单价 * "_s);
  EXPECT_EQ(result->text(), u"公式不完整"_s);
  // The error state is exposed as a dynamic property that styling can match, not only as text.
  EXPECT_EQ(result->property("role").toString(), u"error"_s);
  EXPECT_FALSE(save->isEnabled());

  // Chips insert names; a function inserts its signature with the first argument selected.
  typeInto(expression, QString());
  expression->clear();
  // A chip inserts its name at the cursor; the operator between the two names is ordinary keyboard
  // input.
  QTest::mouseClick(part<QPushButton>(editor, u"insertChip_单价"_s), Qt::LeftButton);
  testing::typeText(expression, u" * "_s);
  QTest::mouseClick(part<QPushButton>(editor, u"insertChip_数量"_s), Qt::LeftButton);
  EXPECT_EQ(expression->toPlainText(), u"单价 * 数量"_s);
  // Formula chips carry the ƒ mark, and the counter chip explains through its tooltip that its
  // value already has the prefix and padding applied.
  EXPECT_EQ(part<QPushButton>(editor, u"insertChip_到期日"_s)->text(), u"ƒ 到期日"_s);
  EXPECT_EQ(part<QPushButton>(editor, u"insertChip_箱号"_s)->toolTip(),
            u"流水号（已带前缀 / 补零）"_s);

  auto* search = part<QLineEdit>(editor, u"functionSearch"_s);
  // The lowercase search still brings up the DECIMAL entry, as the signature check below shows.
  typeInto(search, u"decimal"_s);
  auto* list = part<QListWidget>(editor, u"functionList"_s);
  ASSERT_GT(list->count(), 0);
  // Moving the cursor to the end makes the clicked signature append after 单价 * 数量 instead of
  // landing elsewhere.
  expression->setFocus();
  QTextCursor cursor = expression->textCursor();
  cursor.movePosition(QTextCursor::End);
  expression->setTextCursor(cursor);
  // The list item's tooltip holds exactly the signature text that a click inserts.
  const QString signature = list->item(0)->toolTip();
  EXPECT_TRUE(signature.startsWith(u"DECIMAL("_s));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->item(0)).center());
  EXPECT_EQ(expression->toPlainText(), u"单价 * 数量"_s + signature);
  const QString selected = expression->textCursor().selectedText();
  EXPECT_FALSE(selected.isEmpty());
  // The selected text starts right after the opening parenthesis, so it is the first argument, and
  // the next keystroke replaces it.
  EXPECT_TRUE(signature.mid(signature.indexOf(u'(') + 1).startsWith(selected));

  typeInto(expression, u"DECIMAL(单价 * 数量, 2)"_s);
  // DECIMAL with 2 places turns the 10 from the defaults into 10.00.
  EXPECT_EQ(result->text(), u"10.00"_s);
  typeInto(name, u"{{总价}}"_s);
  typeInto(part<QLineEdit>(editor, u"fieldNoteEdit"_s), u"含税"_s);
  // Recording the history length proves that the save below adds exactly one undoable step.
  const auto pastBefore = store.past().size();
  // Ctrl+Enter in the formula saves.
  expression->setFocus();
  QTest::keyClick(expression, Qt::Key_Return, Qt::ControlModifier);
  // The new field is appended after the template's existing 到期日, hence index 1.
  ASSERT_EQ(store.current().formulas.size(), 2);
  const auto& added = store.current().formulas[1];
  EXPECT_EQ(added.name, u"总价"_s);
  EXPECT_EQ(added.expr, u"DECIMAL(单价 * 数量, 2)"_s);
  EXPECT_EQ(added.note, u"含税"_s);
  EXPECT_EQ(store.past().size(), pastBefore + 1);
  // The dialog goes away asynchronously, so the test polls until the panel no longer reports it.
  ASSERT_TRUE(testing::waitUntil([this] { return !panel->formulaEditor(); }));
  // The panel's new row evaluates the saved formula with the defaults, giving the same 10.00.
  EXPECT_EQ(find<QWidget>(u"fieldRow_总价"_s)->findChild<QLabel*>(u"value"_s)->text(), u"10.00"_s);
}

// Renaming a formula rewrites its placeholder wherever an element uses it.
TEST_F(DataPanelEditorsTest, RenamingAFieldRenamesItsUses) {
  open(label());
  QTest::mouseClick(find<QWidget>(u"fieldRow_到期日"_s)->findChild<QPushButton*>(u"chip"_s),
                    Qt::LeftButton);
  FormulaEditorDialog* editor = panel->formulaEditor();
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->windowTitle(), u"编辑计算字段「到期日」"_s);
  auto* save = part<QPushButton>(editor, u"saveButton"_s);
  EXPECT_EQ(save->text(), u"保存修改"_s);
  // The existing formula is previewed immediately from the defaults: 2026-01-31 plus 12 months.
  EXPECT_EQ(part<QLabel>(editor, u"fieldResult"_s)->text(), u"2027-01-31"_s);
  // The field being edited is not offered as a chip of itself.
  EXPECT_FALSE(editor->findChild<QPushButton*>(u"insertChip_到期日"_s));
  typeInto(part<QLineEdit>(editor, u"fieldNameEdit"_s), u"有效期至"_s);
  QTest::mouseClick(save, Qt::LeftButton);
  ASSERT_EQ(store.current().formulas.size(), 1);
  EXPECT_EQ(store.current().formulas[0].name, u"有效期至"_s);
  // Only the placeholder changes; the surrounding 到期： text is kept.
  EXPECT_EQ(store.current().findElement(idOf(u"到期"_s))->text()->text, u"到期：{{有效期至}}"_s);
  EXPECT_EQ(find<QLabel>(u"variableChip_"_s + idOf(u"到期"_s))->text(), u"ƒ 有效期至"_s);
}

TEST_F(DataPanelEditorsTest, ExamplesFillTheFormulaAndTheName) {
  open(label());
  FormulaEditorDialog* editor = panel->openFormulaEditor();
  auto* list = part<QListWidget>(editor, u"functionList"_s);
  ASSERT_EQ(list->count(), 14);
  // The third entry of the unfiltered list is an example; clicking it fills the expression and
  // also suggests a name.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->item(2)).center());
  EXPECT_EQ(part<QPlainTextEdit>(editor, u"fieldExpressionEdit"_s)->toPlainText(),
            u"DECIMAL(单价 * 数量, 2)"_s);
  EXPECT_EQ(part<QLineEdit>(editor, u"fieldNameEdit"_s)->text(), u"总价"_s);
  // Cancel stores nothing.
  QTest::mouseClick(part<QPushButton>(editor, u"cancelButton"_s), Qt::LeftButton);
  // Cancelling leaves only the template's original formula.
  EXPECT_EQ(store.current().formulas.size(), 1);
}

TEST_F(DataPanelEditorsTest, EditsACounterAndItsNextNumber) {
  open(label());
  // The stored next position is set before opening, so the dialog must show 40 rather than the
  // start value.
  store.setCounterNext(store.current().counters[0], 40);
  QTest::mouseClick(find<QWidget>(u"counterRow_箱号"_s)->findChild<QPushButton*>(u"chip"_s),
                    Qt::LeftButton);
  CounterEditorDialog* editor = panel->counterEditor();
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->windowTitle(), u"编辑流水号「箱号」"_s);
  EXPECT_EQ(editor->width(), 560);
  auto* next = part<QDoubleSpinBox>(editor, u"counterNextField"_s);
  auto* preview = part<QLabel>(editor, u"counterPreview"_s);
  EXPECT_EQ(next->value(), 40);
  // The preview shows three successive values from next 40 with step 1 (40, 41, 42), zero-padded
  // to 3 digits after C and separated by full-width spaces.
  EXPECT_EQ(preview->text(), u"C040　C041　C042　…"_s);

  typeInto(part<QLineEdit>(editor, u"counterPrefixEdit"_s), u"BOX-"_s);
  typeInto(part<QDoubleSpinBox>(editor, u"counterStepField"_s), u"5"_s);
  // Prefix and step apply live: step 5 from 40 gives 40, 45, 50.
  EXPECT_EQ(preview->text(), u"BOX-040　BOX-045　BOX-050　…"_s);
  typeInto(next, u"100"_s);
  EXPECT_EQ(preview->text(), u"BOX-100　BOX-105　BOX-110　…"_s);
  // Reset puts next back to the counter's start, which is 1 here.
  QTest::mouseClick(part<QPushButton>(editor, u"counterResetNextButton"_s), Qt::LeftButton);
  EXPECT_EQ(next->value(), 1);
  // Typed again so that the saved position is 100 and not the reset value.
  typeInto(next, u"100"_s);

  auto* save = part<QPushButton>(editor, u"saveButton"_s);
  EXPECT_EQ(save->text(), u"保存修改"_s);
  QTest::mouseClick(save, Qt::LeftButton);
  const document::Counter& saved = store.current().counters[0];
  EXPECT_EQ(saved.prefix, u"BOX-"_s);
  EXPECT_EQ(saved.step, 5);
  EXPECT_EQ(saved.digits, 3);
  // The next position is not part of the definition. It is stored in the counter states, under a
  // key built from the counter and the template id.
  const std::string key = document::toStd(document::counterStateKey(saved, store.current().id));
  EXPECT_EQ(store.counterStates()[key]["next"].get<qint64>(), 100);
  auto* row = find<QWidget>(u"counterRow_箱号"_s);
  // The summary describes the definition only: start 1, step 5, 3 digits. The stored next of 100
  // does not appear in it.
  EXPECT_EQ(row->findChild<QLabel*>(u"summary"_s)->text(), u"起始 1 · 步长 5 · 3 位"_s);
}

TEST_F(DataPanelEditorsTest, NewCounterDefaultsAndNameConflicts) {
  open(label());
  QTest::mouseClick(find<QPushButton>(u"countersSectionAdd"_s), Qt::LeftButton);
  CounterEditorDialog* editor = panel->counterEditor();
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->windowTitle(), u"新增流水号"_s);
  // A new counter starts with start 1, step 1 and 5 digits, unlike the 3 digits set on 箱号.
  EXPECT_EQ(part<QDoubleSpinBox>(editor, u"counterStartField"_s)->value(), 1);
  EXPECT_EQ(part<QDoubleSpinBox>(editor, u"counterStepField"_s)->value(), 1);
  EXPECT_EQ(part<QSpinBox>(editor, u"counterDigitsField"_s)->value(), 5);
  auto* resetBy = part<QComboBox>(editor, u"counterResetByBox"_s);
  EXPECT_EQ(resetBy->itemText(0), u"不重置，一直累加"_s);
  // Besides the no-reset entry, data variables such as 品名 can be chosen to reset by.
  EXPECT_NE(resetBy->findText(u"品名"_s), -1);
  auto* save = part<QPushButton>(editor, u"saveButton"_s);
  EXPECT_EQ(save->text(), u"添加"_s);
  EXPECT_FALSE(save->isEnabled());

  auto* name = part<QLineEdit>(editor, u"counterNameEdit"_s);
  auto* problem = part<QLabel>(editor, u"counterNameProblem"_s);
  // A counter name clashes with existing counters, calculated fields or system variables, and each
  // of these clashes disables saving.
  const QPair<QString, QString> conflicts[] = {{u"箱号"_s, u"已有同名流水号"_s},
                                               {u"到期日"_s, u"与计算字段重名"_s},
                                               {u"总数"_s, u"与系统变量重名"_s}};
  for (const auto& [typed, message] : conflicts) {
    typeInto(name, typed);
    EXPECT_EQ(problem->text(), message);
    EXPECT_FALSE(save->isEnabled());
  }
  typeInto(name, u"序列号"_s);
  // Hidden rather than checked by text, because only visibility marks the name as acceptable.
  EXPECT_TRUE(problem->isHidden());
  // The next number of a new counter follows its start until typed.
  typeInto(part<QDoubleSpinBox>(editor, u"counterStartField"_s), u"7"_s);
  EXPECT_EQ(part<QDoubleSpinBox>(editor, u"counterNextField"_s)->value(), 7);
  EXPECT_EQ(part<QLabel>(editor, u"counterPreview"_s)->text(), u"00007　00008　00009　…"_s);
  resetBy->setCurrentIndex(resetBy->findText(u"品名"_s));
  part<QCheckBox>(editor, u"counterSharedBox"_s)->setChecked(true);
  QTest::mouseClick(save, Qt::LeftButton);
  ASSERT_EQ(store.current().counters.size(), 2);
  const auto& added = store.current().counters[1];
  EXPECT_EQ(added.name, u"序列号"_s);
  EXPECT_EQ(added.start, 7);
  EXPECT_EQ(added.digits, 5);
  EXPECT_EQ(added.resetBy, u"品名"_s);
  EXPECT_TRUE(added.shared);
  // The start was not overridden: nothing stored for the new counter.
  EXPECT_FALSE(store.counterStates().contains("g:序列号"));
}

// An editor already open is only raised when another element asks for one: the request gets no
// editor to attach to, so what the open editor saves goes only where its opener wanted it.
TEST_F(DataPanelEditorsTest, AnOpenEditorIsRaisedNotHandedOver) {
  open(label());
  QTest::mouseClick(find<QPushButton>(u"fieldsSectionAdd"_s), Qt::LeftButton);
  FormulaEditorDialog* formula = panel->formulaEditor();
  ASSERT_TRUE(formula);
  // While one editor is open, further requests return null, so the requester has no dialog to
  // connect its saved handler to.
  EXPECT_EQ(panel->openFormulaEditor(), nullptr);
  EXPECT_EQ(panel->openFormulaEditor(u"到期日"_s), nullptr);
  EXPECT_EQ(panel->formulaEditor(), formula);
  // The request for 到期日 did not switch the open dialog into edit mode.
  EXPECT_EQ(formula->windowTitle(), u"新增计算字段"_s);
  formula->reject();

  QTest::mouseClick(find<QPushButton>(u"countersSectionAdd"_s), Qt::LeftButton);
  CounterEditorDialog* counter = panel->counterEditor();
  ASSERT_TRUE(counter);
  EXPECT_EQ(panel->openCounterEditor(), nullptr);
  EXPECT_EQ(panel->counterEditor(), counter);
  counter->reject();
  // Once closed, the next request opens an editor of its own.
  ASSERT_TRUE(testing::waitUntil([this] { return !panel->counterEditor(); }));
  CounterEditorDialog* own = panel->openCounterEditor();
  ASSERT_TRUE(own);
  int saved = 0;
  // The saved signal carries the new counter's name. This is how the opener learns what to insert.
  QObject::connect(own, &CounterEditorDialog::saved, [&](const QString& name) {
    ++saved;
    EXPECT_EQ(name, u"序列号"_s);
  });
  typeInto(part<QLineEdit>(own, u"counterNameEdit"_s), u"序列号"_s);
  QTest::mouseClick(part<QPushButton>(own, u"saveButton"_s), Qt::LeftButton);
  // Exactly one emission, from this dialog's own save.
  EXPECT_EQ(saved, 1);
}

// Counter values in the panel's previews continue from the stored position, estimated for the
// preview row, and follow a commit (a finished print job) at once.
TEST_F(DataPanelEditorsTest, CounterPreviewsFollowTheStoredPosition) {
  auto tpl = label();
  // A formula that reads the counter makes the counter position visible in a field row's value.
  tpl.formulas.append({u"箱标"_s, u"\"箱\" & 箱号"_s, {}, {}});
  data::DataSource source;
  source.columns = {u"品名"_s};
  // Three data rows allow preview row 2 to be selected.
  source.rows = {{{u"品名"_s, u"苹果"_s}}, {{u"品名"_s, u"梨"_s}}, {{u"品名"_s, u"桃"_s}}};
  source.sourceName = u"a.csv"_s;
  open(tpl, source);
  const document::Counter& box = store.current().counters[0];
  const std::string key = document::toStd(document::counterStateKey(box, store.current().id));
  // An initial position of 40 is committed under the counter's state key, as a finished print job
  // would do.
  store.commitCounterStates(document::Json{{key, {{"next", 40}}}});
  auto* row = find<QWidget>(u"fieldRow_箱标"_s);
  ASSERT_TRUE(row);
  auto result = [&] { return row->findChild<QLabel*>(u"value"_s)->text(); };
  struct Case {
    int previewRow;
    qint64 stored;
    const char16_t* expected;
  };
  // The row value is the stored position advanced by the preview row at step 1: row 0 with 40
  // gives C040, row 2 with 40 gives C042, row 2 with 77 gives C079.
  const Case cases[] = {{0, 40, u"箱C040"}, {2, 40, u"箱C042"}, {2, 77, u"箱C079"}};
  for (const auto& c : cases) {
    store.setPreviewRow(c.previewRow);
    // As a finished print job does: the store's mirror of the positions is updated.
    store.commitCounterStates(document::Json{{key, {{"next", c.stored}}}});
    EXPECT_EQ(result(), QString::fromUtf16(c.expected)) << c.previewRow << " " << c.stored;
  }
  // The element's own value button shows the stored 77 with no preview-row offset.
  EXPECT_EQ(find<QPushButton>(u"valueButton_"_s + idOf(u"箱"_s))->text(), u"C077"_s);
}

}  // namespace
}  // namespace kestrel::ui
