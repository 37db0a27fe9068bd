// New, Open and Save from the main window: the unsaved-changes question, file failures in
// alert boxes, and files that parse back.
#include "modal_script_fixture.h"

#include "document/document_store.h"
#include "document/sample_templates.h"
#include "document/template_file.h"
#include "host/fake_dialogs.h"
#include "ui/document_commands.h"
#include "ui/main_window.h"
#include "ui/top_bar.h"
#include "ui/unsaved_changes_dialog.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>

namespace kestrel::ui {
namespace {

using testing::ModalScript;
using testing::press;

// Builds a MainWindow over the shared store with fake dialogs and real disk access, so files saved
// by the window land in the temporary folder and can be read back.
class DocumentCommandsTest : public ::testing::Test {
 protected:
  // The folder must be valid before any test builds paths from it; the window gets the same
  // dialogs object, so answers queued on it reach the window's commands.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    window = std::make_unique<MainWindow>(
        store, host::HostServices{dialogs, std::make_shared<host::FileAccess>(), nullptr, {}});
  }

  // An edit with history, so the document is dirty and differs from a new one.
  void editDocument() {
    // Width 80 is checked later: a save made from the question must write 80, and New must keep
    // whatever width the store then has.
    store.setLabelSize(document::Json{{"widthMm", 80}});
    ASSERT_TRUE(store.isDirty());
  }

  // True only when the id differs from the one recorded before the command and the name is the
  // default 未命名标签, so a document that was kept reads false.
  bool isFreshDocument() const {
    return store.current().id != originalId && store.current().name == QStringLiteral("未命名标签");
  }

  QString path(const QString& name) const { return dir.filePath(name); }

  void writeFile(const QString& name, const QByteArray& bytes) {
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  // Returns an empty string when the file cannot be opened; parsing that then fails the check
  // instead of stopping the test here.
  static QString readFile(const QString& filePath) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
  }

  QTemporaryDir dir;
  std::shared_ptr<host::FakeDialogs> dialogs = std::make_shared<host::FakeDialogs>();
  document::DocumentStore store;
  // Initialised from the store's starting document, which works because store is declared, and so
  // constructed, first; tests reassign it after loading a sample.
  QString originalId = store.current().id;
  std::unique_ptr<MainWindow> window;
};

// What the user answers: buttons pressed in order on the question, and what the save dialog
// answers if one is asked.
struct UnsavedCase {
  const char* name;
  // When true, editDocument runs first; a clean document must run New without any question.
  bool dirty;
  // Button texts in press order; each press is expected to land on the unsaved-changes question.
  QStringList presses;
  std::optional<QString> saveAnswer;  // relative to the test folder; "missing/…" fails
  // Both the command's return value and isFreshDocument must equal this.
  bool expectNew;
  // Save dialogs opened during the command; a save dialog that was cancelled still counts one.
  int expectSaveDialogs;
};

