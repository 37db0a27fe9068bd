// Editing-control detection and the shortcut override that hands undo/redo keys to them.
#include "ui/editing_keys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace kestrel::ui {

bool isEditingControl(const QWidget* widget) {
  if (!widget) return false;
  if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
      qobject_cast<const QComboBox*>(widget) || qobject_cast<const QPlainTextEdit*>(widget)) {
    return true;
  }
  if (auto* edit = qobject_cast<const QTextEdit*>(widget)) return !edit->isReadOnly();
  if (auto* label = qobject_cast<const QLabel*>(widget))
    return label->textInteractionFlags().testFlag(Qt::TextEditable);
  // The viewport of a text area holds the focus on some platforms.
  if (auto* parent = widget->parentWidget()) {
    if (auto* edit = qobject_cast<const QTextEdit*>(parent); edit && edit->viewport() == widget)
      return !edit->isReadOnly();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(parent);
        plain && plain->viewport() == widget)
      return true;
  }
  return false;
}

void commitPendingEdit() {
  // Losing the focus is what makes a field commit (editingFinished and friends).
  if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
}

EditingKeyGuard::EditingKeyGuard(QWidget* window, QList<QKeySequence> keys)
    : QObject(window), window_(window), keys_(std::move(keys)) {
  qApp->installEventFilter(this);
}

bool EditingKeyGuard::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ShortcutOverride) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != window_ || !isEditingControl(widget)) return false;
  auto* keyEvent = static_cast<QKeyEvent*>(event);
  const QKeySequence pressed(keyEvent->keyCombination());
  for (const QKeySequence& key : keys_) {
    if (key.matches(pressed) == QKeySequence::ExactMatch) {
      // An accepted override stops the shortcut; the key press then goes to the control.
      event->accept();
      return true;
    }
  }
  return false;
}

}  // namespace kestrel::ui
