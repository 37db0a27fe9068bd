// The library window over a real store file: the tabs, saving with the same-name question,
// opening with the unsaved-changes question, inline rename, delete, packs.
#include "document/builtin_examples.h"
#include "document/element_factory.h"
#include "document/template_library.h"
#include "host/key_value_store.h"
#include "modal_script_fixture.h"
// GCC 12 misreads the optional answers' moves when it inlines the fake into some tests.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "host/fake_dialogs.h"
#pragma GCC diagnostic pop
#include "ui/library/library_card.h"
#include "ui/library/library_window.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

using namespace kestrel;
using namespace kestrel::ui;
using namespace Qt::StringLiterals;
using document::LibraryTab;
namespace modal = kestrel::ui::testing;
using modal::ModalScript;
using modal::press;

namespace {

// Runs a library window against a real store registry kept in a temporary directory, with fake
// dialogs and a document store holding a new 50 × 30 template.
class LibraryWindowTest : public ::testing::Test {
 protected:
  LibraryWindowTest() {
    services.dialogs = dialogs;
    services.files = std::make_shared<host::FileAccess>();
    services.stores =
        std::make_shared<host::StoreRegistry>(dir.path(), std::chrono::milliseconds(0));
    store.newTemplate(document::newTemplate(50, 30));
  }
  // The window goes first, then pooled background work is waited for, so nothing is still running
  // when the store and temporary directory members are destroyed after this body.
  ~LibraryWindowTest() override {
    window.reset();
    QThreadPool::globalInstance()->waitForDone();
  }

  // Each call builds a TemplateLibrary over the registry's library store, so a test reads what the
  // window has written.
  document::TemplateLibrary library() {
    return document::TemplateLibrary(services.stores->open(document::kLibraryStoreName));
  }
  void openWindow() {
    window = std::make_unique<LibraryWindow>(store, services);
    window->show();
    // A failed assert here only leaves this helper; the test itself carries on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void save(const QString& name) {
    // The spy exists before the click so that a signal emitted during the click is caught; it then
    // waits only if none came, because wait() looks for a new emission and would otherwise time
    // out.
    QSignalSpy finished(window.get(), &LibraryWindow::saveFinished);
    window->nameField()->setText(name);
    window->saveButton()->click();
    if (finished.isEmpty()) {
      ASSERT_TRUE(finished.wait(30000));
    }
  }
  // Gives the first card with that name, or null when no card shows it.
  LibraryCard* card(const QString& name) const {
    for (auto* c : window->cards())
      if (c->name() == name) return c;
    return nullptr;
  }
  QStringList cardNames() const {
    QStringList names;
    for (auto* c : window->cards()) names.append(c->name());
    return names;
  }

  QTemporaryDir dir;
  std::shared_ptr<host::FakeDialogs> dialogs = std::make_shared<host::FakeDialogs>();
  host::HostServices services;
  document::DocumentStore store;
  std::unique_ptr<LibraryWindow> window;
};

TEST_F(LibraryWindowTest, EmptyLibraryOpensOnTheExamplesWhoseThumbnailsArriveInTheBackground) {
  openWindow();
  EXPECT_EQ(window->windowTitle(), u"模板库"_s);
  EXPECT_EQ(window->width(), 920);
  EXPECT_EQ(window->tab(), LibraryTab::Builtin);
  EXPECT_EQ(window->tabButton(LibraryTab::Mine)->text(), u"我的模板（0）"_s);
  EXPECT_EQ(window->tabButton(LibraryTab::Builtin)->text(), u"内置示例（6）"_s);
  EXPECT_FALSE(window->exportButton()->isEnabled());
  EXPECT_EQ(window->hintText(), u"内置示例只是起步版式，打开后尺寸、文字、变量都可以改。"_s);
  ASSERT_EQ(window->cards().size(), 6);
  EXPECT_EQ(window->cards()[0]->name(), u"产品标签 60×40"_s);
  // Thumbnails of the six examples are rendered in the background, so this polls for up to a
  // minute until every card has one.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        for (auto* c : window->cards())
          if (!c->hasThumbnail()) return false;
        return true;
      },
      60000));

  // The lower-case search still finds the UDI example, so matching ignores case.
  window->setSearch(u"udi"_s);
  EXPECT_EQ(cardNames(), QStringList{u"医疗器械 UDI 80×50"_s});
  window->setSearch(u"没有这个"_s);
  EXPECT_EQ(window->hintText(), u"没有匹配「没有这个」的模板。"_s);

  // With nothing stored and an empty search, the Mine tab shows the empty-library hint rather than
  // the no-match one.
  window->tabButton(LibraryTab::Mine)->click();
  window->setSearch({});
  EXPECT_EQ(
      window->hintText(),
      u"库里还没有模板。在上面输入名称点「存入模板库」，或者先从「内置示例」里挑一个开始。"_s);
}

