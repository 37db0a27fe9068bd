// The main window: identity and size, what the top bar and centre show for the store's state,
// the language switch, the keys, and closing a modified document.
#include "modal_script_fixture.h"

#include "document/document_store.h"
#include "document/sample_templates.h"
#include "host/fake_dialogs.h"
#include "ui/arrange_bar/arrange_bar.h"
#include "ui/editor_status_bar.h"
#include "ui/left_panel.h"
#include "ui/main_window.h"
#include "ui/qt_dialogs.h"
#include "ui/text/language_setting.h"
#include "ui/top_bar.h"

#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

namespace kestrel::ui {
namespace {

using testing::ModalScript;

// Builds the main window over a fresh store and fake dialogs without showing it; tests that need
// focus or geometry call showActive first.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<MainWindow>(
        store, host::HostServices{dialogs, std::make_shared<host::FileAccess>(), nullptr, {}});
  }

  // Tool buttons are found by the object name of the action plus ActionButton; a missing one
  // yields <missing>, so the test fails on a readable mismatch rather than a null dereference.
  QString buttonText(const char* action) const {
    auto* button = window->findChild<QToolButton*>(QString::fromLatin1(action) +
                                                   QStringLiteral("ActionButton"));
    return button ? button->text() : QStringLiteral("<missing>");
  }

  // Returns null when no action has that name; the tests use the result directly.
  QAction* action(const char* name) const {
    return window->findChild<QAction*>(QString::fromLatin1(name) + QStringLiteral("Action"));
  }

  QString summary() const {
    return window->findChild<QLabel*>(QStringLiteral("documentSummary"))->text();
  }

  // Key and mouse tests need the window active, so this waits until it is reported active.
  void showActive() {
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }

  std::shared_ptr<host::FakeDialogs> dialogs = std::make_shared<host::FakeDialogs>();
  document::DocumentStore store;
  std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowTest, IsTheMainWindowWithItsSizes) {
  EXPECT_EQ(window->objectName(), QStringLiteral("main"));
  EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Kestrel")));
  EXPECT_EQ(window->minimumSize(), QSize(1100, 700));
  EXPECT_EQ(window->size(), QSize(1440, 900));
}

TEST_F(MainWindowTest, ShowsTheTemplateAndFollowsTheStore) {
  // A default-constructed store holds the sample product label, 60 × 40 mm, unmodified.
  EXPECT_EQ(summary(), QStringLiteral("示例 · 产品标签 — 60 × 40 mm"));
  EXPECT_EQ(buttonText("save"), QStringLiteral("保存"));
  EXPECT_FALSE(action("undo")->isEnabled());
  EXPECT_FALSE(action("redo")->isEnabled());
  EXPECT_FALSE(window->windowTitle().endsWith(QStringLiteral("*")));

  // The change carries only widthMm, so the height stays 40; it marks the document modified, shown
  // by the asterisk on Save and at the end of the title.
  store.setLabelSize(document::Json{{"widthMm", 62.5}});
  EXPECT_EQ(summary(), QStringLiteral("示例 · 产品标签 — 62.5 × 40 mm"));
  EXPECT_EQ(buttonText("save"), QStringLiteral("保存*"));
  EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral("*")));
  EXPECT_TRUE(action("undo")->isEnabled());
  EXPECT_FALSE(action("redo")->isEnabled());

  // Undoing the only step restores 60 mm; undo is then off and redo on.
  action("undo")->trigger();
  EXPECT_EQ(summary(), QStringLiteral("示例 · 产品标签 — 60 × 40 mm"));
  EXPECT_FALSE(action("undo")->isEnabled());
  EXPECT_TRUE(action("redo")->isEnabled());

  store.setTemplateName(QStringLiteral("新名字"));
  // A renamed template shows its name in place of the sample's 示例 · 产品标签 title.
  EXPECT_EQ(summary(), QStringLiteral("新名字 — 60 × 40 mm"));
}

