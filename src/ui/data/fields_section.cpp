// Calculated-field and counter rows of the data panel.
#include "ui/data/fields_section.h"

#include "ui/data/panel_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrel::ui {

namespace {

// Collects the names in row order. `syncRows` compares this list with the shown one to decide
// whether to rebuild, so both order and content matter.
QStringList namesOf(const auto& rows) {
  QStringList out;
  for (const auto& row : rows) out.append(row.name);
  return out;
}

// Searches only the row frame's direct children by object name. Every part is created with the
// frame as parent, so the names used here must match those given in `rowFrame` and `makeRow`. The
// show methods use the result without a null check.
template <typename T>
T* part(QWidget* row, const char* name) {
  return row->findChild<T*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

// A row: chip, value, delete button on the first line; further lines below.
QWidget* rowFrame(QWidget* parent, const QString& objectName, QPushButton** chip, QLabel** value,
                  QPushButton** remove) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(objectName);
  frame->setProperty("block", true);
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(6, 5, 6, 5);
  layout->setSpacing(2);
  auto* first = new QHBoxLayout;
  first->setSpacing(6);
  *chip = makeChip(QStringLiteral("chip"), frame);
  (*chip)->setMaximumWidth(120);
  first->addWidget(*chip);
  *value = makeNote(QStringLiteral("value"), QStringLiteral("value"), frame);
  (*value)->setWordWrap(false);
  (*value)->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // Stretch 1 gives the value all spare width and pushes the delete button to the right edge.
  first->addWidget(*value, 1);
  *remove = makeSmallButton(QStringLiteral("delete"), frame);
  first->addWidget(*remove);
  layout->addLayout(first);
  // Callers add further lines through `frame->layout()`. The static_cast there holds because the
  // layout set on the frame here is a QVBoxLayout.
  return frame;
}

}  // namespace

// The title, add button and empty hint take their object names from `objectName`: "fieldsSection"
// gives "fieldsSectionTitle", "fieldsSectionAdd" and "fieldsSectionEmpty".
ListSection::ListSection(const QString& objectName, const text::Messages& messages, QWidget* parent)
    : QWidget(parent), messages_(messages) {
  setObjectName(objectName);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  auto* header = new QHBoxLayout;
  title_ = makeNote(objectName + QStringLiteral("Title"), QStringLiteral("title"), this);
  title_->setWordWrap(false);
  header->addWidget(title_);
  header->addStretch(1);
  add_ = makeSmallButton(objectName + QStringLiteral("Add"), this);
  connect(add_, &QPushButton::clicked, this, &ListSection::addRequested);
  header->addWidget(add_);
  layout->addLayout(header);
  empty_ = makeNote(objectName + QStringLiteral("Empty"), QStringLiteral("muted"), this);
  layout->addWidget(empty_);
  rows_ = new QVBoxLayout;
  rows_->setSpacing(6);
  layout->addLayout(rows_);
}

const QList<QWidget*>& ListSection::syncRows(const QStringList& names,
                                             const std::function<QWidget*(qsizetype)>& make) {
  // Keeps the rows only when the name list and the row count both match. For example, shown [a, b]
  // with new [a, b] keeps both widgets, while [b, a] rebuilds both. The caller's show step then
  // updates the values either way.
  if (names == names_ && rowWidgets_.size() == names.size()) return rowWidgets_;
  FocusKeeper focus(this);
  // All rows are retired, even those whose names stay, and then every row is built again.
  for (QWidget* widget : rowWidgets_) retireWidget(widget);
  rowWidgets_.clear();
  names_ = names;
  for (qsizetype i = 0; i < names.size(); ++i) {
    // `make` receives index i, the position of `names[i]` in the caller's model list.
    QWidget* widget = make(i);
    rows_->addWidget(widget);
    rowWidgets_.append(widget);
  }
  // The returned reference is to the member list, so it reflects whatever the next call to
  // `syncRows` does.
  return rowWidgets_;
}

void ListSection::setHeader(const QString& title, const QString& addTip, const QString& emptyHint,
                            bool empty) {
  title_->setText(title);
  // The button text is the same for both sections; only its tooltip differs.
  add_->setText(messages_(u"dp.add"));
  add_->setToolTip(addTip);
  empty_->setText(emptyHint);
  empty_->setVisible(empty);
}

