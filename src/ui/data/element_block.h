// One block of the data panel's element list: the element's chip, the control that fills its
// first variable (a calculated field's or counter's button, a column drop-down, a default or
// the fixed content) and a line saying what the variable is and who else uses it.
#pragma once

#include "data/data_panel_model.h"
#include "document/document_store.h"
#include "ui/text/messages.h"

#include <QFrame>

class QComboBox;
class QLabel;
class QPushButton;

namespace kestrel::ui {

class CommitLineEdit;

class ElementBlock : public QFrame {
  Q_OBJECT

 public:
  // The block's controls depend on the element and the kind of its binding; a model block with
  // the same key can be shown in place.
  ElementBlock(const data::ElementDataBlock& block, document::DocumentStore& store,
               const text::Messages& messages, QWidget* parent);

  static QString keyOf(const data::ElementDataBlock& block);
  QString key() const { return key_; }

  void display(const data::ElementDataBlock& block, const QStringList& columns);

 signals:
  void formulaEditRequested(const QString& name);
  void counterEditRequested(const QString& name);

 private:
  void chooseColumn(int index);
  void commitField(const QString& text);
  void showSecondLine(const data::ElementDataBlock& block);

  document::DocumentStore& store_;
  const text::Messages& messages_;
  QString key_;
  data::ElementDataBlock block_;

  QPushButton* chip_;
  QPushButton* valueButton_ = nullptr;  // calculated field or counter
  QComboBox* columnBox_ = nullptr;
  CommitLineEdit* field_ = nullptr;  // default or fixed content
  QLabel* kind_;
  QLabel* variableChip_;
  QLabel* others_;
  QLabel* shared_;
};

}  // namespace kestrel::ui
