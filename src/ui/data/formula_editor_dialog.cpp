// The calculated-field editor window.
#include "ui/data/formula_editor_dialog.h"

#include "data/data_variables.h"
#include "data/formula_editor_support.h"
#include "data/formula_language.h"
#include "data/label_row.h"
#include "data/name_conflicts.h"
#include "data/resolution_context.h"
#include "data/system_variables.h"
#include "data/variable_rename.h"
#include "ui/data/flow_layout.h"
#include "ui/data/function_browser.h"
#include "ui/data/panel_widgets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextBlock>
#include <QVBoxLayout>

namespace kestrel::ui {

namespace {

// Ctrl with either the main Return key or the keypad Enter key counts as save.
bool isSaveKey(const QKeyEvent* key) {
  return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
         key->modifiers().testFlag(Qt::ControlModifier);
}

QLabel* caption(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

}  // namespace

FormulaEditorDialog::FormulaEditorDialog(document::DocumentStore& store,
                                         const text::Messages& messages, const QString& fieldName,
                                         QWidget* parent)
    : QDialog(parent), store_(store), messages_(messages) {
  setObjectName(QStringLiteral("formulaEditor"));
  setModal(true);
  setStyleSheet(dataPanelStyleSheet());
  // `original_` stays unset when `fieldName` is empty or matches no formula. If several formulas
  // share the name, the last one wins.
  for (const auto& f : store_.current().formulas)
    if (!fieldName.isEmpty() && f.name == fieldName) original_ = f;
  setWindowTitle(isNewField() ? messages_(u"fe.titleNew")
                              : messages_(u"fe.titleEdit", {{QStringLiteral("name"), fieldName}}));
  setFixedWidth(kWidth);

  auto* outer = new QHBoxLayout(this);
  outer->setSpacing(16);
  auto* form = new QVBoxLayout;
  form->setSpacing(6);
  outer->addLayout(form, 1);

  form->addWidget(caption(messages_(u"fe.nameLabel"), this));
  name_ = new QLineEdit(this);
  name_->setObjectName(QStringLiteral("fieldNameEdit"));
  name_->setPlaceholderText(messages_(u"fe.namePlaceholder"));
  form->addWidget(name_);
  nameProblem_ = makeNote(QStringLiteral("fieldNameProblem"), QStringLiteral("error"), this);
  form->addWidget(nameProblem_);
  // An empty slot under the name field, filled later by `setAssistBox`.
  assistSlot_ = new QVBoxLayout;
  assistSlot_->setContentsMargins(0, 0, 0, 0);
  form->addLayout(assistSlot_);

  form->addWidget(caption(messages_(u"fe.exprLabel"), this));
  expression_ = new QPlainTextEdit(this);
  expression_->setObjectName(QStringLiteral("fieldExpressionEdit"));
  expression_->setPlaceholderText(messages_(u"fe.exprPlaceholder"));
  expression_->setTabChangesFocus(true);
  const int lineHeight = expression_->fontMetrics().lineSpacing();
  // Height for four text lines plus 14 px.
  expression_->setFixedHeight(lineHeight * 4 + 14);
  // The event filter catches Ctrl+Enter before the text edit turns it into a line break.
  expression_->installEventFilter(this);
  form->addWidget(expression_);

  auto* resultRow = new QHBoxLayout;
  resultCaption_ = makeNote(QStringLiteral("fieldResultCaption"), QStringLiteral("muted"), this);
  resultCaption_->setWordWrap(false);
  resultRow->addWidget(resultCaption_);
  result_ = makeNote(QStringLiteral("fieldResult"), QStringLiteral("value"), this);
  result_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  resultRow->addWidget(result_, 1);
  form->addLayout(resultRow);

  auto* insertCaption =
      makeNote(QStringLiteral("insertVariableCaption"), QStringLiteral("muted"), this);
  insertCaption->setText(messages_(u"fe.insertVariable"));
  form->addWidget(insertCaption);
  auto* chipBox = new QWidget(this);
  chipBox->setObjectName(QStringLiteral("insertChips"));
  chips_ = new FlowLayout(chipBox, 4);
  form->addWidget(chipBox);
  noVariables_ = makeNote(QStringLiteral("noVariablesHint"), QStringLiteral("muted"), this);
  noVariables_->setText(messages_(u"fe.noVariables"));
  form->addWidget(noVariables_);

  form->addWidget(caption(messages_(u"fe.noteLabel"), this));
  note_ = new QLineEdit(this);
  note_->setObjectName(QStringLiteral("fieldNoteEdit"));
  note_->setPlaceholderText(messages_(u"fe.notePlaceholder"));
  form->addWidget(note_);
  form->addStretch(1);

  auto* footer = new QHBoxLayout;
  auto* hint = makeNote(QStringLiteral("fieldFooterHint"), QStringLiteral("muted"), this);
  hint->setText(messages_(u"fe.footer"));
  footer->addWidget(hint, 1);
  cancel_ = new QPushButton(messages_(u"de.cancel"), this);
  cancel_->setObjectName(QStringLiteral("cancelButton"));
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  footer->addWidget(cancel_);
  save_ = new QPushButton(messages_(isNewField() ? u"de.add" : u"de.saveChanges"), this);
  save_->setObjectName(QStringLiteral("saveButton"));
  save_->setDefault(true);
  connect(save_, &QPushButton::clicked, this, &FormulaEditorDialog::save);
  footer->addWidget(save_);
  form->addLayout(footer);

  browser_ = new FunctionBrowser(messages_, this);
  browser_->setFixedWidth(300);
  outer->addWidget(browser_);
  connect(browser_, &FunctionBrowser::functionChosen, this, &FormulaEditorDialog::insertFunction);
  // Choosing an example replaces the whole expression. It fills in the name only when the field is
  // new and its name is still blank.
  connect(browser_, &FunctionBrowser::exampleChosen, this,
          [this](const data::FormulaExample& example) {
            expression_->setPlainText(example.expression);
            if (isNewField() && name_->text().trimmed().isEmpty())
              name_->setText(data::exampleFieldName(example.title));
            expression_->setFocus();
          });

  // These dialog-wide shortcuts cover both keys; inside the expression edit, the event filter
  // handles them first.
  auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
  connect(shortcut, &QShortcut::activated, this, &FormulaEditorDialog::save);
  auto* enterShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), this);
  connect(enterShortcut, &QShortcut::activated, this, &FormulaEditorDialog::save);

