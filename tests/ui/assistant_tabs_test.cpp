// The assistant's edit and naming tabs and the calculated-field editor's formula assistant
// against the chat server of the test services: a round applied as one undo step, the
// conversation sent with the next instruction, a failed reply leaving the document alone, a swap
// of names applied at once, and a drafted formula that reaches the editor but not the document.
#include "ui/assistant/assistant_dialog.h"
#include "ui/assistant/edit_tab.h"
#include "ui/assistant/formula_assist_box.h"
#include "ui/assistant/names_tab.h"
#include "ui/data/formula_editor_dialog.h"
#include "ui/text/messages.h"

#include "assistant/assistant_fixture.h"
#include "assistant/edit_prompt.h"
#include "assistant/json_extraction.h"
#include "document/document_store.h"
#include "host/chat/llm_chat.h"
#include "host/chat_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace kestrel;
using namespace Qt::StringLiterals;
namespace chat = kestrel::host::chat::testing;

namespace {

// KESTREL_SCREENSHOTS=folder keeps a picture of a tab for looking at it.
void keepScreenshot(QWidget& widget, const QString& name) {
  // Screenshots are written only when the variable names a folder; otherwise nothing is saved.
  const QString folder = qEnvironmentVariable("KESTREL_SCREENSHOTS");
  if (!folder.isEmpty()) widget.grab().save(folder + u'/' + name + u".png"_s);
}

class AssistantTabsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KESTREL_REQUIRE_CHAT_SERVICE();
    host::chat::registerChatCommands(commands);
  }

  // Starts from the defaults switched to the custom provider, then points the base URL, key and
  // model at the test chat server.
  assistant::ConnectionSettings settingsFor(const std::string& model) {
    assistant::ConnectionSettings s =
        assistant::switchProvider(assistant::defaultSettings(), u"custom"_s, QString());
    s.baseUrl = QString::fromStdString(chat::chatUrl() + "/v1");
    s.apiKey = QString::fromStdString(chat::chatKey());
    s.model = QString::fromStdString(model);
    return s;
  }

  // The process id keeps scripts of concurrent test programs apart. For example, name "ui-edit"
  // with pid 4242 writes the script under "ui-edit-4242" and returns "script-ui-edit-4242" as the
  // model name.
  std::string script(const std::string& name, const std::string& content) {
    const std::string model = name + "-" + std::to_string(QCoreApplication::applicationPid());
    chat::writeChatScript(QString::fromStdString(model), {{"status", 200}, {"content", content}});
    return "script-" + model;
  }

  // Uses EXPECT rather than ASSERT because ASSERT cannot return a value. A missing child is
  // recorded as a failure and null is returned.
  template <typename T>
  T* find(QWidget* root, const QString& name) {
    T* found = root->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
  }

  host::CommandTable commands;
  document::DocumentStore store{assistant::testing::assistantTemplate()};
  QStringList status;
};