// With no users, the result is the "unused" message followed by the name in double braces. For
// example, "total" gives that message plus "{{total}}". Otherwise the using names are joined with
// "、" into the "used by" message.
QString ListSection::usageText(const QString& name, const QStringList& usage) const {
  if (usage.isEmpty())
    return messages_(u"dp.unused") + QStringLiteral("{{") + name + QStringLiteral("}}");
  return messages_(u"dp.usedBy", {{QStringLiteral("names"), usage.join(QStringLiteral("、"))}});
}

// --- calculated fields ---

FieldsSection::FieldsSection(document::DocumentStore& store, const text::Messages& messages,
                             QWidget* parent)
    : ListSection(QStringLiteral("fieldsSection"), messages, parent), store_(store) {}

// The row-building lambda captures `model` by reference; this holds because `syncRows` calls it
// only during this call. Every row, whether new or kept, is then refreshed by `showRow`, so
// `makeRow` only builds structure.
void FieldsSection::display(const data::DataPanelModel& model) {
  setHeader(
      messages_(u"dp.fieldsTitle", {{QStringLiteral("n"), QString::number(model.fields.size())}}),
      messages_(u"dp.tipAddField"), messages_(u"dp.noFields"), model.fields.isEmpty());
  const auto& rows =
      syncRows(namesOf(model.fields), [&](qsizetype i) { return makeRow(model.fields[i]); });
  for (qsizetype i = 0; i < rows.size(); ++i)
    showRow(rows[i], model.fields[i], model.previewingRow);
}

QWidget* FieldsSection::makeRow(const data::CalculatedFieldRow& row) {
  QPushButton* chip;
  QLabel* value;
  QPushButton* remove;
  QWidget* frame = rowFrame(this, QStringLiteral("fieldRow_") + row.name, &chip, &value, &remove);
  // The name is copied because `row` refers into the model, while the lambdas below live as long
  // as the row's widgets.
  const QString name = row.name;
  connect(chip, &QPushButton::clicked, this, [this, name] { emit editRequested(name); });
  // Deleting goes straight to the store, without any confirmation step.
  connect(remove, &QPushButton::clicked, this, [this, name] { store_.removeFormula(name); });
  auto* layout = static_cast<QVBoxLayout*>(frame->layout());
  // These three lines are found again by object name in `showRow`.
  layout->addWidget(makeNote(QStringLiteral("expression"), QStringLiteral("code"), frame));
  layout->addWidget(makeNote(QStringLiteral("error"), QStringLiteral("error"), frame));
  layout->addWidget(makeNote(QStringLiteral("usage"), QStringLiteral("muted"), frame));
  return frame;
}

void FieldsSection::showRow(QWidget* widget, const data::CalculatedFieldRow& row,
                            bool previewingRow) {
  // A row counts as bad whenever its error text is non-empty. The "bad" style flag marks the whole
  // frame.
  const bool bad = !row.error.isEmpty();
  setStyleFlag(widget, "bad", bad);
  auto* chip = part<QPushButton>(widget, "chip");
  chip->setText(elided(chip, QStringLiteral("ƒ") + row.name, 104));
  chip->setToolTip(messages_(u"dp.tipEdit"));
  auto* value = part<QLabel>(widget, "value");
  // The error placeholder takes precedence. After that, an empty result shows the empty-value
  // placeholder, and otherwise `row.text` is shown.
  QString shown = row.text;
  if (bad)
    shown = messages_(u"dp.errorValue");
  else if (shown.isEmpty())
    shown = messages_(u"dp.emptyValue");
  value->setText(shown);
  setStyleRole(value, bad ? QStringLiteral("error") : QStringLiteral("value"));
  // When the row is bad, the tooltip is the error itself. Otherwise it says whether the result
  // came from the preview row or from defaults.
  value->setToolTip(bad ? row.error
                        : messages_(previewingRow ? u"dp.tipRowResult" : u"dp.tipDefaultResult"));
  auto* remove = part<QPushButton>(widget, "delete");
  remove->setText(messages_(u"dp.delete"));
  remove->setToolTip(messages_(u"dp.tipDeleteField"));
  auto* expression = part<QLabel>(widget, "expression");
  expression->setText(row.expr);
  expression->setToolTip(row.expr);
  auto* error = part<QLabel>(widget, "error");
  error->setText(row.error);
  // The error line is shown only for bad rows.
  error->setVisible(bad);
  part<QLabel>(widget, "usage")->setText(usageText(row.name, row.usage));
}

