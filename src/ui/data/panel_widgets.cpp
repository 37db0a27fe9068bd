// Shared pieces of the data panel.
#include "ui/data/panel_widgets.h"

#include "ui/editing_keys.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>

namespace kestrel::ui {

// Helpers for the data panel's widgets. CommitLineEdit keeps stored_, the last value it was given
// or reported, and compares the text with it both when a refresh arrives through showStored and
// when editing finishes, so committed is emitted only for a real change. FocusKeeper and
// retireWidget work as a pair around a rebuild: the keeper notes the focused field's object name,
// the old widgets are retired (hidden, signals blocked, deleted later), and the keeper's
// destructor focuses the first visible, unblocked widget of that name. The style helpers set
// dynamic properties that dataPanelStyleSheet's selectors match.
CommitLineEdit::CommitLineEdit(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::editingFinished, this, &CommitLineEdit::finish);
}

void CommitLineEdit::showStored(const QString& text) {
  // Worked out before stored_ is overwritten: with "a" stored and the user typing "ab", a refresh
  // bringing "a" again keeps the typing, while one bringing "c" replaces it.
  const bool changedElsewhere = text != stored_;
  stored_ = text;
  if (text == this->text()) {
    // The field already shows this value, so nothing typed differs from it any more.
    setModified(false);
    return;
  }
  // A refresh that brings the same stored value leaves the typing alone. A different value means
  // it was changed elsewhere (undo, another panel) while the user typed here: the newer value
  // wins, or leaving the field would write the stale typed text back over it.
  if (hasFocus() && isModified() && !changedElsewhere) return;
  setText(text);
  setCursorPosition(0);
}

void CommitLineEdit::finish() {
  // Cleared even when nothing changed, so showStored no longer treats the text as typing in
  // progress.
  setModified(false);
  if (text() == stored_) return;
  // Remember first: Enter and the later focus loss both finish the edit, and must not write
  // the same change twice.
  stored_ = text();
  emit committed(stored_);
}

FocusKeeper::FocusKeeper(QWidget* root) : root_(root) {
  QWidget* focus = QApplication::focusWidget();
  // Only fields are worth restoring: buttons share names between rows.
  if (focus && root->isAncestorOf(focus) && isEditingControl(focus)) name_ = focus->objectName();
}

FocusKeeper::~FocusKeeper() {
  // Nothing inside root had the focus, or the focus was on a control that is not a field.
  if (name_.isEmpty()) return;
  for (QWidget* candidate : root_->findChildren<QWidget*>(name_)) {
    // Retired widgets stay children until deleteLater runs; they are hidden and signal-blocked, so
    // this skips them and reaches the replacement.
    if (candidate->isHidden() || candidate->signalsBlocked()) continue;
    if (!candidate->hasFocus()) candidate->setFocus(Qt::OtherFocusReason);
    return;
  }
}

void retireWidget(QWidget* widget) {
  widget->blockSignals(true);
  for (QObject* child : widget->findChildren<QObject*>()) child->blockSignals(true);
  widget->hide();
  widget->deleteLater();
}

void setStyleFlag(QWidget* widget, const char* name, bool on) {
  // Returns early when the flag is unchanged, sparing a re-polish; an absent property reads as
  // false, so setting false on a fresh widget does nothing.
  if (widget->property(name).toBool() == on) return;
  widget->setProperty(name, on);
  // A style sheet does not re-match property selectors by itself when a dynamic property changes;
  // unpolish and polish make it do so.
  widget->style()->unpolish(widget);
  widget->style()->polish(widget);
  widget->update();
}

void setStyleRole(QWidget* widget, const QString& role) {
  if (widget->property("role").toString() == role) return;
  widget->setProperty("role", role);
  widget->style()->unpolish(widget);
  widget->style()->polish(widget);
  widget->update();
}

QPushButton* makeChip(const QString& objectName, QWidget* parent) {
  auto* chip = new QPushButton(parent);
  chip->setObjectName(objectName);
  chip->setProperty("chip", true);
  chip->setCursor(Qt::PointingHandCursor);
  chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  return chip;
}

QPushButton* makeSmallButton(const QString& objectName, QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setObjectName(objectName);
  button->setProperty("small", true);
  button->setCursor(Qt::PointingHandCursor);
  button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  return button;
}

QLabel* makeNote(const QString& objectName, const QString& role, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(objectName);
  label->setProperty("role", role);
  label->setWordWrap(true);
  // Plain text, so names or formulas containing angle brackets are not taken as rich text.
  label->setTextFormat(Qt::PlainText);
  return label;
}

// The selectors key on the dynamic properties chip, small, role, value, bad, warning, block and
// selected; changing those through setStyleFlag or setStyleRole makes the match be redone.
QString dataPanelStyleSheet() {
  return QStringLiteral(R"(
QLabel[role="value"] { color: #111827; font-size: 12px; }
QLabel[role="muted"] { color: #6b7280; font-size: 12px; }
QLabel[role="error"] { color: #dc2626; font-size: 12px; }
QLabel[role="warning"] { color: #b45309; font-size: 12px; }
QLabel[role="title"] { font-weight: bold; font-size: 13px; color: #111827; }
QLabel[role="code"] { color: #374151; font-family: monospace; font-size: 12px; }
QLabel[role="chip"] { background: #eef2ff; color: #3730a3; border-radius: 4px;
                      padding: 1px 6px; font-size: 12px; }
QPushButton[chip="true"] { background: #eef2ff; color: #3730a3; border: 1px solid #c7d2fe;
                           border-radius: 4px; padding: 2px 6px; text-align: left; }
QPushButton[chip="true"]:hover { background: #e0e7ff; }
QPushButton[small="true"] { background: transparent; color: #2563eb; border: 1px solid #d1d5db;
                            border-radius: 4px; padding: 2px 6px; }
QPushButton[small="true"]:hover { background: #eff6ff; }
QPushButton[small="true"]:disabled { color: #9ca3af; }
QPushButton[value="true"] { background: #f9fafb; border: 1px solid #d1d5db; border-radius: 4px;
                            padding: 3px 6px; text-align: left; }
QPushButton[value="true"][bad="true"] { color: #dc2626; border-color: #fca5a5; }
QComboBox[warning="true"] { border: 1px solid #f59e0b; background: #fffbeb; color: #b45309;
                            border-radius: 3px; padding: 2px 4px; }
QComboBox[warning="true"] QAbstractItemView { color: #1f2937; background: #ffffff; }
QFrame[block="true"] { border: 1px solid #e5e7eb; border-radius: 6px; background: #ffffff; }
QFrame[block="true"][selected="true"] { border: 1px solid #60a5fa; background: #eff6ff; }
QFrame[block="true"][bad="true"] { border: 1px solid #fca5a5; background: #fef2f2; }
)");
}

QString elided(const QWidget* widget, const QString& text, int width) {
  return QFontMetrics(widget->font()).elidedText(text, Qt::ElideRight, width);
}

}  // namespace kestrel::ui
