// The calculated-field editor: name with its conflicts, the formula with its live result for the
// preview row, chips that insert variables, a note, and the function browser beside it. Saving
// goes through the store's setFormula with the previous name, which renames the field's uses.
#pragma once

#include "document/document_store.h"
#include "ui/text/messages.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace kestrel::ui {

class FlowLayout;
class FunctionBrowser;

class FormulaEditorDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kWidth = 860;

  // An empty or unknown `fieldName` opens the editor for a new field.
  FormulaEditorDialog(document::DocumentStore& store, const text::Messages& messages,
                      const QString& fieldName, QWidget* parent = nullptr);

  bool isNewField() const { return !original_.has_value(); }
  bool canSave() const;

  // For the formula assistant: its box goes above the formula, and an answer fills the
  // formula and, when it is still empty, the name.
  void setAssistBox(QWidget* box);
  QString editedFieldName() const { return original_ ? original_->name : QString(); }
  QString fieldNameText() const;
  void setFieldNameText(const QString& name);
  void setExpressionText(const QString& expression);

 signals:
  // After the store took the field; `name` is its (cleaned) name.
  void saved(const QString& name);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildChips();
  void updateState();
  void insertAtCursor(const QString& text);
  void insertFunction(const QString& signature);
  void save();
  QString cleanedName() const;

  document::DocumentStore& store_;
  const text::Messages& messages_;
  std::optional<document::Formula> original_;
  bool resultOk_ = false;

  QLineEdit* name_;
  QLabel* nameProblem_;
  QVBoxLayout* assistSlot_;
  QPlainTextEdit* expression_;
  QLabel* resultCaption_;
  QLabel* result_;
  FlowLayout* chips_;
  QLabel* noVariables_;
  QLineEdit* note_;
  QPushButton* cancel_;
  QPushButton* save_;
  FunctionBrowser* browser_;
};

}  // namespace kestrel::ui
