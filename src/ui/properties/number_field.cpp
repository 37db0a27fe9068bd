// Number input with commit-on-leave.
#include "ui/properties/number_field.h"

#include "document/arrange.h"

#include <QKeyEvent>

#include <algorithm>
#include <cmath>
#include <optional>

namespace kestrel::ui {

namespace {

// Accepts what people type: surrounding blanks, a typographic minus, a full-width point.
std::optional<double> parseNumber(QString text) {
  // Swaps a minus sign, a full-width full stop and a full-width hyphen-minus for their ASCII forms
  // before parsing. Empty, unparsable, infinite and NaN text all give no value.
  text = text.trimmed();
  text.replace(QChar(0x2212), u'-').replace(QChar(0xFF0E), u'.').replace(QChar(0xFF0D), u'-');
  if (text.isEmpty()) return std::nullopt;
  bool ok = false;
  const double value = text.toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

NumberField::NumberField(QWidget* parent) : QLineEdit(parent) {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  connect(this, &QLineEdit::returnPressed, this, &NumberField::commit);
}

void NumberField::setRange(double minimum, double maximum) {
  min_ = minimum;
  max_ = maximum;
}

// For example, 12.50 gives "12.5", 3.00 gives "3", and -0.001 becomes "-0.00", then "-0", then
// "0". A non-finite value gives empty text.
QString NumberField::format(double value, bool whole) {
  if (!std::isfinite(value)) return {};
  QString text = QString::number(value, 'f', whole ? 0 : 2);
  if (text.contains(u'.')) {
    while (text.endsWith(u'0')) text.chop(1);
    if (text.endsWith(u'.')) text.chop(1);
  }
  if (text == u"-0") text = QStringLiteral("0");
  return text;
}

// Clamps to the range first, then rounds, either to a whole number or through roundMm.
double NumberField::normalised(double value) const {
  value = std::clamp(value, min_, max_);
  return whole_ ? std::round(value) : document::roundMm(value);
}

void NumberField::showValue(double value) {
  // The text is left alone when the value is the one already shown, so typing in progress is kept.
  if (hasValue_ && value == shown_) return;
  hasValue_ = true;
  shown_ = value;
  setText(format(value, whole_));
  setCursorPosition(0);
}

void NumberField::commit() {
  const auto typed = parseNumber(text());
  // Text that is not a number brings back the last shown value and reports nothing.
  if (!typed) {
    setText(format(shown_, whole_));
    return;
  }
  const double value = normalised(*typed);
  setText(format(value, whole_));
  // The normalised text is always written back. The signal is emitted only on the first value or a
  // change.
  if (hasValue_ && value == shown_) return;
  hasValue_ = true;
  shown_ = value;
  emit committed(value);
}

void NumberField::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
    // Arrow keys step from the typed text, or from the shown value when the text is not a number,
    // and commit at once, so clamping applies to each step.
    const double base = parseNumber(text()).value_or(shown_);
    setText(format(base + (event->key() == Qt::Key_Up ? step_ : -step_), whole_));
    commit();
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    // Escape drops the typed text and shows the last value again without reporting.
    setText(format(shown_, whole_));
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void NumberField::focusOutEvent(QFocusEvent* event) {
  // Commits before the base handling, so leaving the field reports the value as Enter does.
  commit();
  QLineEdit::focusOutEvent(event);
}

}  // namespace kestrel::ui
