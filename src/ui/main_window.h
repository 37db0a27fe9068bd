// The application window "main": the top bar across the top; below it the left panel (object
// list and data panel in two tabs), the centre (canvas, floating arrange bar, status bar) and
// the right panel (properties, scrolling). The canvas and the panels are built elsewhere and
// handed in with the set...() calls; until then simple stand-ins hold their places.
//
// Wiring for the panels: construct them with store(), events() and messages(), insert them
// with setCanvas / setLayersPanel / setDataPanel / setPropertiesPanel, and connect
// languageChanged() to their retranslate(). Commands that other windows carry out are
// signals: printRequested() (Print button, Ctrl+P) and, once enabled with
// setCommandEnabled(), libraryRequested(), importPdfRequested(), fromPhotoRequested(),
// assistantRequested() and historyRequested().
#pragma once

#include "document/document_store.h"
#include "host/host_services.h"
#include "ui/editor_events.h"
#include "ui/text/messages.h"

#include <QMainWindow>
#include <QPointer>

class QLabel;
class QScrollArea;

namespace kestrel::ui {

class ArrangeBar;
class CanvasArea;
class DocumentCommands;
class EditorStatusBar;
class InsertCommands;
class LeftPanel;
class TopBar;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  static constexpr QSize kInitialSize{1440, 900};
  static constexpr QSize kMinimumSize{1100, 700};
  static constexpr int kRightPanelWidth = 320;

  // Top bar commands whose windows come later; they start disabled.
  enum class LaterCommand { Library, ImportPdf, FromPhoto, Assistant, History };

  MainWindow(document::DocumentStore& store, host::HostServices services,
             text::Language language = text::Language::Zh, QWidget* parent = nullptr);
  ~MainWindow() override;

  text::Language language() const { return messages_.language(); }
  // Re-labels the window; does not remember the choice (the switch in the top bar does).
  void setLanguage(text::Language language);

  document::DocumentStore& store() { return store_; }
  EditorEvents& events() { return events_; }
  const text::Messages& messages() const { return messages_; }
  DocumentCommands& commands() { return *commands_; }
  InsertCommands& inserts() { return *inserts_; }
  TopBar& topBar() { return *topBar_; }
  LeftPanel& leftPanel() { return *leftPanel_; }
  ArrangeBar& arrangeBar() { return *arrangeBar_; }
  EditorStatusBar& editorStatusBar() { return *statusBar_; }

  // Each takes ownership and replaces the stand-in (or the previous widget, which is deleted).
  void setCanvas(QWidget* canvas);
  void setLayersPanel(QWidget* panel);
  void setDataPanel(QWidget* panel);
  void setPropertiesPanel(QWidget* panel);
  QWidget* canvas() const;
  QWidget* propertiesPanel() const;

  void setCommandEnabled(LaterCommand command, bool enabled);
  // The window was closed with "不保存".
  bool discardedAtClose() const;
  // Opens a template file named on the command line.
  bool openFile(const QString& path);

 signals:
  void printRequested();
  void libraryRequested();
  void importPdfRequested();
  void fromPhotoRequested();
  void assistantRequested();
  void historyRequested();
  // Emitted after the window re-labelled itself in a new language.
  void languageChanged();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildBody();
  void connectTopBar();
  void retranslate();
  void showDocumentState();
  void showTemplate();
  void switchLanguage();
  QLabel* makeStandIn(const char16_t* name, const char16_t* key);

  document::DocumentStore& store_;
  text::Messages messages_;
  EditorEvents events_;
  DocumentCommands* commands_;
  InsertCommands* inserts_;
  TopBar* topBar_;
  LeftPanel* leftPanel_;
  CanvasArea* canvasArea_;
  ArrangeBar* arrangeBar_;
  EditorStatusBar* statusBar_;
  QScrollArea* rightPanel_;
  // Stand-ins, gone once the real widgets are in; each shows its message key.
  QList<QPair<QPointer<QLabel>, const char16_t*>> standIns_;
  QPointer<QLabel> summary_;
};

}  // namespace kestrel::ui
