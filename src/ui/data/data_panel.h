// The "数据" tab of the left panel: each text and code element with the variable it uses and how
// that variable is filled, the calculated fields, the counters and the attached data source
// with its editable table and preview-row navigator. Every change goes through the document
// store; the panel holds only the import state and which editor window is open.
#pragma once

#include "data/data_panel_model.h"
#include "document/document_store.h"
#include "host/host_services.h"
#include "ui/editor_events.h"
#include "ui/text/messages.h"

#include <QPointer>
#include <QWidget>

class QScrollArea;

namespace kestrel::ui {

class CounterEditorDialog;
class CountersSection;
class DataSourceSection;
class ElementsSection;
class FieldsSection;
class FormulaEditorDialog;
class WorkbookSaver;

class DataPanel : public QWidget {
  Q_OBJECT

 public:
  DataPanel(document::DocumentStore& store, EditorEvents& events, const text::Messages& messages,
            host::HostServices services, QWidget* parent = nullptr);

  // Re-labels everything after a language switch.
  void retranslate();
  // "数据", followed by " (" + row count + ")" with a data source attached.
  QString tabTitle() const;
  // "AI 命名" stays disabled until the window connects assistantNamingRequested to the
  // assistant and calls this.
  void setAssistantAvailable(bool available);

  // The editors are modal windows over the panel's window; an empty name opens a new item.
  // Returns the editor opened for this request, or null when one was already open: that one is
  // only raised, and what it saves must not be attributed to the new request.
  FormulaEditorDialog* openFormulaEditor(const QString& name = {});
  CounterEditorDialog* openCounterEditor(const QString& name = {});
  // The open editor window, or null.
  FormulaEditorDialog* formulaEditor() const;
  CounterEditorDialog* counterEditor() const;

  bool importing() const;
  // A data or column-header export is being built and written in the background.
  bool exporting() const;

 signals:
  // "AI 命名": the assistant window should open on its naming tab.
  void assistantNamingRequested();
  // A calculated-field editor was made and is about to open (the window adds its assistant).
  void formulaEditorOpened(FormulaEditorDialog* editor);
  // The tab label changed (data attached, detached or a different row count).
  void tabTitleChanged(const QString& title);
  // A background import ended (successfully or not).
  void importFinished();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  enum Pending { ModelPending = 1, DatasetPending = 2, PreviewPending = 4 };
  void invalidate(int what);
  void flush();
  void exportHeaderTemplate();
  void reportExportFailure(const QString& message);
  void reportExported(const QString& path);

  document::DocumentStore& store_;
  EditorEvents& events_;
  const text::Messages& messages_;
  host::HostServices services_;
  int pending_ = 0;
  bool shownOnce_ = false;
  std::optional<data::DataPanelModel> model_;
  QString tabTitle_;

  QScrollArea* scroll_;
  ElementsSection* elements_;
  FieldsSection* fields_;
  CountersSection* counters_;
  DataSourceSection* source_;
  WorkbookSaver* headerSaver_;
  QPointer<FormulaEditorDialog> formulaEditor_;
  QPointer<CounterEditorDialog> counterEditor_;
};

}  // namespace kestrel::ui
