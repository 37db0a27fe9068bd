// "✦ 用一句话描述，AI 帮你写": the formula assistant inside the calculated-field editor. The
// saved connection is read in the background; the model is asked in the background; an answer
// fills the editor's formula (and its name when that is empty) and shows its warnings. Nothing
// is saved until the editor saves.
#pragma once

#include "assistant/connection_settings.h"
#include "host/command_table.h"
#include "host/key_value_store.h"

#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kestrel::document {
class DocumentStore;
}

namespace kestrel::ui {

class FormulaEditorDialog;

class FormulaAssistBox : public QWidget {
  Q_OBJECT

 public:
  FormulaAssistBox(const host::CommandTable& commands, std::shared_ptr<host::StoreRegistry> stores,
                   document::DocumentStore& store, FormulaEditorDialog& editor,
                   QWidget* parent = nullptr);

  // Reads the saved connection again (after the settings were edited).
  void reloadSettings();
  bool busy() const { return busy_; }
  void generate();

 signals:
  // "连接设置": the connection is not complete.
  void settingsRequested();
  void finished();

 private:
  void updateButton();

  const host::CommandTable& commands_;
  std::shared_ptr<host::StoreRegistry> stores_;
  document::DocumentStore& store_;
  FormulaEditorDialog& editor_;
  assistant::ConnectionSettings settings_;
  bool loaded_ = false;
  bool busy_ = false;
  int request_ = 0;

  QLineEdit* input_;
  QPushButton* button_;
  QLabel* hint_;
  QLabel* warnings_;
};

}  // namespace kestrel::ui