  // Fields are filled before `textChanged` is connected, so loading does not run `updateState`
  // repeatedly. The single explicit call below sets the initial state.
  if (original_) {
    name_->setText(original_->name);
    expression_->setPlainText(original_->expr);
    note_->setText(original_->note);
  }
  // Chips are built once, from the template and preview row as they are when the dialog opens.
  buildChips();
  connect(name_, &QLineEdit::textChanged, this, &FormulaEditorDialog::updateState);
  connect(expression_, &QPlainTextEdit::textChanged, this, &FormulaEditorDialog::updateState);
  updateState();
  setMinimumHeight(560);
}

void FormulaEditorDialog::setAssistBox(QWidget* box) {
  // Reparenting to the dialog makes it the owner, so the box is deleted with the dialog.
  box->setParent(this);
  assistSlot_->addWidget(box);
}

QString FormulaEditorDialog::fieldNameText() const {
  return name_->text();
}

void FormulaEditorDialog::setFieldNameText(const QString& name) {
  name_->setText(name);
}

void FormulaEditorDialog::setExpressionText(const QString& expression) {
  expression_->setPlainText(expression);
}

QString FormulaEditorDialog::cleanedName() const {
  // Name checks and saving all use the cleaned name, while the field keeps exactly what was typed.
  return data::cleanVariableName(name_->text());
}

void FormulaEditorDialog::buildChips() {
  const auto& tpl = store_.current();
  // The preview row can be absent; the resolved chip values then show no row data.
  const auto row = data::previewRowRecord(store_.dataset(), store_.previewRow());
  data::ResolutionContext context(tpl, row, {store_.counterStates(), true, QDateTime()});
  auto addChip = [this](const QString& face, const QString& name, const QString& tip) {
    QPushButton* chip = makeChip(QStringLiteral("insertChip_") + name, this);
    chip->setText(face);
    chip->setToolTip(tip);
    connect(chip, &QPushButton::clicked, this,
            [this, name] { insertAtCursor(data::formulaNameReference(name)); });
    chips_->addWidget(chip);
  };
  const QStringList variables = data::dataVariables(tpl);
  for (const QString& v : variables) {
    const auto value = context.resolve(v);
    // The tooltip shows the variable's value for the preview row, or nothing when resolving fails.
    addChip(v, v, value && value->ok() ? value->value().toText() : QString());
  }
  for (const auto& f : tpl.formulas)
    if (!original_ || f.name != original_->name)
      addChip(QStringLiteral("ƒ ") + f.name, f.name,
              messages_(u"fe.tipFieldChip", {{QStringLiteral("expr"), f.expr}}));
  for (const auto& c : tpl.counters)
    addChip(QStringLiteral("№ ") + c.name, c.name, messages_(u"fe.tipCounterChip"));
  for (const auto& s : data::systemVariables()) addChip(s.name, s.name, s.description);
  // The hint tracks data variables only; chips for fields, counters and system variables may still
  // appear.
  noVariables_->setVisible(variables.isEmpty());
}

