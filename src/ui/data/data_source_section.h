// The data panel's "数据源" section: import (read and parsed on a worker thread, the button
// disabled meanwhile, the reader's message on failure, the previous data kept), export (built
// and written on a worker thread, the button disabled meanwhile) and clear, the summary, the
// preview-row navigator and the table of the first 200 merged rows.
#pragma once

#include "data/data_panel_model.h"
#include "data/spreadsheet_import.h"
#include "document/document_store.h"
#include "host/host_services.h"
#include "ui/text/messages.h"

#include <QFutureWatcher>
#include <QWidget>

class QLabel;
class QPushButton;
class QSpinBox;
class QTableView;
class QToolButton;

namespace kestrel::ui {

class DataTableModel;
class WorkbookSaver;

// What a background import hands back to the window thread.
struct ImportOutcome {
  std::optional<data::ImportedData> imported;
  QString error;
};

class DataSourceSection : public QWidget {
  Q_OBJECT

 public:
  DataSourceSection(document::DocumentStore& store, const text::Messages& messages,
                    host::HostServices services, QWidget* parent = nullptr);

  void display(const data::DataPanelModel& model);
  void datasetChanged();
  void previewRowChanged();
  void retranslate();
  bool importing() const { return importing_; }
  bool exporting() const;

 signals:
  // An export was written (the path) or failed (the message).
  void exported(const QString& path);
  void exportFailed(const QString& message);
  void importFinished();

 private:
  void startImport();
  void finishImport();
  void exportData();
  void setImporting(bool importing);
  void showNavigator();
  void goToRow(int row);

  document::DocumentStore& store_;
  const text::Messages& messages_;
  host::HostServices services_;
  data::DataPanelModel model_;
  bool importing_ = false;
  // The document the running import was started for; its result is dropped in any other.
  quint64 importDocument_ = 0;
  QFutureWatcher<ImportOutcome>* importWatcher_;
  WorkbookSaver* saver_;

  QLabel* title_;
  QPushButton* import_;
  QPushButton* export_;
  QPushButton* clear_;
  QLabel* error_;
  QLabel* notes_;
  QLabel* summary_;
  QLabel* masterNote_;
  QWidget* navigator_;
  QToolButton* first_;
  QToolButton* previous_;
  QLabel* rowLabel_;
  QSpinBox* rowField_;
  QLabel* rowCount_;
  QToolButton* next_;
  QToolButton* last_;
  QTableView* table_;
  DataTableModel* tableModel_;
  QLabel* firstRowsNote_;
};

}  // namespace kestrel::ui
