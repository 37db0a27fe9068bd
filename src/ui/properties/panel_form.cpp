// Rows and sections of the properties panel.
#include "ui/properties/panel_form.h"

#include "ui/properties/number_field.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrel::ui {

namespace {

// Plain gives an empty style sheet, which leaves the label in its default look.
QString noteStyleSheet(NoteStyle style) {
  switch (style) {
    case NoteStyle::Hint:
      return QStringLiteral("color: #6b7280; font-size: 11px;");
    case NoteStyle::Warning:
      return QStringLiteral("color: #b45309;");
    case NoteStyle::Error:
      return QStringLiteral("color: #dc2626;");
    case NoteStyle::Plain:
      break;
  }
  return {};
}

// Every number field keeps a unit column, empty or not, so the fields' right edges line up.
QLabel* unitLabel(const QString& unit, QWidget* parent) {
  auto* label = new QLabel(unit, parent);
  label->setStyleSheet(QStringLiteral("color: #6b7280;"));
  // As wide as the widest unit any row shows ("mm" is wider than "ips" in most faces).
  int widest = 0;
  for (const char* text : {"mm", "ips", "pt", "dpi", "°"})
    widest = std::max(widest, label->fontMetrics().horizontalAdvance(QString::fromUtf8(text)));
  // The width is fixed, so every row's unit column has the same width whatever its own unit is.
  label->setFixedWidth(widest + 4);
  return label;
}

bool wantsUnitColumn(QWidget* field, const QString& unit) {
  // A NumberField always gets the column, even with no unit, so its right edge lines up with those
  // that have one.
  return !unit.isEmpty() || qobject_cast<NumberField*>(field);
}

// A drop-down list sized by its longest entry would push the panel wider than it is.
void fitField(QWidget* field) {
  if (auto* box = qobject_cast<QComboBox*>(field)) {
    // Sized for six characters instead of the longest entry.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(6);
  }
}

QHBoxLayout* rowLayout(QWidget* row) {
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  return layout;
}

}  // namespace

QLabel* makeNote(const QString& text, NoteStyle style, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  // Notes wrap and can be selected with the mouse, for example to copy an error.
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  setNoteStyle(label, style);
  return label;
}

void setNoteStyle(QLabel* label, NoteStyle style) {
  label->setStyleSheet(noteStyleSheet(style));
}

QToolButton* makeToggle(const QString& text, const QString& toolTip, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setText(text);
  button->setToolTip(toolTip);
  button->setCheckable(true);
  button->setMinimumWidth(26);
  return button;
}

QLabel* makeFieldLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setStyleSheet(QStringLiteral("color: #374151;"));
  return label;
}

PanelForm::PanelForm(QWidget* page, bool nested)
    : page_(page), layout_(new QVBoxLayout(page)), sections_(nested ? 1 : 0) {
  if (nested)
    layout_->setContentsMargins(0, 0, 0, 0);
  else
    layout_->setContentsMargins(10, 8, 10, 10);
  layout_->setSpacing(6);
}

QLabel* PanelForm::section(const QString& title, QWidget* trailing) {
  // Every section but a plain form's first one is preceded by spacing and a rule.
  if (sections_++ > 0) {
    layout_->addSpacing(4);
    auto* rule = new QFrame(page_);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color: #e5e7eb;"));
    layout_->addWidget(rule);
  }
  auto* row = new QWidget(page_);
  auto* layout = rowLayout(row);
  auto* label = new QLabel(title, row);
  label->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 13px; color: #111827;"));
  // The title takes the spare width, which pushes the trailing widget to the right. The title
  // label is returned so callers can retitle it.
  layout->addWidget(label, 1);
  if (trailing) {
    trailing->setParent(row);
    layout->addWidget(trailing, 0, Qt::AlignRight);
  }
  layout_->addWidget(row);
  return label;
}

QWidget* PanelForm::row(const QString& label, QWidget* field, const QString& unit) {
  auto* row = new QWidget(page_);
  auto* caption = makeFieldLabel(label, row);
  captions_.append(caption);
  // A caption wider than the label column goes above the field and wraps. Otherwise it gets the
  // fixed column width, so the fields line up.
  const bool above = caption->sizeHint().width() > kLabelWidth;
  field->setParent(row);
  fitField(field);
  if (above) {
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    caption->setWordWrap(true);
    column->addWidget(caption);
    auto* fieldRow = new QHBoxLayout;
    fieldRow->setSpacing(6);
    fieldRow->addWidget(field, 1);
    if (wantsUnitColumn(field, unit)) fieldRow->addWidget(unitLabel(unit, row));
    column->addLayout(fieldRow);
  } else {
    auto* layout = rowLayout(row);
    caption->setFixedWidth(kLabelWidth);
    layout->addWidget(caption);
    layout->addWidget(field, 1);
    if (wantsUnitColumn(field, unit)) layout->addWidget(unitLabel(unit, row));
  }
  layout_->addWidget(row);
  return row;
}

QWidget* PanelForm::pair(const QString& label1, QWidget* field1, const QString& unit1,
                         const QString& label2, QWidget* field2, const QString& unit2) {
  auto* row = new QWidget(page_);
  auto* layout = rowLayout(row);
  auto add = [&](const QString& label, QWidget* field, const QString& unit, bool first) {
    auto* caption = makeFieldLabel(label, row);
    captions_.append(caption);
    // The first caption takes the label column's width and the second the narrower pair width.
    // Each field is given a minimum width of 40 so that both fit on one line.
    caption->setFixedWidth(first ? kLabelWidth : kPairLabelWidth);
    field->setParent(row);
    fitField(field);
    field->setMinimumWidth(40);
    layout->addWidget(caption);
    layout->addWidget(field, 1);
    if (wantsUnitColumn(field, unit)) layout->addWidget(unitLabel(unit, row));
  };
  add(label1, field1, unit1, true);
  layout->addSpacing(4);
  add(label2, field2, unit2, false);
  layout_->addWidget(row);
  return row;
}

QWidget* PanelForm::wide(QWidget* widget, bool indent) {
  fitField(widget);
  // Without indent, the widget spans the page's full width. With indent, it goes through line and
  // starts at the field column.
  if (!indent) {
    widget->setParent(page_);
    layout_->addWidget(widget);
    return widget;
  }
  return line({widget}, true);
}

QWidget* PanelForm::line(const QList<QWidget*>& widgets, bool indent) {
  auto* row = new QWidget(page_);
  auto* layout = rowLayout(row);
  // The indent is the label column plus one spacing, the same offset row() gives its field, so
  // indented widgets line up with fields.
  if (indent) layout->addSpacing(kLabelWidth + layout->spacing());
  for (QWidget* w : widgets) {
    w->setParent(row);
    fitField(w);
    layout->addWidget(w);
  }
  // The trailing stretch keeps the widgets at their natural widths at the left.
  layout->addStretch(1);
  layout_->addWidget(row);
  return row;
}

QLabel* PanelForm::note(const QString& text, NoteStyle style) {
  auto* label = makeNote(text, style, page_);
  layout_->addWidget(label);
  return label;
}

void PanelForm::addStretch() {
  // Called once, after the last row, so the rows stay at the top of a taller page.
  layout_->addStretch(1);
}

}  // namespace kestrel::ui
