// The application window "main": the top bar with the document commands and the language
// switch, and the centre, which for now names the open label and its size.
#pragma once

#include "document/document_store.h"
#include "host/host_services.h"
#include "ui/text/messages.h"

#include <QMainWindow>

class QAction;
class QLabel;

namespace kestrel::ui {

class DocumentCommands;
class TopBar;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  static constexpr QSize kInitialSize{1440, 900};
  static constexpr QSize kMinimumSize{1100, 700};

  MainWindow(document::DocumentStore& store, host::HostServices services,
             text::Language language = text::Language::Zh, QWidget* parent = nullptr);

  text::Language language() const { return messages_.language(); }
  // Re-labels the window; does not remember the choice (the switch in the top bar does).
  void setLanguage(text::Language language);

  DocumentCommands& commands() { return *commands_; }
  TopBar& topBar() { return *topBar_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QAction* makeAction(const QString& name, QList<QKeySequence> keys);
  void buildTopBar();
  void retranslate();
  void showDocumentState();
  void showTemplate();
  void switchLanguage();

  document::DocumentStore& store_;
  text::Messages messages_;
  DocumentCommands* commands_;
  TopBar* topBar_;
  QLabel* summary_;

  QAction* newAction_;
  QAction* openAction_;
  QAction* saveAction_;
  QAction* saveAsAction_;
  QAction* undoAction_;
  QAction* redoAction_;
  QAction* languageAction_;
};

}  // namespace kestrel::ui