TEST_F(MainWindowTest, LanguageSwitchRelabelsAndIsRemembered) {
  // The language is saved first so the test starts from Chinese whatever an earlier test left
  // behind.
  text::saveLanguage(text::Language::Zh);
  struct Expected {
    const char* action;
    const char16_t* zh;
    const char16_t* en;
  };
  // The language button shows the language it switches to: EN while Chinese is on, 中文 while
  // English is on.
  const Expected texts[] = {
      {"new", u"新建", u"New"},          {"open", u"打开", u"Open"},   {"save", u"保存", u"Save"},
      {"saveAs", u"另存为", u"Save as"}, {"language", u"EN", u"中文"},
  };
  for (const auto& t : texts) EXPECT_EQ(buttonText(t.action), QString::fromUtf16(t.zh));

  action("language")->trigger();
  EXPECT_EQ(window->language(), text::Language::En);
  // The switch is persisted: loadLanguage reads English back.
  EXPECT_EQ(text::loadLanguage(), text::Language::En);
  for (const auto& t : texts) EXPECT_EQ(buttonText(t.action), QString::fromUtf16(t.en));
  EXPECT_EQ(action("undo")->toolTip(), QStringLiteral("Undo (Ctrl+Z)"));

  action("language")->trigger();
  EXPECT_EQ(text::loadLanguage(), text::Language::Zh);
  for (const auto& t : texts) EXPECT_EQ(buttonText(t.action), QString::fromUtf16(t.zh));
}

TEST_F(MainWindowTest, LanguageSwitchRelabelsEveryPartAndTellsThePanels) {
  text::saveLanguage(text::Language::Zh);
  showActive();
  // One element is selected so the status bar has a selection count to relabel.
  store.select({store.current().elements.first().id});
  // The spy shows languageChanged is emitted once per switch.
  QSignalSpy relabelled(window.get(), &MainWindow::languageChanged);
  auto* languageButton = window->topBar().button(TopBar::Command::Language);

  QTest::mouseClick(languageButton, Qt::LeftButton);
  EXPECT_EQ(relabelled.count(), 1);
  EXPECT_EQ(window->topBar().button(TopBar::Command::InsertQr)->text(), QStringLiteral("QR"));
  // The objects tab title carries the element count, so the expected text is built from the store.
  EXPECT_EQ(window->leftPanel().tabs()->tabText(0),
            QStringLiteral("Objects (%1)").arg(store.current().elements.size()));
  EXPECT_EQ(window->editorStatusBar().selectionText(), QStringLiteral("1 selected"));
  EXPECT_EQ(window->arrangeBar().button(ArrangeBar::Button::AlignTop)->toolTip(),
            QStringLiteral("Align top"));
  EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("propertiesStandIn"))->text(),
            QStringLiteral("Properties"));

  QTest::mouseClick(languageButton, Qt::LeftButton);
  EXPECT_EQ(relabelled.count(), 2);
  EXPECT_EQ(window->topBar().button(TopBar::Command::InsertQr)->text(), QStringLiteral("二维码"));
  EXPECT_EQ(window->editorStatusBar().selectionText(), QStringLiteral("已选 1 个组件"));
  EXPECT_EQ(window->arrangeBar().button(ArrangeBar::Button::AlignTop)->toolTip(),
            QStringLiteral("顶对齐"));
}

TEST_F(MainWindowTest, PanelsHaveTheirPlacesAndWidths) {
  showActive();
  auto& left = window->leftPanel();
  auto* right = window->findChild<QScrollArea*>(QStringLiteral("rightPanel"));
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(left.width(), 300);
  EXPECT_EQ(right->width(), 320);
  EXPECT_TRUE(right->widgetResizable());
  // Left to right: left panel, the canvas above the status bar, right panel.
  const QPoint canvasAt = window->canvas()->mapTo(window.get(), QPoint(0, 0));
  const QPoint statusAt = window->editorStatusBar().mapTo(window.get(), QPoint(0, 0));
  // The canvas starts at the left panel's right edge, 300 px from the panel's left.
  EXPECT_EQ(canvasAt.x(), left.mapTo(window.get(), QPoint(0, 0)).x() + 300);
  EXPECT_EQ(statusAt.x(), canvasAt.x());
  // canvasAt.y + height − 1 is the canvas's last row, so the status bar starts below the canvas.
  EXPECT_GT(statusAt.y(), canvasAt.y() + window->canvas()->height() - 1);
  // The right panel's right edge meets the window's right edge.
  EXPECT_EQ(right->mapTo(window.get(), QPoint(0, 0)).x() + 320, window->width());
}

