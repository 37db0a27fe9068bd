// The counter editor: the definition (name, start, step, zero fill, prefix, suffix, reset key,
// sharing, note), a preview of the next three numbers and the next number itself. Saving calls
// the store's setCounter with the previous name, then setCounterNext when a position has to be
// stored with it.
#pragma once

#include "document/document_store.h"
#include "ui/text/messages.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace kestrel::ui {

class CounterEditorDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kWidth = 560;

  // An empty or unknown `counterName` opens the editor for a new counter.
  CounterEditorDialog(document::DocumentStore& store, const text::Messages& messages,
                      const QString& counterName, QWidget* parent = nullptr);

  bool isNewCounter() const { return !original_.has_value(); }
  bool canSave() const;
  // The definition as edited (normalised; its name may be empty).
  document::Counter editedCounter() const;

 signals:
  void saved(const QString& name);

 private:
  void updateState();
  void showNext();
  void save();

  document::DocumentStore& store_;
  const text::Messages& messages_;
  std::optional<document::Counter> original_;
  bool nextTyped_ = false;
  bool showingNext_ = false;

  QLineEdit* name_;
  QLabel* nameProblem_;
  QDoubleSpinBox* start_;
  QDoubleSpinBox* step_;
  QSpinBox* digits_;
  QLineEdit* prefix_;
  QLineEdit* suffix_;
  QComboBox* resetBy_;
  QCheckBox* shared_;
  QLineEdit* note_;
  QLabel* preview_;
  QDoubleSpinBox* next_;
  QPushButton* resetNext_;
  QPushButton* cancel_;
  QPushButton* save_;
};

}  // namespace kestrel::ui