TEST_F(AssistantTabsTest, ARoundAppliesAsOneUndoStepAndTravelsWithTheNext) {
  ui::EditTab tab(commands, store, [this](const QString& text) { status.append(text); });
  tab.resize(840, 700);
  tab.show();
  const document::LabelTemplate before = store.current();
  const int undoBefore = int(store.past().size());
  // The reply has two operations. The removal names an id that no element has, so it is skipped,
  // which is the one ignored instruction counted below.
  tab.setSettings(settingsFor(script(
      "ui-edit", R"({"ops":[{"op":"update","id":"title","patch":{"fontSize":14,"bold":true}},)"
                 R"({"op":"remove","id":"nowhere"}],"note":"标题加粗放大"})")));
  auto* input = find<QPlainTextEdit>(&tab, u"editInstruction"_s);
  auto* send = find<QPushButton>(&tab, u"editSubmit"_s);
  EXPECT_FALSE(send->isEnabled());  // nothing typed yet
  input->setPlainText(u"标题加粗，字号改成 14"_s);
  ASSERT_TRUE(send->isEnabled());
  // The spy is made before the click so that the finished signal cannot be missed.
  QSignalSpy done(&tab, &ui::EditTab::finished);
  QTest::mouseClick(send, Qt::LeftButton);
  EXPECT_EQ(send->text(), u"AI 正在思考…"_s);
  ASSERT_TRUE(done.wait(30000));

  EXPECT_EQ(find<QLabel>(&tab, u"editNote"_s)->text(), u"标题加粗放大"_s);
  EXPECT_EQ(find<QLabel>(&tab, u"editChanges"_s)->text(),
            u"• 修改「标题」：字号 12 → 14，加粗 否 → 是"_s);
  EXPECT_FALSE(find<QLabel>(&tab, u"editBefore"_s)->pixmap().isNull());
  EXPECT_FALSE(find<QLabel>(&tab, u"editAfter"_s)->pixmap().isNull());
  EXPECT_EQ(find<QWidget>(&tab, u"editSkippedToggle"_s)->property("text").toString(),
            u"忽略了 1 条无法执行的指令"_s);
  keepScreenshot(tab, u"edit-result"_s);
  // Nothing reaches the document before "应用到模板".
  EXPECT_EQ(store.current(), before);

  QTest::mouseClick(find<QPushButton>(&tab, u"editApply"_s), Qt::LeftButton);
  // Applying writes the change and the note lines, and adds a single undo entry for the whole
  // round.
  EXPECT_EQ(store.current().elements[0].text()->fontSize, 14);
  EXPECT_EQ(int(store.past().size()), undoBefore + 1);
  EXPECT_EQ(store.current().id, before.id);
  EXPECT_TRUE(store.isDirty());
  EXPECT_EQ(find<QLabel>(&tab, u"editLine"_s)->text(),
            u"已应用 1 项修改，不满意可按 Ctrl+Z 撤销。可以继续输入下一步要求。"_s);
  EXPECT_EQ(status, QStringList({u"AI 已修改 1 项"_s}));
  EXPECT_TRUE(input->toPlainText().isEmpty());
  keepScreenshot(tab, u"edit-applied"_s);
  EXPECT_EQ(find<QLabel>(&tab, u"editRounds"_s)->text(),
            u"本次会话已改 1 轮，可以继续说「再大一点」这类相对要求"_s);

  // The next instruction carries the round; a reply that is not JSON changes nothing.
  const std::string broken = script("ui-edit-broken", "抱歉，我做不到。");
  tab.setSettings(settingsFor(broken));
  input->setPlainText(u"再大一点"_s);
  QTest::mouseClick(send, Qt::LeftButton);
  ASSERT_TRUE(done.wait(30000));
  EXPECT_EQ(find<QLabel>(&tab, u"editLine"_s)->text(), assistant::kNotJson);
  // The failed round is not added to the conversation, so one round remains.
  EXPECT_EQ(tab.rounds().size(), 1);
  host::Json request;
  // The request sent with the broken model is found in the server log. Its second message holds
  // the earlier round followed by the new instruction.
  for (const host::Json& entry : chat::chatLog())
    if (entry["body"].is_object() && entry["body"].value("model", "") == broken) request = entry;
  const QString user = QString::fromStdString(request["body"]["messages"][1]["content"]);
  EXPECT_TRUE(
      user.endsWith(u"之前几轮修改：\n1. 用户：标题加粗，字号改成 14\n   结果：标题加粗放大\n\n"
                    u"用户这次的要求：再大一点"_s))
      << user.toStdString();

  // One undo restores the label as it was before the round.
  store.undo();
  // One undo takes the elements back to the state before the applied round.
  EXPECT_EQ(store.current().elements, before.elements);
}

