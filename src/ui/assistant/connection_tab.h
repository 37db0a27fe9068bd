// The "连接设置" tab of the assistant dialog: provider, address, key (a password field) and
// model of a working copy, the connection test and "只保存". Storage and the test run in the
// background; what the service says is shown as plain text.
#pragma once

#include "assistant/connection_settings.h"
#include "host/command_table.h"

#include <QFutureWatcher>
#include <QMap>
#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kestrel::ui {

class ConnectionTab : public QWidget {
  Q_OBJECT

 public:
  ConnectionTab(const host::CommandTable& commands,
                std::shared_ptr<host::KeyValueStore> settingsStore,
                std::shared_ptr<host::SecretStore> secrets, QWidget* parent = nullptr);

  // Shows `settings` as the working copy (the dialog's saved settings).
  void setSettings(const assistant::ConnectionSettings& settings);
  assistant::ConnectionSettings workingCopy() const { return working_; }

 signals:
  // The working copy was saved (by the test or by "只保存").
  void saved(const assistant::ConnectionSettings& settings);

 private:
  void showWorkingCopy();
  void chooseProvider(int index);
  void readFields();
  void updateButtons();
  void showResult(const QString& text, bool success);
  void testAndSave();
  void saveOnly();

  const host::CommandTable& commands_;
  std::shared_ptr<host::KeyValueStore> settingsStore_;
  std::shared_ptr<host::SecretStore> secrets_;
  assistant::ConnectionSettings working_;
  QMap<QString, QString> keysTyped_;  // per provider, this dialog only
  bool testing_ = false;
  int providerRequest_ = 0;

  QComboBox* provider_;
  QLineEdit* baseUrl_;
  QLabel* keyLabel_;
  QLineEdit* apiKey_;
  QLineEdit* model_;
  QLabel* note_;
  QPushButton* test_;
  QPushButton* saveOnly_;
  QLabel* result_;
  QLabel* storageHint_;
};

}  // namespace kestrel::ui