void FormulaEditorDialog::updateState() {
  const auto& tpl = store_.current();
  const QString name = cleanedName();
  // The previous name is passed so that keeping the field's own name is checked against it. It is
  // empty for a new field.
  const QString previous = original_ ? original_->name : QString();
  const auto conflict = data::calculatedFieldNameConflict(tpl, name, previous);
  QString problem;
  switch (conflict) {
    case data::NameConflict::CalculatedField:
      problem = messages_(u"fe.conflictField");
      break;
    case data::NameConflict::Counter:
      problem = messages_(u"fe.conflictCounter");
      break;
    case data::NameConflict::SystemVariable:
      problem = messages_(u"fe.conflictSystem");
      break;
    case data::NameConflict::DataVariable:
      problem = messages_(u"fe.conflictData");
      break;
    case data::NameConflict::None:
      break;
  }
  nameProblem_->setText(problem);
  nameProblem_->setVisible(!problem.isEmpty());
  // Only a conflict that blocks saving gets the error role; any other conflict is shown as a
  // warning and does not block saving.
  setStyleRole(nameProblem_,
               data::blocksSaving(conflict) ? QStringLiteral("error") : QStringLiteral("warning"));

  const auto row = data::previewRowRecord(store_.dataset(), store_.previewRow());
  resultCaption_->setText(messages_(row ? u"fe.resultRow" : u"fe.resultDefaults"));
  const auto result = data::previewCalculatedField(tpl, previous, expression_->toPlainText(), row,
                                                   store_.counterStates());
  // Cached for `canSave`, and recomputed on every change to the name or expression.
  resultOk_ = result && result->ok();
  QFont font = result_->font();
  font.setItalic(false);
  // No result gives the blank placeholder in muted style. An evaluation error shows its message. A
  // value shows its text, or the empty placeholder in italics when the text is empty.
  if (!result) {
    result_->setText(messages_(u"fe.resultBlank"));
    setStyleRole(result_, QStringLiteral("muted"));
  } else if (!result->ok()) {
    result_->setText(result->error().message());
    setStyleRole(result_, QStringLiteral("error"));
  } else {
    const QString text = result->value().toText();
    font.setItalic(text.isEmpty());
    result_->setText(text.isEmpty() ? messages_(u"dp.emptyValue") : text);
    setStyleRole(result_, QStringLiteral("value"));
  }
  result_->setFont(font);
  // Recomputed on every change, so the button follows the latest name check and preview.
  save_->setEnabled(canSave());
}

bool FormulaEditorDialog::canSave() const {
  const QString previous = original_ ? original_->name : QString();
  const QString name = cleanedName();
  // Needs a non-empty cleaned name, a non-blank expression, an ok result from the last
  // `updateState` run, and no conflict that blocks saving.
  return !name.isEmpty() && !expression_->toPlainText().trimmed().isEmpty() && resultOk_ &&
         !data::blocksSaving(data::calculatedFieldNameConflict(store_.current(), name, previous));
}

void FormulaEditorDialog::insertAtCursor(const QString& text) {
  expression_->insertPlainText(text);
  expression_->setFocus();
}

void FormulaEditorDialog::insertFunction(const QString& signature) {
  QTextCursor cursor = expression_->textCursor();
  // The start is read before inserting because the insert moves the cursor to the end of the new
  // text.
  const int start = cursor.selectionStart();
  cursor.insertText(signature);
  const data::TextSpan argument = data::signatureFirstArgument(signature);
  // Selects the first argument inside the inserted signature. For example, a signature inserted at
  // position 5 whose argument span starts at 5 with length 4 selects positions 10 to 14.
  cursor.setPosition(start + static_cast<int>(argument.start));
  cursor.setPosition(start + static_cast<int>(argument.start + argument.length),
                     QTextCursor::KeepAnchor);
  expression_->setTextCursor(cursor);
  expression_->setFocus();
}

void FormulaEditorDialog::save() {
  // Shortcuts and the event filter call this regardless of the button state, so the check is
  // repeated here.
  if (!canSave()) return;
  document::Formula formula;
  formula.name = cleanedName();
  // The expression goes through `storedFormulaExpression` rather than being saved as typed; the
  // note is trimmed.
  formula.expr = data::storedFormulaExpression(expression_->toPlainText());
  formula.note = note_->text().trimmed();
  // The original's extras are carried over so that editing does not drop them.
  if (original_) formula.extras = original_->extras;
  store_.setFormula(formula, original_ ? original_->name : QString());
  // `saved` is emitted before `accept` closes the dialog.
  emit saved(formula.name);
  accept();
}

bool FormulaEditorDialog::eventFilter(QObject* watched, QEvent* event) {
  // Acts only on key presses in the expression edit. Returning true stops the edit from also
  // inserting a line break.
  if (watched == expression_ && event->type() == QEvent::KeyPress &&
      isSaveKey(static_cast<QKeyEvent*>(event))) {
    save();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace kestrel::ui