TEST_F(LibraryWindowTest, SavingAsksBeforeOverwritingTheEntryOfThatName) {
  openWindow();
  EXPECT_EQ(window->nameField()->text(), u"未命名标签"_s);
  // A name of only spaces disables saving.
  window->nameField()->setText(u"  "_s);
  EXPECT_FALSE(window->saveButton()->isEnabled());

  // The first save switches to the Mine tab and leaves the document unmodified.
  save(u"价签"_s);
  EXPECT_EQ(window->tab(), LibraryTab::Mine);
  EXPECT_EQ(window->messageText(), u"已存入模板库。"_s);
  EXPECT_EQ(cardNames(), QStringList{u"价签"_s});
  EXPECT_FALSE(store.isDirty());

  {
    ModalScript script({press(u"否"_s)});
    window->nameField()->setText(u"价签"_s);
    window->saveButton()->click();
    // The short wait lets the overwrite question appear and take its scripted 否, so the stored
    // entry is left as it was.
    QTest::qWait(50);
    EXPECT_EQ(script.remaining(), 0);
  }
  // The id is kept to show that overwriting updates the existing entry in place instead of adding
  // a second one.
  const QString id = library().entries()[0].id;
  ModalScript script({[](QWidget* modal) {
    auto* label = modal->findChild<QLabel*>(u"qt_msgbox_label"_s);
    EXPECT_EQ(label->text(), u"库里已有「价签」，要覆盖吗？"_s);
    return modal::buttonWithText(modal, u"是"_s);
  }});
  save(u"价签"_s);
  EXPECT_EQ(window->messageText(), u"已更新库中的同名模板。"_s);
  ASSERT_EQ(library().entries().size(), 1);
  EXPECT_EQ(library().entries()[0].id, id);
  EXPECT_TRUE(library().entries()[0].thumb.startsWith(u"data:image/jpeg;base64,"_s));
}

TEST_F(LibraryWindowTest, OpeningAsksWhenModifiedAndGivesANewUnsavedDocument) {
  document::LabelTemplate stored = document::newTemplate(70, 50);
  stored.name = u"外箱"_s;
  ASSERT_TRUE(library().save(stored, {}, {}));
  store.setTemplateName(u"改过"_s);
  ASSERT_TRUE(store.isDirty());
  openWindow();
  ASSERT_EQ(window->tab(), LibraryTab::Mine);

  {
    ModalScript script({press(u"否"_s)});
    // Declining the unsaved-changes question keeps the modified document and the window.
    QTest::mouseClick(card(u"外箱"_s), Qt::LeftButton);
    EXPECT_EQ(store.current().name, u"改过"_s);
    EXPECT_TRUE(window->isVisible());
  }
  ModalScript script({press(u"是"_s)});
  QTest::mouseClick(card(u"外箱"_s), Qt::LeftButton);
  EXPECT_EQ(window->openedName(), u"外箱"_s);
  EXPECT_EQ(store.current().name, u"外箱"_s);
  EXPECT_EQ(store.current().label.widthMm, 70);
  // The opened copy gets a new id, is unmodified and has no file path, so it is a new, unsaved
  // document rather than the stored entry itself.
  EXPECT_NE(store.current().id, library().entries()[0].id);
  EXPECT_FALSE(store.isDirty());
  EXPECT_FALSE(store.filePath());
}