TEST_F(DocumentCommandsTest, NewAsksBeforeReplacingAModifiedDocument) {
  // In the cancelled-save cases no answer is queued, so the save dialog yields nothing and the
  // question is pressed again.
  const UnsavedCase cases[] = {
      {"clean document runs at once", false, {}, std::nullopt, true, 0},
      {"cancel does nothing", true, {QStringLiteral("取消")}, std::nullopt, false, 0},
      {"don't save runs New", true, {QStringLiteral("不保存")}, std::nullopt, true, 0},
      {"save then New", true, {QStringLiteral("保存")}, QStringLiteral("kept"), true, 1},
      {"cancelled save keeps the question",
       true,
       {QStringLiteral("保存"), QStringLiteral("取消")},
       std::nullopt,
       false,
       1},
      {"cancelled save, then don't save",
       true,
       {QStringLiteral("保存"), QStringLiteral("不保存")},
       std::nullopt,
       true,
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Reloading the sample gives each case the same clean start, whatever the previous case left.
    store.loadTemplate(document::sampleProductLabel());
    originalId = store.current().id;
    if (c.dirty) editDocument();
    // Read after the optional edit, so 80 in dirty cases and the sample's width otherwise; New
    // must leave it unchanged.
    const double width = store.current().label.widthMm;
    *dialogs = host::FakeDialogs();
    // Queued after the reset above, so only this case's answer is waiting.
    if (c.saveAnswer) dialogs->queueAnswer(path(*c.saveAnswer));

    QStringList titles;
    std::deque<ModalScript::Step> steps;
    for (const QString& button : c.presses) {
      // Each step records the modal's title before choosing its button, so the loop below can
      // check that every press met the same question.
      steps.push_back([&titles, button](QWidget* modal) {
        titles << modal->windowTitle();
        return testing::buttonWithText(modal, button);
      });
    }
    // The script must exist before newDocument, since the modals open and are answered inside that
    // call.
    ModalScript script(std::move(steps));
    const bool ran = window->commands().newDocument();

    // Zero remaining means every scripted press happened.
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(script.unexpected(), 0);
    EXPECT_EQ(ran, c.expectNew);
    EXPECT_EQ(isFreshDocument(), c.expectNew);
    EXPECT_EQ(store.current().label.widthMm, width);  // New keeps the label size
    EXPECT_EQ(dialogs->saveCount, c.expectSaveDialogs);
    // The question stays up after a cancelled save: every press met the same question.
    for (const QString& title : titles) EXPECT_EQ(title, QStringLiteral("保存当前标签？"));
    // The save answer has no extension; the file is looked for with .label.json appended.
    if (c.saveAnswer) {
      auto saved = document::parseTemplateFile(
          readFile(path(*c.saveAnswer + QStringLiteral(".label.json"))));
      ASSERT_TRUE(saved.ok()) << saved.error().toStdString();
      // The saved file carries the original id and the edited width 80, so the save ran before New
      // replaced the document.
      EXPECT_EQ(saved.value().tpl.id, originalId);
      EXPECT_EQ(saved.value().tpl.label.widthMm, 80);
    }
  }
}

TEST_F(DocumentCommandsTest, FailedSaveInsideTheQuestionShowsAlertAndKeepsTheQuestion) {
  editDocument();
  // The folder missing/folder does not exist, so writing there fails.
  dialogs->queueAnswer(path(QStringLiteral("missing/folder/x")));
  QString alertText;
  QString secondTitle;
  // Three modals in order: the question, the failure alert, then the question again.
  ModalScript script({press(QStringLiteral("保存")),
                      [&](QWidget* modal) -> QAbstractButton* {
                        auto* box = qobject_cast<QMessageBox*>(modal);
                        if (!box) return nullptr;
                        alertText = box->text();
                        return box->button(QMessageBox::Ok);
                      },
                      [&](QWidget* modal) {
                        secondTitle = modal->windowTitle();
                        return testing::buttonWithText(modal, QStringLiteral("不保存"));
                      }});
  // Only a question still on screen after the failed save can be answered "不保存".
  EXPECT_TRUE(window->commands().newDocument());
  EXPECT_EQ(script.remaining(), 0);
  EXPECT_TRUE(alertText.startsWith(QStringLiteral("保存失败"))) << alertText.toStdString();
  EXPECT_EQ(secondTitle, QStringLiteral("保存当前标签？"));
  EXPECT_TRUE(isFreshDocument());
  // No path is recorded, and the failed save created no folder.
  EXPECT_FALSE(store.filePath().has_value());
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("missing"))));
}

TEST_F(DocumentCommandsTest, QuestionShowsTheDescribedTexts) {
  editDocument();
  QString body;
  QStringList buttons;
  // Gathers every label and button text on the question, then cancels it.
  ModalScript script({[&](QWidget* modal) {
    for (auto* label : modal->findChildren<QLabel*>()) body += label->text();
    for (auto* button : modal->findChildren<QAbstractButton*>()) buttons << button->text();
    return testing::buttonWithText(modal, QStringLiteral("取消"));
  }});
  // Open asks the same question as New; cancelling returns false.
  EXPECT_FALSE(window->commands().openDocument());
  EXPECT_EQ(body, QStringLiteral("当前内容已修改。直接新建或打开后，这次编辑无法撤销找回。"));
  // Both lists are sorted so the check ignores button order.
  buttons.sort();
  QStringList expected{QStringLiteral("取消"), QStringLiteral("不保存"), QStringLiteral("保存")};
  expected.sort();
  EXPECT_EQ(buttons, expected);
  EXPECT_EQ(dialogs->openCount, 0);  // cancel stops before the file dialog
}

struct OpenFailureCase {
  const char* name;
  QByteArray content;
  text::Language language;
  QString expectedAlert;  // empty: any non-empty message
};

TEST_F(DocumentCommandsTest, OpenFailureLeavesTheDocumentAndShowsTheMessage) {
  const OpenFailureCase cases[] = {
      {"no elements or label", R"({"name":"x"})", text::Language::Zh,
       QStringLiteral("不是有效的标签模板文件")},
      {"no label, English", R"({"elements":[]})", text::Language::En,
       QStringLiteral("This is not a valid label template")},
      {"not an object", "[1,2]", text::Language::Zh, QStringLiteral("不是标签模板")},
      {"not JSON", "{ broken", text::Language::Zh, QString()},
      {"not UTF-8", "\xff\xfe{", text::Language::Zh, QString()},
  };
  // Made dirty once before the loop, so each Open first asks and is answered with the don't-save
  // button in the window's language.
  editDocument();
  // Snapshot compared after every case: a failed open must leave the document untouched.
  const auto before = store.current();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window->setLanguage(c.language);
    // Each case overwrites the same file, which the dialog answer then points at.
    writeFile(QStringLiteral("bad.label.json"), c.content);
    dialogs->queueAnswer(path(QStringLiteral("bad.label.json")));
    QString alert;
    ModalScript script({press(c.language == text::Language::En ? QStringLiteral("Don't save")
                                                               : QStringLiteral("不保存")),
                        [&](QWidget* modal) -> QAbstractButton* {
                          auto* box = qobject_cast<QMessageBox*>(modal);
                          if (!box) return nullptr;
                          alert = box->text();
                          return box->button(QMessageBox::Ok);
                        }});
    EXPECT_FALSE(window->commands().openDocument());
    EXPECT_EQ(script.remaining(), 0);
    if (c.expectedAlert.isEmpty()) {
      EXPECT_FALSE(alert.isEmpty());
    } else {
      EXPECT_EQ(alert, c.expectedAlert);
    }
    // A failed open keeps the edits, their undo history and the missing path, and sets no
    // transient text in the top bar.
    EXPECT_EQ(store.current(), before);
    EXPECT_TRUE(store.isDirty());
    EXPECT_TRUE(store.canUndo());
    EXPECT_FALSE(store.filePath().has_value());
    EXPECT_TRUE(window->topBar().transientText().isEmpty());
  }
}

