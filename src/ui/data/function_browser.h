// The side panel of the calculated-field editor: a function search, the group buttons
// ("常用范例" and the six function groups) and the list of examples or functions. Clicking an
// entry hands it to the editor.
#pragma once

#include "data/formula_editor_support.h"
#include "ui/text/messages.h"

#include <QWidget>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

namespace kestrel::ui {

class FunctionBrowser : public QWidget {
  Q_OBJECT

 public:
  explicit FunctionBrowser(const text::Messages& messages, QWidget* parent = nullptr);

  // The group shown while the search is empty: 0 is the examples, 1… the function groups.
  void showGroup(int group);
  void retranslate();

 signals:
  void functionChosen(const QString& signature);
  void exampleChosen(const data::FormulaExample& example);

 private:
  void fill();
  void choose(QListWidgetItem* item);

  const text::Messages& messages_;
  int group_ = 0;
  QLineEdit* search_;
  QWidget* groups_;
  QButtonGroup* groupButtons_;
  QListWidget* list_;
  QLabel* noMatch_;
};

}  // namespace kestrel::ui
