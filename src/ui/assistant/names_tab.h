// The "变量命名" tab: the model proposes names for the template's variables in the background;
// the user ticks and edits them in a table and applies them as one rename (one undo step).
#pragma once

#include "assistant/connection_settings.h"
#include "assistant/variable_naming.h"
#include "host/command_table.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;

namespace kestrel::document {
class DocumentStore;
}

namespace kestrel::ui {

class NamesTab : public QWidget {
  Q_OBJECT

 public:
  NamesTab(const host::CommandTable& commands, document::DocumentStore& store,
           std::function<void(const QString&)> statusMessage, QWidget* parent = nullptr);

  void setSettings(const assistant::ConnectionSettings& settings) { settings_ = settings; }
  bool busy() const { return busy_; }
  QTableWidget* table() const { return table_; }

  void suggest();
  void applyChosen();
  void discard();

 signals:
  void finished();

 private:
  void refreshVariables();
  void showProposals(const QList<assistant::NamingProposal>& proposals);
  QList<assistant::NamingRow> rows() const;
  void updateApply();
  void dimRow(int row);
  void showLine(const QString& text, bool success);

  const host::CommandTable& commands_;
  document::DocumentStore& store_;
  std::function<void(const QString&)> statusMessage_;
  assistant::ConnectionSettings settings_;
  bool busy_ = false;
  int request_ = 0;

  QPushButton* suggest_;
  QLabel* variables_;
  QLabel* line_;
  QTableWidget* table_;
  QWidget* actions_;
  QPushButton* apply_;
};

}  // namespace kestrel::ui
