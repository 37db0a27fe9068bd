// The editor keys on a window: nudging, select all, copy and paste, duplicate, delete, clear,
// print; editing controls keep their keys; Ctrl+Z in a text box undoes the typing there.
#include "document/document_store.h"
#include "document/element_factory.h"
#include "host/fake_dialogs.h"
#include "ui/canvas/editor_keys.h"
#include "ui/main_window.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace kestrel::ui {
namespace {

using document::ElementType;
using document::LabelElement;

// Each element gets the name 甲, which the paste test expects to grow one copy suffix per paste.
LabelElement textAt(double x, double y) {
  LabelElement e = document::makeElement(ElementType::Text);
  e.name = QStringLiteral("甲");
  e.x = x;
  e.y = y;
  return e;
}

// Builds a store with a free, a locked and a hidden element, and a window with a focusable plain
// widget, pad, and a line edit, with EditorKeys attached to the window. Waiting for activation
// lets key clicks reach the focused child.
class EditorKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    a = textAt(10, 10);
    locked = textAt(20, 20);
    locked.locked = true;
    hidden = textAt(30, 20);
    hidden.visible = false;
    document::LabelTemplate t = document::newTemplate(60, 40);
    t.elements = {a, locked, hidden};
    store = std::make_unique<document::DocumentStore>(t);

    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    pad = new QWidget(window.get());
    pad->setFocusPolicy(Qt::StrongFocus);
    edit = new QLineEdit(window.get());
    layout->addWidget(pad);
    layout->addWidget(edit);
    keys = new EditorKeys(window.get(), *store);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    pad->setFocus();
  }

  void press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(target, key, modifiers);
  }

  // Dereferences without a check, so the id must be in the current document.
  const LabelElement& element(const QString& id) const { return *store->current().findElement(id); }

  LabelElement a, locked, hidden;
  std::unique_ptr<document::DocumentStore> store;
  std::unique_ptr<QWidget> window;
  QWidget* pad = nullptr;
  QLineEdit* edit = nullptr;
  EditorKeys* keys = nullptr;
};

TEST_F(EditorKeysTest, ArrowsNudgeOneStepPerPress) {
  store->select({a.id, locked.id});
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    double x, y;
  };
  // Plain arrows move 0.2 mm, Shift+arrow 1 mm: x 10 → 9.8 → 10.8 → 11, y 10 → 10.2 → 9.2. Each
  // press is one undo step, and the locked element, though selected, stays.
  const Case cases[] = {{Qt::Key_Left, Qt::NoModifier, 9.8, 10},
                        {Qt::Key_Down, Qt::NoModifier, 9.8, 10.2},
                        {Qt::Key_Right, Qt::ShiftModifier, 10.8, 10.2},
                        {Qt::Key_Up, Qt::ShiftModifier, 10.8, 9.2},
                        {Qt::Key_Right, Qt::NoModifier, 11, 9.2}};
  qsizetype steps = 0;
  for (const Case& c : cases) {
    press(pad, c.key, c.modifiers);
    EXPECT_DOUBLE_EQ(element(a.id).x, c.x);
    EXPECT_DOUBLE_EQ(element(a.id).y, c.y);
    EXPECT_EQ(store->past().size(), ++steps);
  }
  EXPECT_EQ(element(locked.id).x, 20);  // locked elements stay

  // With the edit focused the arrows are its own: the cursor goes from 3 to 2, then Shift+Left
  // selects back to 1, the "b", while the element stays at 11.
  edit->setFocus();
  edit->setText(QStringLiteral("abc"));
  press(edit, Qt::Key_Left);
  press(edit, Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_DOUBLE_EQ(element(a.id).x, 11);
  EXPECT_EQ(edit->cursorPosition(), 1);
  EXPECT_EQ(edit->selectedText(), QStringLiteral("b"));
}

