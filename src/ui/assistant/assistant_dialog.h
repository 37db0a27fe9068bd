// The "AI 助手" dialog: the tabs "自然语言改稿", "变量命名" and "连接设置". The settings are read
// in the background each time the dialog opens; while they are incomplete the feature tabs
// only point at the settings tab.
#pragma once

#include "assistant/connection_settings.h"
#include "host/command_table.h"
#include "host/key_value_store.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QStackedWidget;
class QTabWidget;

namespace kestrel::document {
class DocumentStore;
}

namespace kestrel::ui {

class ConnectionTab;
class EditTab;
class NamesTab;

class AssistantDialog : public QDialog {
  Q_OBJECT

 public:
  // `tab` is the store's `dialog` field: "ai-edit", "ai-names" or "ai-settings". The edit and
  // naming tabs change `store`'s document; `statusMessage` reaches the main window's status bar.
  AssistantDialog(const host::CommandTable& commands, std::shared_ptr<host::StoreRegistry> stores,
                  const QString& tab, document::DocumentStore& store,
                  std::function<void(const QString&)> statusMessage, QWidget* parent = nullptr);

  EditTab* editTab() const { return edit_; }
  NamesTab* namesTab() const { return names_; }
  QTabWidget* tabs() const { return tabs_; }

  bool settingsLoaded() const { return loaded_; }
  assistant::ConnectionSettings settings() const { return settings_; }

 signals:
  void settingsReady();

 private:
  QWidget* featureTab(QStackedWidget** stack, const QString& name);
  void applySettings(const assistant::ConnectionSettings& settings);
  void updateTabs();

  const host::CommandTable& commands_;
  assistant::ConnectionSettings settings_;
  bool loaded_ = false;

  QTabWidget* tabs_;
  QLabel* loading_;
  QStackedWidget* editStack_ = nullptr;
  QStackedWidget* namesStack_ = nullptr;
  ConnectionTab* connection_ = nullptr;
  EditTab* edit_ = nullptr;
  NamesTab* names_ = nullptr;
};

// The secret store of this program: the system's credential store, or the private file in the
// data folder when there is none. Made once, on first use (it asks the credential store, so call
// it off the window thread).
std::shared_ptr<host::SecretStore> programSecretStore(const QString& storeFolder);

}  // namespace kestrel::ui