TEST_F(DocumentCommandsTest, OpenLoadsTheFileWithItsPath) {
  const QString file = path(QStringLiteral("good.label.json"));
  auto tpl = store.current();
  tpl.name = QStringLiteral("已存标签");
  {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Written with serialiseTemplate so the file is in the format Open parses.
    out.write(document::serialiseTemplate(tpl, std::nullopt).toUtf8());
  }
  dialogs->queueAnswer(file);
  // An empty script: the store is clean, so no question comes before the file dialog.
  ModalScript script({});
  ASSERT_TRUE(window->commands().openDocument());
  EXPECT_EQ(script.unexpected(), 0);
  // The open dialog offers exactly one filter.
  EXPECT_EQ(dialogs->lastOpenFilters.size(), 1);
  EXPECT_EQ(dialogs->lastOpenFilters.value(0).name, QStringLiteral("标签模板"));
  EXPECT_EQ(store.current().name, QStringLiteral("已存标签"));
  EXPECT_EQ(store.filePath(), file);
  EXPECT_FALSE(store.isDirty());
  EXPECT_EQ(window->topBar().transientText(), QStringLiteral("已打开模板"));
}

TEST_F(DocumentCommandsTest, SaveWritesAFileThatParsesBack) {
  editDocument();
  // The answer has no extension; the written path below shows .label.json appended.
  dialogs->queueAnswer(path(QStringLiteral("chosen")));
  ModalScript script({});
  ASSERT_TRUE(window->commands().save());
  EXPECT_EQ(script.unexpected(), 0);

  const QString written = path(QStringLiteral("chosen.label.json"));
  EXPECT_EQ(dialogs->lastSaveName, QStringLiteral("示例 · 产品标签.label.json"));
  EXPECT_EQ(dialogs->lastSaveFilter.name, QStringLiteral("标签模板"));
  EXPECT_EQ(store.filePath(), written);
  EXPECT_FALSE(store.isDirty());
  EXPECT_EQ(window->topBar().transientText(), QStringLiteral("已保存"));
  auto parsed = document::parseTemplateFile(readFile(written));
  ASSERT_TRUE(parsed.ok()) << parsed.error().toStdString();
  EXPECT_EQ(parsed.value().tpl.id, store.current().id);
  EXPECT_EQ(parsed.value().tpl.label.widthMm, 80);

  // With a path, Save asks nothing; Save as always asks, and a cancelled dialog does nothing.
  store.setTemplateName(QStringLiteral("改名"));
  // The store now has a path, so Save writes in place without a dialog and saveCount stays 1.
  ASSERT_TRUE(window->commands().save());
  EXPECT_EQ(dialogs->saveCount, 1);
  EXPECT_EQ(document::parseTemplateFile(readFile(written)).value().tpl.name,
            QStringLiteral("改名"));

  store.setTemplateName(QStringLiteral("再改"));
  // No answer is queued, so the Save as dialog is cancelled and the file keeps the previous name.
  EXPECT_FALSE(window->commands().saveAs());
  EXPECT_EQ(dialogs->saveCount, 2);
  EXPECT_TRUE(store.isDirty());
  EXPECT_EQ(store.filePath(), written);
  EXPECT_EQ(document::parseTemplateFile(readFile(written)).value().tpl.name,
            QStringLiteral("改名"));
}

TEST_F(DocumentCommandsTest, FailedSaveAlertsAndKeepsTheDocumentDirty) {
  editDocument();
  // The folder missing does not exist, so the write fails after the dialog has answered.
  dialogs->queueAnswer(path(QStringLiteral("missing/x.label.json")));
  QString alert;
  ModalScript script({[&](QWidget* modal) -> QAbstractButton* {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box) return nullptr;
    alert = box->text();
    return box->button(QMessageBox::Ok);
  }});
  // A failed Save as returns false, keeps the document dirty with no path, and sets no transient
  // text.
  EXPECT_FALSE(window->commands().saveAs());
  EXPECT_TRUE(alert.startsWith(QStringLiteral("保存失败"))) << alert.toStdString();
  EXPECT_TRUE(store.isDirty());
  EXPECT_FALSE(store.filePath().has_value());
  EXPECT_TRUE(window->topBar().transientText().isEmpty());
}

}  // namespace
}  // namespace kestrel::ui