TEST_F(EditorKeysTest, SelectionAndClipboardKeys) {
  // Select-all leaves out the locked and the hidden element.
  press(pad, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(store->selection(), QStringList{a.id});
  press(pad, Qt::Key_Escape);
  EXPECT_TRUE(store->selection().isEmpty());

  store->select({a.id});
  press(pad, Qt::Key_C, Qt::ControlModifier);
  EXPECT_FALSE(store->canUndo());
  press(pad, Qt::Key_V, Qt::ControlModifier);
  press(pad, Qt::Key_V, Qt::ControlModifier);
  const auto& elements = store->current().elements;
  ASSERT_EQ(elements.size(), 5);
  // Each paste lands 3 mm on from the last: the second copies the first pasted element, hence 16
  // mm and the doubled suffix, and the newest paste is selected.
  EXPECT_DOUBLE_EQ(elements[3].x, 13);
  EXPECT_DOUBLE_EQ(elements[4].x, 16);
  EXPECT_DOUBLE_EQ(elements[4].y, 16);
  EXPECT_EQ(elements[4].name, QStringLiteral("甲 副本 副本"));
  EXPECT_EQ(store->selection(), QStringList{elements[4].id});

  press(pad, Qt::Key_D, Qt::ControlModifier);
  ASSERT_EQ(store->current().elements.size(), 6);
  // Duplicate places its copy 2 mm on, from 16 to 18.
  EXPECT_DOUBLE_EQ(store->current().elements[5].x, 18);

  press(pad, Qt::Key_Delete);
  EXPECT_EQ(store->current().elements.size(), 5);
  store->select({a.id});
  press(pad, Qt::Key_Backspace);
  EXPECT_EQ(store->current().findElement(a.id), nullptr);
  // Five undo steps: two pastes, the duplicate and two deletions; selecting and copying add none.
  EXPECT_EQ(store->past().size(), 5);
}

// With the edit focused, Ctrl+A, Delete, Escape and Ctrl+D act on the edit alone, leaving
// selection, elements and undo history as they were; Ctrl+P emits printRequested from either
// widget.
TEST_F(EditorKeysTest, EditingControlsKeepTheirKeysButCtrlPAlwaysPrints) {
  QSignalSpy print(keys, &EditorKeys::printRequested);
  store->select({a.id});
  edit->setFocus();
  edit->setText(QStringLiteral("abc"));
  press(edit, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(edit->selectedText(), QStringLiteral("abc"));
  press(edit, Qt::Key_Delete);
  EXPECT_TRUE(edit->text().isEmpty());
  press(edit, Qt::Key_Escape);
  press(edit, Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(store->selection(), QStringList{a.id});
  EXPECT_EQ(store->current().elements.size(), 3);
  EXPECT_FALSE(store->canUndo());

  press(edit, Qt::Key_P, Qt::ControlModifier);
  EXPECT_EQ(print.count(), 1);
  pad->setFocus();
  press(pad, Qt::Key_P, Qt::ControlModifier);
  EXPECT_EQ(print.count(), 2);
}

// Relies on the store's default document having at least one element, and on a main window built
// with fake dialogs.
TEST(EditorKeysInTheMainWindow, CtrlZInATextBoxUndoesTheTypingNotTheDocument) {
  document::DocumentStore store;
  auto dialogs = std::make_shared<host::FakeDialogs>();
  MainWindow window(store,
                    host::HostServices{dialogs, std::make_shared<host::FileAccess>(), nullptr, {}});
  new EditorKeys(&window, store);
  auto* edit = new QLineEdit(&window);
  // In the status bar the edit sits inside the window the keys are attached to.
  window.statusBar()->addWidget(edit);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  const QString id = store.current().elements.first().id;
  const double x = store.current().elements.first().x;
  store.select({id});
  QTest::keyClick(&window, Qt::Key_Right);
  ASSERT_DOUBLE_EQ(store.current().elements.first().x, x + 0.2);

  edit->setFocus();
  QTest::keyClicks(edit, QStringLiteral("abc"));
  // Ctrl+Z empties the edit, the typing undone by the edit itself, while the nudge stays in the
  // document and remains undoable.
  QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(edit->text().isEmpty());
  EXPECT_DOUBLE_EQ(store.current().elements.first().x, x + 0.2);
  EXPECT_TRUE(store.canUndo());

  // Focus must leave the edit before Ctrl+Z reaches the editor keys and undoes the nudge.
  edit->clearFocus();
  window.setFocus();
  QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(store.current().elements.first().x, x);
}

}  // namespace
}  // namespace kestrel::ui