TEST_F(AssistantTabsTest, NamesSwapInOneStepKeepingTheirDefaults) {
  ui::NamesTab tab(commands, store, [this](const QString& text) { status.append(text); });
  tab.resize(840, 600);
  tab.show();
  EXPECT_EQ(find<QLabel>(&tab, u"namesVariables"_s)->text(),
            u"当前 4 个变量：文本2、字段3、流水号、条码"_s);
  // 文本2 and 字段3 swap names. Applying the renames one after the other would merge both into one
  // name, so the test checks that each keeps its own default and mapping.
  tab.setSettings(
      settingsFor(script("ui-names", R"({"renames":[{"from":"文本2","to":"字段3","reason":"交换"},)"
                                     R"({"from":"字段3","to":"文本2","reason":"交换"},)"
                                     R"({"from":"条码","to":"商品条码","reason":"一维条码"}]})")));
  QSignalSpy done(&tab, &ui::NamesTab::finished);
  QTest::mouseClick(find<QPushButton>(&tab, u"namesSuggest"_s), Qt::LeftButton);
  ASSERT_TRUE(done.wait(30000));
  QTableWidget* table = tab.table();
  ASSERT_EQ(table->rowCount(), 3);
  auto* apply = find<QPushButton>(&tab, u"namesApply"_s);
  EXPECT_EQ(apply->text(), u"应用所选 3 项"_s);
  // Unticking the third row drops the 条码 rename, and the button count follows at once.
  table->item(2, 0)->setCheckState(Qt::Unchecked);
  EXPECT_EQ(apply->text(), u"应用所选 2 项"_s);
  keepScreenshot(tab, u"names-table"_s);
  const int undoBefore = int(store.past().size());
  QTest::mouseClick(apply, Qt::LeftButton);
  EXPECT_EQ(int(store.past().size()), undoBefore + 1);
  const document::LabelTemplate& tpl = store.current();
  // The first text now reads 字段3, and the defaults and column mapping moved with the names.
  EXPECT_EQ(tpl.elements[0].text()->text, u"{{字段3}}"_s);
  EXPECT_EQ(tpl.variableDefaults.value(u"字段3"_s), u"苹果汁"_s);
  EXPECT_EQ(tpl.variableDefaults.value(u"文本2"_s), u"B2026"_s);
  EXPECT_EQ(tpl.mapping.value(u"字段3"_s), u"品名列"_s);
  EXPECT_EQ(tpl.elements[2].barcode()->value, u"{{条码}}"_s);  // unticked
  EXPECT_EQ(status, QStringList({u"已重命名 2 个变量"_s}));
  EXPECT_EQ(find<QLabel>(&tab, u"namesLine"_s)->text(), u"已重命名 2 个变量，可按 Ctrl+Z 撤销。"_s);
}

}  // namespace

// One sentence in the calculated-field editor: the saved connection is read in the background,
// the drafted formula and its name fill the editor, a name the template lacks is warned about,
// and the document is untouched until the editor saves.
TEST_F(AssistantTabsTest, AFormulaDraftFillsTheEditorOnly) {
  QTemporaryDir folder;
  // The stores live in a temporary folder. The inner block ends before the editor opens, so the
  // settings are already saved when the box reads them.
  auto stores = std::make_shared<host::StoreRegistry>(folder.path(), std::chrono::milliseconds(0));
  {
    auto settingsStore = stores->open(assistant::kSettingsFile);
    const auto saved = assistant::saveSettings(
        *settingsStore, *ui::programSecretStore(stores->folder()),
        settingsFor(
            script("ui-formula",
                   R"({"expr":"字段3 & 数量","name":"批号数量","explanation":"批号接数量"})")));
    ASSERT_TRUE(saved.ok()) << saved.error().toStdString();
  }
  ui::text::Messages messages;
  ui::FormulaEditorDialog editor(store, messages, QString());
  auto* box = new ui::FormulaAssistBox(commands, stores, store, editor);
  editor.setAssistBox(box);
  editor.show();
  auto* input = find<QLineEdit>(&editor, u"formulaAssistInput"_s);
  auto* button = find<QPushButton>(&editor, u"formulaAssistButton"_s);
  input->setText(u"批号后面接上数量"_s);
  // The button turns to "生成" and enables only after the saved connection has been read in the
  // background.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return button->isEnabled() && button->text() == u"生成"_s; }, 10000));

  const document::LabelTemplate before = store.current();
  QSignalSpy finished(box, &ui::FormulaAssistBox::finished);
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(button->text(), u"思考中…"_s);
  ASSERT_TRUE(finished.wait(20000));
  keepScreenshot(editor, u"formula-assist"_s);
  EXPECT_EQ(find<QPlainTextEdit>(&editor, u"fieldExpressionEdit"_s)->toPlainText(),
            u"字段3 & 数量"_s);
  EXPECT_EQ(editor.fieldNameText(), u"批号数量"_s);
  EXPECT_EQ(find<QLabel>(&editor, u"formulaAssistHint"_s)->text(), u"批号接数量"_s);
  auto* warnings = find<QLabel>(&editor, u"formulaAssistWarnings"_s);
  EXPECT_TRUE(warnings->isVisible());
  // The draft uses 数量, which is not a variable of the template, so a warning shows.
  EXPECT_EQ(warnings->text(), u"「数量」不是模板里的变量，请改成实际的变量名"_s);
  // The draft fills only the editor; the document changes only when the editor saves.
  EXPECT_EQ(store.current(), before);
  EXPECT_EQ(button->text(), u"生成"_s);
}
