// The print history window "打印记录": search, summary, the table of records, the detail pane
// of the selected one, deleting one or all of them, the Excel export, and (opened from the
// print dialog) putting a record's settings back into the print dialog. The records are read,
// changed and exported in the background; every text about them is the print engine's
// (print/history_view.h).
#pragma once

#include "host/host_services.h"
#include "print/print_history.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QWidget;
class QFormLayout;

namespace kestrel::ui {

class HistoryDialog : public QDialog {
  Q_OBJECT

 public:
  // `canApply`: opened from the print dialog, so a record's settings can go back into it.
  HistoryDialog(std::shared_ptr<const print::PrintHistory> history, host::HostServices services,
                bool canApply, QWidget* parent = nullptr);

  // Reads the records again (in the background).
  void reload();

  // The "清空" question; tests answer it themselves.
  using Confirm = std::function<bool(const QString& question)>;
  void setConfirm(Confirm confirm) { confirm_ = std::move(confirm); }

  const QList<print::HistoryRecord>& records() const { return records_; }
  const QList<print::HistoryRecord>& shownRecords() const { return shown_; }
  QString selectedId() const { return selectedId_; }
  void selectRecord(const QString& id);
  void setQuery(const QString& query);
  bool isBusy() const { return busy_ > 0; }

 signals:
  void applyRequested(const kestrel::print::HistoryRecord& record);
  // "从这里重打…": print some of the record's labels again (the window stays open).
  void reprintRequested(const kestrel::print::HistoryRecord& record);
  // The records were read (after opening, a removal, clearing).
  void loaded();
  // An export ended; `ok` false with the error text.
  void exportFinished(bool ok, const QString& text);

 private:
  void build();
  void showRecords();
  void showDetail();
  void removeSelected();
  void clearAll();
  void exportExcel();
  // Runs a store change in the background, then reads the records again.
  void change(std::function<void()> work);
  void showNote(const QString& text, bool ok);
  const print::HistoryRecord* selected() const;

  std::shared_ptr<const print::PrintHistory> history_;
  host::HostServices services_;
  const bool canApply_;
  Confirm confirm_;
  QList<print::HistoryRecord> records_;
  QList<print::HistoryRecord> shown_;
  QString selectedId_;
  int busy_ = 0;
  int loadSerial_ = 0;

  QLineEdit* search_;
  QLabel* summary_;
  QPushButton* exportButton_;
  QPushButton* clearButton_;
  QLabel* note_;
  QStackedWidget* listStack_;
  QLabel* emptyText_;
  QTableWidget* table_;
  QStackedWidget* detailStack_;
  QLabel* detailHint_;
  QLabel* detailTitle_;
  QFormLayout* detailForm_;
  QWidget* detailFields_;
  QPushButton* applyButton_;
  QPushButton* removeButton_;
  QPushButton* reprintButton_;
};

}  // namespace kestrel::ui
