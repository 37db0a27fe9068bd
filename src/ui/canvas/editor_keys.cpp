// Window shortcuts for the editor keys, handed to editing controls by an EditingKeyGuard.
#include "ui/canvas/editor_keys.h"

#include "ui/canvas/element_hits.h"
#include "ui/editing_keys.h"

#include <QShortcut>
#include <QWidget>

namespace kestrel::ui {

// Each editing key becomes a window-wide shortcut, and its sequence is collected for the
// EditingKeyGuard.
EditorKeys::EditorKeys(QWidget* window, document::DocumentStore& store, bool withPrintKey)
    : QObject(window), store_(store) {
  QList<QKeySequence> guarded;
  // Guarded keys auto-repeat, so holding an arrow keeps nudging.
  auto guardedKey = [&](const QKeySequence& key, std::function<void()> action) {
    guarded.append(key);
    addKey(window, key, true, std::move(action));
  };
  // Select every selectable element of the current template.
  guardedKey(QKeySequence(Qt::CTRL | Qt::Key_A),
             [this] { store_.select(canvas::selectableElements(store_.current())); });
  guardedKey(QKeySequence(Qt::CTRL | Qt::Key_C), [this] { store_.copySelected(); });
  guardedKey(QKeySequence(Qt::CTRL | Qt::Key_V), [this] { store_.paste(); });
  guardedKey(QKeySequence(Qt::CTRL | Qt::Key_D), [this] { store_.duplicateSelected(); });
  // Delete and Backspace both remove the selection.
  guardedKey(QKeySequence(Qt::Key_Delete), [this] { store_.removeSelected(); });
  guardedKey(QKeySequence(Qt::Key_Backspace), [this] { store_.removeSelected(); });
  guardedKey(QKeySequence(Qt::Key_Escape), [this] { store_.select({}); });

  struct Arrow {
    Qt::Key key;
    double dx, dy;
  };
  // Each arrow nudges by kNudgeMm, or by kBigNudgeMm with Shift. Up and Left use negative offsets.
  for (const Arrow& a : {Arrow{Qt::Key_Left, -1, 0}, Arrow{Qt::Key_Right, 1, 0},
                         Arrow{Qt::Key_Up, 0, -1}, Arrow{Qt::Key_Down, 0, 1}}) {
    guardedKey(QKeySequence(a.key), [this, a] { store_.nudge(a.dx * kNudgeMm, a.dy * kNudgeMm); });
    guardedKey(QKeySequence(Qt::SHIFT | a.key),
               [this, a] { store_.nudge(a.dx * kBigNudgeMm, a.dy * kBigNudgeMm); });
  }

  // Printing works from inside a text box too; holding the keys opens one dialog, not many.
  if (withPrintKey)
    addKey(window, QKeySequence(Qt::CTRL | Qt::Key_P), false, [this] { emit printRequested(); });
  // The guard gets every key except the print key.
  new EditingKeyGuard(window, guarded);
}

void EditorKeys::addKey(QWidget* window, const QKeySequence& key, bool autoRepeat,
                        std::function<void()> action) {
  auto* shortcut = new QShortcut(key, window);
  shortcut->setContext(Qt::WindowShortcut);
  // Repeat is turned off for print, so holding the keys opens one dialog.
  shortcut->setAutoRepeat(autoRepeat);
  connect(shortcut, &QShortcut::activated, this, std::move(action));
}

}  // namespace kestrel::ui