TEST_F(LibraryWindowTest, MissingStoredTemplateSaysSoAndOpensNothing) {
  ASSERT_TRUE(library().save(document::newTemplate(), u"没了"_s, {}));
  auto file = services.stores->open(document::kLibraryStoreName);
  // The template body is kept under the key tpl: plus the entry id; erasing only that key leaves
  // the entry listed with its body gone.
  const std::string key = "tpl:" + library().entries()[0].id.toStdString();
  ASSERT_TRUE(file->update([&](host::Json& data) {
    data.erase(key);
    return true;
  }));
  openWindow();
  QTest::mouseClick(card(u"没了"_s), Qt::LeftButton);
  EXPECT_EQ(window->messageText(), u"这条模板的正文读不到了，可能已被删除。"_s);
  EXPECT_FALSE(window->openedName());
}

TEST_F(LibraryWindowTest, InlineRenameShowsNamesAsPlainTextAndDeleteAsks) {
  ASSERT_TRUE(library().save(document::newTemplate(), u"旧名"_s, {}));
  openWindow();
  LibraryCard* c = card(u"旧名"_s);
  ASSERT_TRUE(c);
  c->renameButton()->click();
  ASSERT_TRUE(c->renameField()->isVisible());
  // Typed text (QTest types only Latin-1 keys; the field takes the edit the same way).
  c->renameField()->setText(u"不要"_s);
  // Escape abandons the typed name; the stored name stays.
  QTest::keyClick(c->renameField(), Qt::Key_Escape);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(library().entries()[0].name, u"旧名"_s);

  c = card(u"旧名"_s);
  c->renameButton()->click();
  // Markup-like text is stored as typed and must be shown as plain text, not rendered.
  c->renameField()->setText(u"<b>粗</b>"_s);
  QTest::keyClick(c->renameField(), Qt::Key_Return);
  EXPECT_EQ(library().entries()[0].name, u"<b>粗</b>"_s);
  c = card(u"<b>粗</b>"_s);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->findChild<QLabel*>(u"cardName"_s)->textFormat(), Qt::PlainText);

  {
    ModalScript script({press(u"否"_s)});
    c->deleteButton()->click();
  }
  // Declining the delete question keeps the entry.
  EXPECT_EQ(library().entries().size(), 1);
  ModalScript script({[](QWidget* modal) {
    EXPECT_EQ(modal->findChild<QLabel*>(u"qt_msgbox_label"_s)->text(),
              u"删除库中的「<b>粗</b>」？已保存到文件的模板不受影响。"_s);
    return modal::buttonWithText(modal, u"是"_s);
  }});
  card(u"<b>粗</b>"_s)->deleteButton()->click();
  EXPECT_TRUE(library().entries().isEmpty());
  EXPECT_TRUE(window->cards().isEmpty());
}

TEST_F(LibraryWindowTest, ExportAndImportPacksThroughTheDialogs) {
  ASSERT_TRUE(library().save(document::newTemplate(), u"价签"_s, {}));
  openWindow();
  const QString pack = dir.filePath(u"out.templates.json"_s);
  dialogs->queueAnswer(pack);
  window->exportPack();
  // The suggested save name starts with 模板库- and ends with .templates.json.
  EXPECT_TRUE(dialogs->lastSaveName.startsWith(u"模板库-"_s));
  EXPECT_TRUE(dialogs->lastSaveName.endsWith(u".templates.json"_s));
  EXPECT_EQ(window->messageText(), u"已导出模板包："_s + pack);

  QSignalSpy imported(window.get(), &LibraryWindow::importFinished);
  dialogs->queueAnswer(pack);
  window->importPack();
  // Import finishes asynchronously, so the test waits for importFinished.
  ASSERT_TRUE(imported.wait(30000));
  EXPECT_EQ(window->messageText(), u"已合并模板包：新增 1 个模板。"_s);
  // The pack's one template is merged beside the stored one of the same name, so it arrives as 价签2
  // and is listed first.
  EXPECT_EQ(cardNames(), (QStringList{u"价签2"_s, u"价签"_s}));

  QFile bad(dir.filePath(u"bad.json"_s));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  // A JSON file whose kind is not a template pack is turned away with an explanation.
  bad.write(R"({"kind":"x","items":[]})");
  bad.close();
  dialogs->queueAnswer(bad.fileName());
  window->importPack();
  // wait() looks for a new emission, so this is the second importFinished.
  ASSERT_TRUE(imported.wait(30000));
  EXPECT_EQ(window->messageText(), u"这不是模板包文件（应为本软件导出的 .templates.json）"_s);
}

}  // namespace