// --- counters ---

CountersSection::CountersSection(document::DocumentStore& store, const text::Messages& messages,
                                 QWidget* parent)
    : ListSection(QStringLiteral("countersSection"), messages, parent), store_(store) {}

void CountersSection::display(const data::DataPanelModel& model) {
  setHeader(messages_(u"dp.countersTitle",
                      {{QStringLiteral("n"), QString::number(model.counters.size())}}),
            messages_(u"dp.tipAddCounter"), messages_(u"dp.noCounters"), model.counters.isEmpty());
  QStringList names;
  // Counter rows are keyed by `row.counter.name`, so a renamed counter causes a full rebuild.
  for (const auto& row : model.counters) names.append(row.counter.name);
  const auto& rows = syncRows(names, [&](qsizetype i) { return makeRow(model.counters[i]); });
  for (qsizetype i = 0; i < rows.size(); ++i) showRow(rows[i], model.counters[i]);
}

QWidget* CountersSection::makeRow(const data::CounterRow& row) {
  QPushButton* chip;
  QLabel* value;
  QPushButton* remove;
  const QString name = row.counter.name;
  QWidget* frame = rowFrame(this, QStringLiteral("counterRow_") + name, &chip, &value, &remove);
  // Rich text is needed because `showRow` puts the next number in `<b>` tags.
  value->setTextFormat(Qt::RichText);
  connect(chip, &QPushButton::clicked, this, [this, name] { emit editRequested(name); });
  connect(remove, &QPushButton::clicked, this, [this, name] { store_.removeCounter(name); });
  auto* layout = static_cast<QVBoxLayout*>(frame->layout());
  layout->addWidget(makeNote(QStringLiteral("summary"), QStringLiteral("muted"), frame));
  layout->addWidget(makeNote(QStringLiteral("usage"), QStringLiteral("muted"), frame));
  return frame;
}

void CountersSection::showRow(QWidget* widget, const data::CounterRow& row) {
  const document::Counter& c = row.counter;
  auto* chip = part<QPushButton>(widget, "chip");
  chip->setText(elided(chip, QStringLiteral("№") + c.name, 104));
  chip->setToolTip(messages_(u"dp.tipEdit"));
  auto* value = part<QLabel>(widget, "value");
  // Both the message and the number are HTML-escaped because the label renders rich text; only the
  // number is bold.
  value->setText(messages_(u"dp.next").toHtmlEscaped() + QStringLiteral("<b>") +
                 row.nextText.toHtmlEscaped() + QStringLiteral("</b>"));
  value->setToolTip(messages_(u"dp.tipNext"));
  auto* remove = part<QPushButton>(widget, "delete");
  remove->setText(messages_(u"dp.delete"));
  remove->setToolTip(messages_(u"dp.tipDeleteCounter"));

  // The start is always listed. The step appears only when it is not 1, the digits only when
  // non-zero, the reset only when `resetBy` is set, and the shared mark only when the counter is
  // shared. For example, start 1, step 2 and nothing else gives two parts joined by " · ".
  QStringList parts{
      messages_(u"dp.counterStart", {{QStringLiteral("n"), QString::number(c.start)}})};
  if (c.step != 1)
    parts.append(messages_(u"dp.counterStep", {{QStringLiteral("n"), QString::number(c.step)}}));
  if (c.digits != 0)
    parts.append(
        messages_(u"dp.counterDigits", {{QStringLiteral("n"), QString::number(c.digits)}}));
  if (!c.resetBy.isEmpty())
    parts.append(messages_(u"dp.counterReset", {{QStringLiteral("name"), c.resetBy}}));
  if (c.shared) parts.append(messages_(u"dp.counterShared"));
  part<QLabel>(widget, "summary")->setText(parts.join(QStringLiteral(" · ")));
  part<QLabel>(widget, "usage")->setText(usageText(c.name, row.usage));
}

}  // namespace kestrel::ui
