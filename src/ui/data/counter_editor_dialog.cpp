// The counter editor window.
#include "ui/data/counter_editor_dialog.h"

#include "data/counter_editing.h"
#include "data/data_variables.h"
#include "data/name_conflicts.h"
#include "data/variable_rename.h"
#include "document/template_codec.h"
#include "ui/data/panel_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace kestrel::ui {

namespace {

// Counter numbers are whole and stay within what a template file may hold.
constexpr double kNumberLimit = 9.0e15;

// Counter values can exceed the int range of QSpinBox, so a double spin box with no decimals
// carries them; keyboard tracking makes valueChanged fire on each keystroke, so the preview
// follows typing.
QDoubleSpinBox* wholeNumberField(const QString& objectName, QWidget* parent) {
  auto* field = new QDoubleSpinBox(parent);
  field->setObjectName(objectName);
  field->setDecimals(0);
  field->setRange(-kNumberLimit, kNumberLimit);
  field->setSingleStep(1);
  field->setKeyboardTracking(true);
  return field;
}

QLabel* caption(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

// Truncates toward zero, e.g. -2.7 becomes -2; the fields' range of ±9e15 keeps the result within
// qint64.
qint64 whole(double value) {
  return static_cast<qint64>(std::trunc(value));
}

}  // namespace

CounterEditorDialog::CounterEditorDialog(document::DocumentStore& store,
                                         const text::Messages& messages, const QString& counterName,
                                         QWidget* parent)
    : QDialog(parent), store_(store), messages_(messages) {
  setObjectName(QStringLiteral("counterEditor"));
  setModal(true);
  setStyleSheet(dataPanelStyleSheet());
  // An empty name never matches, so original_ stays empty and the dialog edits a new counter; with
  // duplicate names the last match wins.
  for (const auto& c : store_.current().counters)
    if (!counterName.isEmpty() && c.name == counterName) original_ = c;
  // original_ must be looked up before this line, since isNewCounter reads it.
  setWindowTitle(isNewCounter()
                     ? messages_(u"ce.titleNew")
                     : messages_(u"ce.titleEdit", {{QStringLiteral("name"), counterName}}));
  setFixedWidth(kWidth);

  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(6);
  layout->addWidget(caption(messages_(u"ce.nameLabel"), this));
  name_ = new QLineEdit(this);
  name_->setObjectName(QStringLiteral("counterNameEdit"));
  name_->setPlaceholderText(messages_(u"ce.namePlaceholder"));
  layout->addWidget(name_);
  nameProblem_ = makeNote(QStringLiteral("counterNameProblem"), QStringLiteral("error"), this);
  layout->addWidget(nameProblem_);

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(4);
  start_ = wholeNumberField(QStringLiteral("counterStartField"), this);
  step_ = wholeNumberField(QStringLiteral("counterStepField"), this);
  digits_ = new QSpinBox(this);
  digits_->setObjectName(QStringLiteral("counterDigitsField"));
  digits_->setRange(0, 20);
  grid->addWidget(caption(messages_(u"ce.start"), this), 0, 0);
  grid->addWidget(caption(messages_(u"ce.step"), this), 0, 1);
  grid->addWidget(caption(messages_(u"ce.digits"), this), 0, 2);
  grid->addWidget(start_, 1, 0);
  grid->addWidget(step_, 1, 1);
  grid->addWidget(digits_, 1, 2);
  prefix_ = new QLineEdit(this);
  prefix_->setObjectName(QStringLiteral("counterPrefixEdit"));
  prefix_->setPlaceholderText(messages_(u"ce.prefixPlaceholder"));
  suffix_ = new QLineEdit(this);
  suffix_->setObjectName(QStringLiteral("counterSuffixEdit"));
  suffix_->setPlaceholderText(messages_(u"ce.suffixPlaceholder"));
  grid->addWidget(caption(messages_(u"ce.prefix"), this), 2, 0);
  grid->addWidget(caption(messages_(u"ce.suffix"), this), 2, 1);
  grid->addWidget(prefix_, 3, 0);
  grid->addWidget(suffix_, 3, 1);
  layout->addLayout(grid);

  layout->addWidget(caption(messages_(u"ce.resetBy"), this));
  resetBy_ = new QComboBox(this);
  resetBy_->setObjectName(QStringLiteral("counterResetByBox"));
  // The first entry stores an empty key meaning no reset; each data variable follows with its name
  // as both text and data.
  resetBy_->addItem(messages_(u"ce.noReset"), QString());
  for (const QString& v : data::dataVariables(store_.current())) resetBy_->addItem(v, v);
  layout->addWidget(resetBy_);
  shared_ = new QCheckBox(messages_(u"ce.shared"), this);
  shared_->setObjectName(QStringLiteral("counterSharedBox"));
  layout->addWidget(shared_);
  layout->addWidget(caption(messages_(u"ce.note"), this));
  note_ = new QLineEdit(this);
  note_->setObjectName(QStringLiteral("counterNoteEdit"));
  layout->addWidget(note_);

  auto* previewRow = new QHBoxLayout;
  previewRow->addWidget(caption(messages_(u"ce.preview"), this));
  preview_ = makeNote(QStringLiteral("counterPreview"), QStringLiteral("value"), this);
  preview_->setWordWrap(false);
  preview_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  previewRow->addWidget(preview_, 1);
  layout->addLayout(previewRow);

  layout->addWidget(caption(messages_(isNewCounter() ? u"ce.nextNew" : u"ce.nextExisting"), this));
  auto* nextRow = new QHBoxLayout;
  next_ = wholeNumberField(QStringLiteral("counterNextField"), this);
  nextRow->addWidget(next_, 1);
  resetNext_ = new QPushButton(messages_(u"ce.resetNext"), this);
  resetNext_->setObjectName(QStringLiteral("counterResetNextButton"));
  resetNext_->setToolTip(messages_(u"ce.tipResetNext"));
  nextRow->addWidget(resetNext_);
  layout->addLayout(nextRow);

  auto* hint = makeNote(QStringLiteral("counterHint"), QStringLiteral("muted"), this);
  hint->setText(messages_(u"ce.hint"));
  layout->addWidget(hint);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cancel_ = new QPushButton(messages_(u"de.cancel"), this);
  cancel_->setObjectName(QStringLiteral("cancelButton"));
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addWidget(cancel_);
  save_ = new QPushButton(messages_(isNewCounter() ? u"de.add" : u"de.saveChanges"), this);
  save_->setObjectName(QStringLiteral("saveButton"));
  save_->setDefault(true);
  connect(save_, &QPushButton::clicked, this, &CounterEditorDialog::save);
  buttons->addWidget(save_);
  layout->addLayout(buttons);

  // A new counter starts as name empty, start 1, step 1, digits 5.
  document::Counter initial;
  initial.digits = 5;
  // An existing counter replaces the whole default, digits included.
  if (original_) initial = *original_;
  name_->setText(initial.name);
  start_->setValue(static_cast<double>(initial.start));
  step_->setValue(static_cast<double>(initial.step));
  digits_->setValue(initial.digits);
  prefix_->setText(initial.prefix);
  suffix_->setText(initial.suffix);
  if (!initial.resetBy.isEmpty() && resetBy_->findData(initial.resetBy) < 0)
    resetBy_->addItem(initial.resetBy, initial.resetBy);  // a reset key no longer in use
  // findData returns -1 when nothing matches, and the max falls back to the no-reset entry.
  resetBy_->setCurrentIndex(std::max(0, resetBy_->findData(initial.resetBy)));
  shared_->setChecked(initial.shared);
  note_->setText(initial.note);
  // The fields are filled before any signal is connected, so none of these setters runs
  // updateState; the single explicit call comes at the end.
  showNext();

  for (QLineEdit* edit : {name_, prefix_, suffix_})
    connect(edit, &QLineEdit::textChanged, this, &CounterEditorDialog::updateState);
  for (QDoubleSpinBox* field : {start_, step_})
    connect(field, &QDoubleSpinBox::valueChanged, this, &CounterEditorDialog::updateState);
  connect(digits_, &QSpinBox::valueChanged, this, &CounterEditorDialog::updateState);
  connect(shared_, &QCheckBox::toggled, this, &CounterEditorDialog::updateState);
  // showingNext_ is set only while showNext writes the field, so every other change, typing or the
  // reset button, latches nextTyped_ and stops showNext from overwriting it.
  connect(next_, &QDoubleSpinBox::valueChanged, this, [this] {
    if (showingNext_) return;
    nextTyped_ = true;
    updateState();
  });
  // This goes through valueChanged with showingNext_ false, so a reset counts as a typed value.
  connect(resetNext_, &QPushButton::clicked, this, [this] { next_->setValue(start_->value()); });
  updateState();
}

document::Counter CounterEditorDialog::editedCounter() const {
  // Building on the original's JSON keeps any stored fields this dialog has no control for.
  document::Json json = original_ ? document::counterToJson(*original_) : document::Json::object();
  json["name"] = document::toStd(data::cleanVariableName(name_->text()));
  json["start"] = whole(start_->value());
  json["step"] = whole(step_->value());
  json["digits"] = digits_->value();
  json["prefix"] = document::toStd(prefix_->text());
  json["suffix"] = document::toStd(suffix_->text());
  json["resetBy"] = document::toStd(resetBy_->currentData().toString());
  json["shared"] = shared_->isChecked();
  json["note"] = document::toStd(note_->text());
  // The normaliser drops a nameless definition; the preview still needs one.
  const bool nameless = data::cleanVariableName(name_->text()).isEmpty();
  // The placeholder "_" survives normalisation and is cleared again below, so an empty name
  // reaches the caller as empty; if parsing still fails, a default Counter is returned.
  if (nameless) json["name"] = "_";
  document::Counter counter = document::counterFromJson(json).value_or(document::Counter{});
  if (nameless) counter.name.clear();
  return counter;
}

void CounterEditorDialog::showNext() {
  // Once the user has typed a next number, it wins over the computed one for the rest of the
  // dialog's life.
  if (nextTyped_) return;
  const document::Counter edited = editedCounter();
  // The position comes from the original and edited definitions, the template id and the stored
  // counter states, so it follows edits to the definition until the user types a value.
  const qint64 shown = data::counterShownPosition(original_ ? &*original_ : nullptr, edited,
                                                  store_.current().id, store_.counterStates());
  // The flag brackets the write so the valueChanged handler returns early instead of marking the
  // value typed and calling updateState again.
  showingNext_ = true;
  next_->setValue(static_cast<double>(shown));
  showingNext_ = false;
}

void CounterEditorDialog::updateState() {
  // showNext runs first so the preview below reads the refreshed next number.
  showNext();
  const document::Counter edited = editedCounter();
  const auto conflict = data::counterNameConflict(store_.current(), edited.name,
                                                  original_ ? original_->name : QString());
  QString problem;
  // A clash with a data variable shows no message; whether any conflict blocks saving is decided
  // separately by blocksSaving in canSave.
  switch (conflict) {
    case data::NameConflict::Counter:
      problem = messages_(u"ce.conflictCounter");
      break;
    case data::NameConflict::CalculatedField:
      problem = messages_(u"ce.conflictField");
      break;
    case data::NameConflict::SystemVariable:
      problem = messages_(u"ce.conflictSystem");
      break;
    case data::NameConflict::DataVariable:
    case data::NameConflict::None:
      break;
  }
  nameProblem_->setText(problem);
  nameProblem_->setVisible(!problem.isEmpty());
  // The preview uses the next field's value truncated to a whole number, whether computed or
  // typed.
  preview_->setText(data::counterPreviewLine(edited, whole(next_->value())));
  save_->setEnabled(canSave());
}

// A name that cleans to empty is never savable, whatever the conflict check says.
bool CounterEditorDialog::canSave() const {
  const document::Counter edited = editedCounter();
  return !edited.name.isEmpty() &&
         !data::blocksSaving(data::counterNameConflict(store_.current(), edited.name,
                                                       original_ ? original_->name : QString()));
}

void CounterEditorDialog::save() {
  // Rechecked here because the click handler runs independently of the button's enabled state
  // being refreshed.
  if (!canSave()) return;
  const document::Counter edited = editedCounter();
  // The positions as they were before this edit decide what is carried over.
  const document::Json states = store_.counterStates();
  // The template id is captured with the states, before setCounter changes the store.
  const QString templateId = store_.current().id;
  std::optional<qint64> typed;
  // Left empty unless the user typed a value, leaving counterNextToStore to decide from the old
  // states alone.
  if (nextTyped_) typed = whole(next_->value());
  // The previous name, empty for a new counter, lets the store tell a rename or replacement from
  // an addition.
  store_.setCounter(document::counterToJson(edited), original_ ? original_->name : QString());
  if (const auto next = data::counterNextToStore(original_ ? &*original_ : nullptr, edited,
                                                 templateId, states, typed))
    store_.setCounterNext(edited, static_cast<double>(*next));
  // saved is emitted before accept closes the dialog, with the cleaned name.
  emit saved(edited.name);
  accept();
}

}  // namespace kestrel::ui
