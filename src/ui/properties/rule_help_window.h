// "显示规则语法说明": how display rules are written and a card per example with its output
// computed live, each with a button that puts the example's rule into the barcode.
#pragma once

#include "ui/text/messages.h"

#include <QDialog>

namespace kestrel::ui {

class RuleHelpWindow : public QDialog {
  Q_OBJECT

 public:
  explicit RuleHelpWindow(const text::Messages& messages, QWidget* parent = nullptr);

 signals:
  // "使用此规则": the window closes after this.
  void ruleChosen(const QString& rule);
};

}  // namespace kestrel::ui
