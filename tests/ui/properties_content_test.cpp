// The content block of text and barcode elements: fixed or variable content, renaming the
// variable, shared variables, the insert list, the preview with placeholder errors, the
// display rule with its help window, and focusing the text on request.
#include "properties_fixture.h"

#include "document/template_codec.h"
#include "ui/properties/barcode_part.h"
#include "ui/properties/content_block.h"
#include "ui/properties/rule_help_window.h"
#include "ui/properties/text_fields.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace kestrel::ui {
namespace {

using document::ElementType;
using document::Json;
using document::LabelElement;

class PropertiesContentTest : public testing::PropertiesFixture {
 protected:
  ContentBlock* block() const { return elementPage()->contentBlock(); }
  // Dereferences the stored element's content without a check, so it is only called for text and
  // barcode elements, which hold content.
  QString content(const QString& id) const { return *stored(id).content(); }
};

// Each case loads a fresh template with its variable defaults, adds one element, and presses the
// mode button opposite the one that starts checked. It then checks the rewritten content, exactly
// one undo step, the stored default, and that a second press adds nothing.
TEST_F(PropertiesContentTest, VariableAndFixedContent) {
  struct Case {
    const char* name;
    ElementType type;
    QString elementName;
    QString content;
    QList<QPair<QString, QString>> defaults;
    bool toVariable;
    QString expectedContent;
    // The default the template must hold for the variable after the switch; nullopt skips the
    // check for the switches to fixed content.
    std::optional<QPair<QString, QString>> expectedDefault;
  };
  const Case cases[] = {
      {"a label before the value stays in front",
       ElementType::Text,
       QStringLiteral("批号"),
       QStringLiteral("批号：A123"),
       {},
       true,
       QStringLiteral("批号：{{批号}}"),
       qMakePair(QStringLiteral("批号"), QStringLiteral("A123"))},
      {"an existing default is kept",
       ElementType::Text,
       QStringLiteral("批号"),
       QStringLiteral("批号：A123"),
       {{QStringLiteral("批号"), QStringLiteral("B9")}},
       true,
       QStringLiteral("批号：{{批号}}"),
       qMakePair(QStringLiteral("批号"), QStringLiteral("B9"))},
      {"a bar code becomes its own variable",
       ElementType::Barcode,
       QStringLiteral("条码"),
       QStringLiteral("6901234567892"),
       {},
       true,
       QStringLiteral("{{条码}}"),
       qMakePair(QStringLiteral("条码"), QStringLiteral("6901234567892"))},
      {"fixed takes the preview value",
       ElementType::Text,
       QStringLiteral("品名"),
       QStringLiteral("{{品名}}"),
       {{QStringLiteral("品名"), QStringLiteral("示例产品名称")}},
       false,
       QStringLiteral("示例产品名称"),
       std::nullopt},
      {"fixed keeps an unknown variable's name",
       ElementType::Text,
       QStringLiteral("文本"),
       QStringLiteral("规格：{{规格}}"),
       {},
       false,
       QStringLiteral("规格：规格"),
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    document::LabelTemplate tpl = document::newTemplate();
    for (const auto& [name, value] : c.defaults) tpl.variableDefaults.set(name, value);
    // Loading a template per case gives every case the same starting state, which the steps() == 1
    // checks depend on.
    store.loadTemplate(tpl);
    // Text elements keep their content under "text", barcodes under "value".
    const std::string key = c.type == ElementType::Text ? "text" : "value";
    const LabelElement e = add(
        c.type, Json{{"name", document::toStd(c.elementName)}, {key, document::toStd(c.content)}});
    // In the first case, "批号：A123" on an element named 批号 becomes "批号：{{批号}}". The element name
    // becomes the variable, the text after the prefix becomes its default, and an existing default
    // such as B9 is not overwritten.
    QToolButton* button = c.toVariable ? block()->variableButton() : block()->fixedButton();
    QToolButton* other = c.toVariable ? block()->fixedButton() : block()->variableButton();
    // Precondition: the new element starts in the other mode, so the click is a real switch and
    // not a repeated press.
    EXPECT_TRUE(other->isChecked());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(content(e.id), c.expectedContent);
    EXPECT_EQ(steps(), 1);
    EXPECT_TRUE(button->isChecked());
    EXPECT_FALSE(other->isChecked());
    if (c.expectedDefault) {
      // value() reads the template-wide default, so the check fails if the switch forgot to record
      // the old text as the variable's default.
      EXPECT_EQ(store.current().variableDefaults.value(c.expectedDefault->first),
                c.expectedDefault->second);
    }
    // Pressing it again changes nothing.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(steps(), 1);
    EXPECT_TRUE(button->isChecked());
  }
}

// Two elements use 批号. The second one's prefix "批号：" is kept fixed while its variable is renamed,
// and the first element's placeholder must stay untouched.
TEST_F(PropertiesContentTest, RenamingTheVariableOfThisElementOnly) {
  const LabelElement other = add(ElementType::Text, Json{{"name", "副标"}, {"text", "{{批号}}"}});
  const LabelElement e = add(ElementType::Text, Json{{"name", "批号"}, {"text", "批号：{{批号}}"}});
  QWidget* row = block()->variableField()->parentWidget();
  EXPECT_EQ(row->findChild<QLabel*>()->text(), QStringLiteral("变量名（前缀「批号：」保持固定）"));
  EXPECT_EQ(block()->variableField()->text(), QStringLiteral("批号"));
  // The note names every other element that uses the same variable, here 副标, by its element name.
  EXPECT_EQ(block()->sharedNote()->text(),
            QStringLiteral("变量「批号」同时被 副标 使用，导入表格时共用同一列；若需单独一列，"
                           "请改成不同的变量名。"));
  // Braces are dropped; a blank name is ignored.
  typeAndEnter(block()->variableField(), QStringLiteral("{{批次}}"));
  EXPECT_EQ(content(e.id), QStringLiteral("批号：{{批次}}"));
  EXPECT_EQ(content(other.id), QStringLiteral("{{批号}}"));
  // Once renamed to 批次, no other element shares the variable, so the note goes away.
  EXPECT_TRUE(block()->sharedNote()->isHidden());
  typeAndEnter(block()->variableField(), QStringLiteral(" "));
  EXPECT_EQ(content(e.id), QStringLiteral("批号：{{批次}}"));
  // The blank name is rejected and the field shows the stored name again. The step count stays at
  // the rename's single step.
  EXPECT_EQ(block()->variableField()->text(), QStringLiteral("批次"));
  EXPECT_EQ(steps(), 1);

  typeAndLeave(block()->contentBox(), QStringLiteral("{{批次}}"));
  // With no fixed prefix the row caption changes to the column-name wording.
  EXPECT_EQ(row->findChild<QLabel*>()->text(), QStringLiteral("变量名（对应 Excel 列名）"));
  typeAndLeave(block()->contentBox(), QStringLiteral("{{a}}-{{b}}"));
  // Content with two placeholders has no single variable to rename, so the whole row is hidden;
  // the two content edits bring the count to 3.
  EXPECT_TRUE(row->isHidden());
  EXPECT_EQ(steps(), 3);
}

// Typing into the content box writes nothing until focus leaves it. The preview then resolves
// {{品名}} through the template default 苹果.
TEST_F(PropertiesContentTest, ContentBoxCommitsOnLeavingAndShowsTheResolvedValue) {
  document::LabelTemplate tpl = document::newTemplate();
  tpl.variableDefaults.set(QStringLiteral("品名"), QStringLiteral("苹果"));
  store.loadTemplate(tpl);
  const LabelElement e = add(ElementType::Text, Json{{"text", "固定"}});
  AreaField* box = block()->contentBox();
  box->setFocus();
  box->selectAll();
  typeText(box, QStringLiteral("名称：{{品名}}"));
  EXPECT_EQ(content(e.id), QStringLiteral("固定"));  // not yet: still typing
  box->clearFocus();
  EXPECT_EQ(content(e.id), QStringLiteral("名称：{{品名}}"));
  EXPECT_EQ(block()->previewText()->text(), QStringLiteral("名称：苹果"));
  EXPECT_TRUE(block()->previewErrors()->isHidden());

  typeAndLeave(box, QStringLiteral("{{=1/0}}"));
  // Division by zero inside a placeholder turns the preview into the error marker and fills the
  // error list; each committed content is one step, so 2 in all.
  EXPECT_EQ(block()->previewText()->text(), QStringLiteral("#错误"));
  EXPECT_FALSE(block()->previewErrors()->isHidden());
  EXPECT_TRUE(block()->previewErrors()->text().contains(QStringLiteral("除数不能为 0")));
  EXPECT_EQ(steps(), 2);
}

TEST_F(PropertiesContentTest, CountersInThePreviewContinueFromTheirStoredPosition) {
  document::LabelTemplate tpl = document::newTemplate();
  document::Counter counter;
  counter.name = QStringLiteral("序号");
  // With 3 digits the first preview value 1 is padded to 001.
  counter.digits = 3;
  tpl.counters.append(counter);
  store.loadTemplate(tpl);
  add(ElementType::Text, Json{{"text", "No.{{序号}}"}});
  EXPECT_EQ(block()->previewText()->text(), QStringLiteral("No.001"));
  // A finished print job moves the stored position; the preview follows at once.
  const std::string key =
      document::toStd(document::counterStateKey(store.current().counters[0], store.current().id));
  // The state key is built from the counter and the template id; setting next to 57 makes the
  // preview show 057, still padded to 3 digits.
  store.commitCounterStates(Json{{key, {{"next", 57}}}});
  EXPECT_EQ(block()->previewText()->text(), QStringLiteral("No.057"));
  // Counter positions are no edit of the label.
  EXPECT_EQ(steps(), 0);
}

TEST_F(PropertiesContentTest, InsertListAppendsToTheContent) {
  document::LabelTemplate tpl = document::newTemplate();
  tpl.formulas.append(
      document::Formula{QStringLiteral("总价"), QStringLiteral("单价 * 数量"), {}, {}});
  store.loadTemplate(tpl);
  const LabelElement e = add(ElementType::Text, Json{{"text", "价格 {{单价}}"}});
  InsertBox* insert = block()->insertBox();
  insert->fill();
  QStringList entries;
  // Entries are trimmed before comparison, so leading or trailing spaces in item texts do not
  // matter.
  for (int i = 0; i < insert->count(); ++i) entries.append(insert->itemText(i).trimmed());
  EXPECT_EQ(entries.first(), QStringLiteral("选择后插入到内容末尾…"));
  for (const QString& expected :
       {QStringLiteral("数据变量（来自表格 / 默认值）"), QStringLiteral("单价"),
        QStringLiteral("ƒ 总价 = 单价 * 数量"), QStringLiteral("＋ 新建计算字段…"),
        QStringLiteral("＋ 新建流水号…"), QStringLiteral("今天 — 打印当天日期，如 2026-10-25"),
        QStringLiteral("每 4 位加空格：{{条码 | group:4:space}}")})
    EXPECT_TRUE(entries.contains(expected)) << expected.toStdString();
  // A calculated field is listed as one, never as a data variable.
  EXPECT_FALSE(entries.contains(QStringLiteral("总价")));

  // The first choice below the prompt is the first data variable; the list resets after.
  insert->setFocus();
  // One Down from the prompt picks the first data variable 单价, which is appended as a placeholder
  // after the existing one. The box returns to the prompt so the next choice works the same way.
  QTest::keyClick(insert, Qt::Key_Down);
  EXPECT_EQ(content(e.id), QStringLiteral("价格 {{单价}}{{单价}}"));
  EXPECT_EQ(insert->currentIndex(), 0);
  EXPECT_EQ(steps(), 1);

  QStringList asked;
  QObject::connect(panel.get(), &PropertiesPanel::newCalculatedFieldRequested,
                   [&](const QString& id) { asked.append(id); });
  // Picking the new-calculated-field entry writes nothing itself; it asks the panel's owner
  // through newCalculatedFieldRequested with the element id. appendToContent is how the new name
  // is then added as a placeholder.
  typeText(insert, QStringLiteral("＋ 新建计算"));
  EXPECT_EQ(asked, QStringList{e.id});
  panel->appendToContent(e.id, QStringLiteral("到期日"));
  EXPECT_EQ(content(e.id), QStringLiteral("价格 {{单价}}{{单价}}{{到期日}}"));
}

TEST_F(PropertiesContentTest, FocusElementTextSelectsTheWholeText) {
  const LabelElement e = add(ElementType::Text, Json{{"text", "第一行\n第二行"}});
  const LabelElement code = add(ElementType::Barcode);
  emit events.focusElementText(code.id);  // not a text element: nothing
  EXPECT_FALSE(block()->contentBox()->hasFocus());
  store.select({e.id});
  emit events.focusElementText(QStringLiteral("another"));
  EXPECT_FALSE(block()->contentBox()->hasFocus());
  emit events.focusElementText(e.id);
  EXPECT_TRUE(block()->contentBox()->hasFocus());
  // QTextCursor::selectedText reports the line break as U+2029, so the expected text joins the two
  // lines with ParagraphSeparator.
  EXPECT_EQ(block()->contentBox()->textCursor().selectedText(),
            QStringLiteral("第一行") + QChar(QChar::ParagraphSeparator) + QStringLiteral("第二行"));
}

TEST_F(PropertiesContentTest, DisplayRuleWithItsPreviewAndHelp) {
  const LabelElement e = add(ElementType::Barcode, Json{{"value", "6901234567892"}});
  auto* code = qobject_cast<BarcodePart*>(elementPage()->kindPart());
  // The rule preview row stays hidden while the rule is empty.
  EXPECT_TRUE(code->rulePreview()->parentWidget()->isHidden());
  typeAndLeave(code->ruleField(), QStringLiteral("insert:*4:space;bogus"));
  // The rule is stored as typed, unknown parts included. The preview applies the part it
  // understands, a space after every 4 digits, and the last label in the row names the part it
  // could not read.
  EXPECT_EQ(stored(e.id).barcode()->displayRule, QStringLiteral("insert:*4:space;bogus"));
  EXPECT_EQ(code->rulePreview()->text(), QStringLiteral("6901 2345 6789 2"));
  auto* errors = code->rulePreview()->parentWidget()->findChildren<QLabel*>().last();
  EXPECT_EQ(errors->text(), QStringLiteral("无法识别规则「bogus」"));

  QTest::mouseClick(code->ruleHelpButton(), Qt::LeftButton);
  RuleHelpWindow* help = code->ruleHelp();
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->windowTitle(), QStringLiteral("显示规则语法说明"));
  QPushButton* use = nullptr;
  for (auto* b : help->findChildren<QPushButton*>())
    if (b->text() == QStringLiteral("使用此规则")) {
      use = b;
      break;
    }
  ASSERT_NE(use, nullptr);
  // The help window's button replaces the rule in the store and in the field, then the window
  // closes. ruleHelp() becomes null once the event loop has run. Two rule writes give 2 steps.
  QTest::mouseClick(use, Qt::LeftButton);
  EXPECT_EQ(stored(e.id).barcode()->displayRule, QStringLiteral("insert:*3:space"));
  EXPECT_EQ(code->ruleField()->toPlainText(), QStringLiteral("insert:*3:space"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return code->ruleHelp() == nullptr; }));
  EXPECT_EQ(steps(), 2);
}

}  // namespace
}  // namespace kestrel::ui