TEST_F(MainWindowTest, RealPanelsReplaceTheStandIns) {
  showActive();
  struct Case {
    const char* standIn;
    void (MainWindow::*set)(QWidget*);
    std::function<QWidget*()> current;
  };
  const Case cases[] = {
      {"documentSummary", &MainWindow::setCanvas, [&] { return window->canvas(); }},
      {"layersStandIn", &MainWindow::setLayersPanel,
       [&] { return window->leftPanel().layersPanel(); }},
      {"dataStandIn", &MainWindow::setDataPanel, [&] { return window->leftPanel().dataPanel(); }},
      {"propertiesStandIn", &MainWindow::setPropertiesPanel,
       [&] { return window->propertiesPanel(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.standIn);
    // QPointer turns null once the label is destroyed, which is how its deletion is observed.
    QPointer<QLabel> standIn = window->findChild<QLabel*>(QString::fromLatin1(c.standIn));
    ASSERT_TRUE(standIn);
    auto* panel = new QWidget;
    (window.get()->*c.set)(panel);
    EXPECT_EQ(c.current(), panel);
    EXPECT_EQ(panel->window(), window.get());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(standIn);
  }
  // The arrange bar stays above a canvas put in later.
  store.select({store.current().elements.first().id});
  EXPECT_TRUE(window->arrangeBar().isVisible());
  EXPECT_EQ(window->arrangeBar().parentWidget(), window->canvas()->parentWidget());
}

// Which widget holds the focus when a key is pressed, and what the document should do.
enum class Focus { Window, LineEdit, ComboBox };

// One shortcut case: startUndone makes one change and undoes it so that redo has something to act
// on; the expected counts are the store's undo and redo stacks after the key.
struct KeyCase {
  const char* name;
  Focus focus;
  QKeyCombination key;
  bool startUndone;  // one change made, then undone: something to redo
  int expectedPast;
  int expectedFuture;
};

// Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y act on the document only when no editing control has focus; in a
// text box or drop-down the store's history must stay as it was before the key.
TEST_F(MainWindowTest, UndoAndRedoKeysAreLeftToEditingControls) {
  auto* lineEdit = new QLineEdit(window.get());
  auto* combo = new QComboBox(window.get());
  combo->addItems({QStringLiteral("a"), QStringLiteral("b")});
  lineEdit->setGeometry(10, 100, 200, 30);
  combo->setGeometry(10, 140, 200, 30);
  showActive();

  const KeyCase cases[] = {
      {"undo", Focus::Window, Qt::CTRL | Qt::Key_Z, false, 0, 1},
      {"redo with Ctrl+Shift+Z", Focus::Window, Qt::CTRL | Qt::SHIFT | Qt::Key_Z, true, 1, 0},
      {"redo with Ctrl+Y", Focus::Window, Qt::CTRL | Qt::Key_Y, true, 1, 0},
      {"undo in a text box", Focus::LineEdit, Qt::CTRL | Qt::Key_Z, false, 1, 0},
      {"redo in a text box", Focus::LineEdit, Qt::CTRL | Qt::Key_Y, true, 0, 1},
      {"redo with Ctrl+Shift+Z in a text box", Focus::LineEdit, Qt::CTRL | Qt::SHIFT | Qt::Key_Z,
       true, 0, 1},
      {"undo in a drop-down", Focus::ComboBox, Qt::CTRL | Qt::Key_Z, false, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case reloads the sample and makes one change, giving past 1 and future 0; with
    // startUndone it is past 0 and future 1. For example, undo in a text box expects 1 and 0, the
    // history untouched.
    store.loadTemplate(document::sampleProductLabel());
    store.setLabelSize(document::Json{{"widthMm", 70}});
    if (c.startUndone) store.undo();
    QWidget* target = window.get();
    if (c.focus == Focus::LineEdit) target = lineEdit;
    if (c.focus == Focus::ComboBox) target = combo;
    if (c.focus == Focus::Window) {
      // Clearing focus keeps a control focused in an earlier case from taking the key.
      if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
    } else {
      target->setFocus();
      ASSERT_TRUE(target->hasFocus());
    }
    // The key combination is split into the key and its modifiers for QTest.
    QTest::keyClick(target, c.key.key(), c.key.keyboardModifiers());
    EXPECT_EQ(store.past().size(), c.expectedPast);
    EXPECT_EQ(store.future().size(), c.expectedFuture);
  }
}

// Ctrl+N must still create a new document while a text box has focus: the result has a new id and
// the default name.
TEST_F(MainWindowTest, NewKeyWorksInsideATextBox) {
  auto* lineEdit = new QLineEdit(window.get());
  lineEdit->setGeometry(10, 100, 200, 30);
  showActive();
  const QString before = store.current().id;
  lineEdit->setFocus();
  QTest::keyClick(lineEdit, Qt::Key_N, Qt::ControlModifier);
  EXPECT_NE(store.current().id, before);
  EXPECT_EQ(store.current().name, QStringLiteral("未命名标签"));
  // New took the focus from the field, which is how a half-typed value gets committed.
  EXPECT_FALSE(lineEdit->hasFocus());
}

TEST_F(MainWindowTest, ClosingAModifiedDocumentAsksFirst) {
  showActive();
  store.setLabelSize(document::Json{{"widthMm", 70}});
  {
    // Cancel on the unsaved-changes question refuses the close: close() returns false and the
    // window stays.
    ModalScript script({testing::press(QStringLiteral("取消"))});
    EXPECT_FALSE(window->close());
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_TRUE(window->isVisible());
  }
  {
    // 不保存 discards the changes and the close goes ahead.
    ModalScript script({testing::press(QStringLiteral("不保存"))});
    EXPECT_TRUE(window->close());
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_FALSE(window->isVisible());
  }
}

TEST_F(MainWindowTest, ClosingACleanDocumentAsksNothing) {
  showActive();
  // An empty script has no steps; unexpected() staying 0 shows no modal came up.
  ModalScript script({});
  EXPECT_TRUE(window->close());
  EXPECT_EQ(script.unexpected(), 0);
}

// A filter becomes its name followed by each extension as *.ext in parentheses, in the filter's
// order.
TEST(QtDialogsTest, FilterTexts) {
  struct Case {
    host::FileFilter filter;
    const char16_t* expected;
  };
  const Case cases[] = {
      {{QStringLiteral("标签模板"), {QStringLiteral("json")}}, u"标签模板 (*.json)"},
      {{QStringLiteral("表格数据"),
        {QStringLiteral("xlsx"), QStringLiteral("xls"), QStringLiteral("csv")}},
       u"表格数据 (*.xlsx *.xls *.csv)"},
  };
  for (const auto& c : cases) EXPECT_EQ(dialogFilterText(c.filter), QString::fromUtf16(c.expected));
}

// The save dialog's answer is completed before the replace question, so the question names the
// file that is really written ("数据" is saved, and asked about, as "数据.xlsx").
TEST(QtDialogsTest, SavePathsCarryTheExtension) {
  const host::FileFilter excel{QStringLiteral("Excel"), {QStringLiteral("xlsx")}};
  const host::FileFilter label{QStringLiteral("标签模板"), {QStringLiteral("json")}};
  const host::FileFilter zpl{QStringLiteral("ZPL"), {QStringLiteral("zpl"), QStringLiteral("prn")}};
  struct Case {
    const char16_t* chosen;
    const char16_t* defaultName;
    const host::FileFilter& filter;
    const char16_t* expected;
  };
  // For Excel, a missing extension or a trailing dot gets .xlsx, and an extension of the filter is
  // kept in any case (.XLSX). Any other extension (.csv) gets .xlsx added, and dots in folders or
  // inside the name (v1.2, 1.5mm) are not taken as an extension.
  const Case cases[] = {
      {u"/tmp/数据", u"测试标签-数据.xlsx", excel, u"/tmp/数据.xlsx"},
      {u"/tmp/数据.xlsx", u"测试标签-数据.xlsx", excel, u"/tmp/数据.xlsx"},
      {u"/tmp/数据.XLSX", u"测试标签-数据.xlsx", excel, u"/tmp/数据.XLSX"},
      {u"/tmp/数据.", u"测试标签-数据.xlsx", excel, u"/tmp/数据.xlsx"},
      {u"/tmp/v1.2 数据", u"测试标签-数据.xlsx", excel, u"/tmp/v1.2 数据.xlsx"},
      {u"/tmp/数据.csv", u"测试标签-数据.xlsx", excel, u"/tmp/数据.csv.xlsx"},
      {u"/tmp/a.b/标签", u"标签.label.json", label, u"/tmp/a.b/标签.label.json"},
      {u"/tmp/标签.json", u"标签.label.json", label, u"/tmp/标签.json"},
      {u"/tmp/1.5mm 标签", u"1.5mm 标签.label.json", label, u"/tmp/1.5mm 标签.label.json"},
      {u"/tmp/打印", u"标签.zpl", zpl, u"/tmp/打印.zpl"},
      {u"/tmp/打印.prn", u"标签.zpl", zpl, u"/tmp/打印.prn"},
  };
  // For the label filter, the default name's .label.json is added whole, yet a chosen .json is
  // kept; .prn passes as the ZPL filter's second extension.
  for (const auto& c : cases)
    EXPECT_EQ(savePathWithExtension(QString::fromUtf16(c.chosen), QString::fromUtf16(c.defaultName),
                                    c.filter),
              QString::fromUtf16(c.expected))
        << QString::fromUtf16(c.chosen).toStdString();
}

}  // namespace
}  // namespace kestrel::ui
