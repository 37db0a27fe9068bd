// The "自然语言改稿" tab: one instruction in, the model's operations applied to a working copy
// in the background, the change lines with before and after pictures, and "应用到模板" as one
// undo step. Applied rounds travel with the next instruction while the tab stays shown.
#pragma once

#include "assistant/connection_settings.h"
#include "assistant/edit_operations.h"
#include "assistant/edit_prompt.h"
#include "host/command_table.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace kestrel::document {
class DocumentStore;
}

namespace kestrel::ui {

class EditTab : public QWidget {
  Q_OBJECT

 public:
  EditTab(const host::CommandTable& commands, document::DocumentStore& store,
          std::function<void(const QString&)> statusMessage, QWidget* parent = nullptr);

  void setSettings(const assistant::ConnectionSettings& settings) { settings_ = settings; }
  // Forgets the conversation (the tab was left or the dialog closed).
  void clearRounds();
  const QList<assistant::EditRound>& rounds() const { return rounds_; }
  bool busy() const { return busy_; }

  void submit();
  void applyResult();
  void discardResult();

 signals:
  // A request finished and its outcome is shown.
  void finished();

 private:
  struct Outcome {
    host::Result<assistant::EditResult> result =
        host::Result<assistant::EditResult>(assistant::EditResult{});
    QByteArray before;
    QByteArray after;
  };

  void showOutcome(const Outcome& outcome);
  void clearResult();
  void updateButtons();
  void showLine(const QString& text, bool success);
  QWidget* buildResult();

  const host::CommandTable& commands_;
  document::DocumentStore& store_;
  std::function<void(const QString&)> statusMessage_;
  assistant::ConnectionSettings settings_;
  QList<assistant::EditRound> rounds_;
  std::optional<assistant::EditResult> pending_;
  QString pendingInstruction_;
  bool busy_ = false;
  int request_ = 0;

  QPlainTextEdit* input_;
  QPushButton* send_;
  QLabel* roundsLabel_;
  QLabel* line_;
  QWidget* result_;
  QLabel* note_;
  QLabel* empty_;
  QLabel* changes_;
  QWidget* pictures_;
  QLabel* before_;
  QLabel* after_;
  QToolButton* skippedToggle_;
  QLabel* skipped_;
  QWidget* actions_;
};

}  // namespace kestrel::ui
