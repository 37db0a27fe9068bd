// Text inputs with commit-on-leave.
#include "ui/properties/text_fields.h"

#include <QKeyEvent>

namespace kestrel::ui {

// Enter commits here, and leaving the field commits in focusOutEvent, so both paths share commit's
// change check.
LineField::LineField(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::returnPressed, this, &LineField::commit);
}

// Skipping an unchanged value keeps text being typed when a refresh re-shows the same stored
// value. The cursor goes to the start so long text shows its beginning.
void LineField::showValue(const QString& value) {
  if (hasValue_ && value == shown_) return;
  hasValue_ = true;
  shown_ = value;
  setText(value);
  setCursorPosition(0);
}

// Before the first showValue or commit, any text counts as a change, even empty text. shown_ is
// updated before the emit, so a refresh that calls showValue with the new value leaves the field
// alone.
void LineField::commit() {
  if (hasValue_ && text() == shown_) return;
  hasValue_ = true;
  shown_ = text();
  emit committed(shown_);
}

void LineField::focusOutEvent(QFocusEvent* event) {
  commit();
  QLineEdit::focusOutEvent(event);
}

void LineField::keyPressEvent(QKeyEvent* event) {
  // Escape reverts unsaved typing and consumes the key. With nothing to revert, it passes on to
  // the default handling.
  if (event->key() == Qt::Key_Escape && text() != shown_) {
    setText(shown_);
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

// Height is rows × line spacing, plus the document margin on both sides, the top and bottom
// content margins and 4 px. For example, 3 rows at 17 px spacing with a 4 px document margin and 1
// px margins give 51 + 8 + 2 + 4 = 65.
AreaField::AreaField(int rows, QWidget* parent) : QPlainTextEdit(parent) {
  // Tab moves focus instead of inserting a tab, so it also leaves the field and commits.
  setTabChangesFocus(true);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  const int line = fontMetrics().lineSpacing();
  const QMargins m = contentsMargins();
  setFixedHeight(rows * line + 2 * static_cast<int>(document()->documentMargin()) + m.top() +
                 m.bottom() + 4);
}

void AreaField::showValue(const QString& value) {
  if (hasValue_ && value == shown_) return;
  hasValue_ = true;
  shown_ = value;
  setPlainText(value);
}

// Same rule as LineField::commit: only a changed text, or the first commit, is emitted.
void AreaField::commit() {
  const QString text = toPlainText();
  if (hasValue_ && text == shown_) return;
  hasValue_ = true;
  shown_ = text;
  emit committed(text);
}

void AreaField::focusOutEvent(QFocusEvent* event) {
  commit();
  QPlainTextEdit::focusOutEvent(event);
}

}  // namespace kestrel::ui
