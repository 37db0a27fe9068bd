// The print history window: widgets over the history store and the engine's texts.
#include "ui/history/history_dialog.h"

#include "print/history_view.h"
#include "print/reprint.h"

#include <QColor>
#include <QDateTime>
#include <QFormLayout>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace kestrel::ui {
namespace {

// Starting width for resize(); the user can still resize the dialog.
constexpr int kWidth = 960;
// kGood colours successful records and notes, kWarning colours failed records, and kError colours
// only failed export notes.
const QString kGood = QStringLiteral("#15803d");
const QString kWarning = QStringLiteral("#b45309");
const QString kError = QStringLiteral("#b91c1c");

// Names and messages are whatever the user or a printer wrote: never rich text.
QLabel* plainLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

}  // namespace

// history may be null. Reads then return an empty list, and removing and clearing do nothing.
// canApply picks which of the apply and reprint buttons is shown.
HistoryDialog::HistoryDialog(std::shared_ptr<const print::PrintHistory> history,
                             host::HostServices services, bool canApply, QWidget* parent)
    : QDialog(parent),
      history_(std::move(history)),
      services_(std::move(services)),
      canApply_(canApply) {
  setObjectName(QStringLiteral("historyDialog"));
  setWindowTitle(QStringLiteral("打印记录"));
  resize(kWidth, 600);
  // Default yes/no question for clearing. setConfirm can replace it, and clearAll only ever calls
  // it through confirm_.
  confirm_ = [this](const QString& question) {
    return QMessageBox::question(this, QStringLiteral("打印记录"), question) == QMessageBox::Yes;
  };
  build();
  // build() must come first, because the read's completion fills widgets. Until that read
  // finishes, both stacks show their first page: the empty text and the detail hint.
  reload();
}

void HistoryDialog::build() {
  auto* root = new QVBoxLayout(this);

  auto* top = new QHBoxLayout;
  search_ = new QLineEdit(this);
  search_->setObjectName(QStringLiteral("historySearch"));
  search_->setPlaceholderText(QStringLiteral("按模板、打印机、数据源搜索"));
  search_->setClearButtonEnabled(true);
  summary_ = plainLabel(this);
  summary_->setObjectName(QStringLiteral("historySummary"));
  // The summary stays on one line, overriding the wrapping that plainLabel turns on.
  summary_->setWordWrap(false);
  exportButton_ = new QPushButton(QStringLiteral("导出 Excel"), this);
  exportButton_->setObjectName(QStringLiteral("historyExport"));
  clearButton_ = new QPushButton(QStringLiteral("清空"), this);
  clearButton_->setObjectName(QStringLiteral("historyClear"));
  top->addWidget(search_, 2);
  top->addWidget(summary_, 3);
  top->addWidget(exportButton_);
  top->addWidget(clearButton_);
  root->addLayout(top);

  note_ = plainLabel(this);
  note_->setObjectName(QStringLiteral("historyNote"));
  // Hidden until showNote gets non-empty text.
  note_->hide();
  root->addWidget(note_);

  auto* body = new QHBoxLayout;
  listStack_ = new QStackedWidget(this);
  emptyText_ = plainLabel(listStack_);
  emptyText_->setObjectName(QStringLiteral("historyEmpty"));
  emptyText_->setAlignment(Qt::AlignCenter);
  emptyText_->setText(print::kHistoryEmptyText);
  emptyText_->setStyleSheet(QStringLiteral("color: #6b7280;"));
  // Seven columns, matching the cells array in showRecords: column 5 is the label count and column
  // 6 the result.
  table_ = new QTableWidget(0, 7, listStack_);
  table_->setObjectName(QStringLiteral("historyTable"));
  table_->setHorizontalHeaderLabels({QStringLiteral("时间"), QStringLiteral("模板"),
                                     QStringLiteral("方式"), QStringLiteral("打印机"),
                                     QStringLiteral("数据"), QStringLiteral("张数"),
                                     QStringLiteral("结果")});
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->hide();
  table_->setWordWrap(false);
  // Only columns 0 to 5 get fixed widths; the result column takes the remaining width.
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->setColumnWidth(0, 150);
  table_->setColumnWidth(1, 120);
  table_->setColumnWidth(2, 80);
  table_->setColumnWidth(3, 100);
  table_->setColumnWidth(4, 90);
  table_->setColumnWidth(5, 50);
  listStack_->addWidget(emptyText_);
  listStack_->addWidget(table_);
  body->addWidget(listStack_, 3);

  detailStack_ = new QStackedWidget(this);
  detailStack_->setObjectName(QStringLiteral("historyDetail"));
  detailStack_->setFixedWidth(320);
  detailHint_ = plainLabel(detailStack_);
  detailHint_->setAlignment(Qt::AlignCenter);
  detailHint_->setText(QStringLiteral("点一条记录查看详情。"));
  detailHint_->setStyleSheet(QStringLiteral("color: #6b7280;"));
  auto* detail = new QWidget(detailStack_);
  auto* detailColumn = new QVBoxLayout(detail);
  detailTitle_ = plainLabel(detail);
  detailTitle_->setObjectName(QStringLiteral("historyDetailTitle"));
  detailTitle_->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600;"));
  detailFields_ = new QWidget(detail);
  detailForm_ = new QFormLayout(detailFields_);
  detailForm_->setContentsMargins(0, 0, 0, 0);
  applyButton_ = new QPushButton(QStringLiteral("套用这次的打印设置"), detail);
  applyButton_->setObjectName(QStringLiteral("historyApply"));
  applyButton_->setToolTip(
      QStringLiteral("把这次的输出方式、打印机、精度、偏移等套到当前打印对话框"));
  applyButton_->setVisible(canApply_);
  removeButton_ = new QPushButton(QStringLiteral("删除这条"), detail);
  removeButton_->setObjectName(QStringLiteral("historyRemove"));
  reprintButton_ = new QPushButton(QStringLiteral("从这里重打…"), detail);
  reprintButton_->setObjectName(QStringLiteral("historyReprint"));
  // Opened from a print dialog the window hands settings back to that dialog; a reprint opens
  // a print dialog of its own, so it is offered in the window opened from the top bar only.
  reprintButton_->setVisible(!canApply_);
  auto* detailButtons = new QHBoxLayout;
  detailButtons->addWidget(reprintButton_);
  detailButtons->addWidget(applyButton_);
  detailButtons->addWidget(removeButton_);
  detailButtons->addStretch(1);
  detailColumn->addWidget(detailTitle_);
  detailColumn->addWidget(detailFields_);
  detailColumn->addLayout(detailButtons);
  detailColumn->addStretch(1);
  // The order matters: showDetail switches to the detail page by index 1, so the hint must stay at
  // index 0.
  detailStack_->addWidget(detailHint_);
  detailStack_->addWidget(detail);
  body->addWidget(detailStack_);
  root->addLayout(body, 1);

  auto* footer = new QHBoxLayout;
  auto* keep = plainLabel(this);
  keep->setText(QStringLiteral("记录只保存在这台电脑上，最多保留 500 条。"));
  keep->setStyleSheet(QStringLiteral("color: #6b7280;"));
  auto* close = new QPushButton(QStringLiteral("关闭"), this);
  close->setObjectName(QStringLiteral("historyClose"));
  footer->addWidget(keep, 1);
  footer->addWidget(close);
  root->addLayout(footer);
  // With auto-default off, pressing Enter (for example in the search field) does not press export,
  // clear or any other button.
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);

  // Each edit refilters the records already loaded; the store is not read again.
  connect(search_, &QLineEdit::textChanged, this, [this] { showRecords(); });
  // Rows are rebuilt on every refilter, so the selection is kept as a record id taken from shown_.
  // An empty selection returns early and keeps the previous id.
  connect(table_, &QTableWidget::itemSelectionChanged, this, [this] {
    const QList<QTableWidgetItem*> items = table_->selectedItems();
    if (items.isEmpty()) return;
    const int row = items.first()->row();
    if (row >= 0 && row < shown_.size()) selectedId_ = shown_[row].id;
    showDetail();
  });
  connect(exportButton_, &QPushButton::clicked, this, &HistoryDialog::exportExcel);
  connect(clearButton_, &QPushButton::clicked, this, &HistoryDialog::clearAll);
  connect(removeButton_, &QPushButton::clicked, this, &HistoryDialog::removeSelected);
  // Applying hands the record to the print dialog and closes this window with accept().
  connect(applyButton_, &QPushButton::clicked, this, [this] {
    const print::HistoryRecord* record = selected();
    if (!record) return;
    emit applyRequested(*record);
    accept();
  });
  // The window stays open. canReprint is checked again here as well as through the button's
  // enabled state.
  connect(reprintButton_, &QPushButton::clicked, this, [this] {
    const print::HistoryRecord* record = selected();
    if (record && print::canReprint(*record)) emit reprintRequested(*record);
  });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// Each read gets a serial, and only the newest may fill the table. If reads 1 and 2 overlap, read
// 1 is dropped whenever it finishes, even if it finishes after read 2. busy_ counts every read
// still pending, dropped ones included.
void HistoryDialog::reload() {
  const int serial = ++loadSerial_;
  ++busy_;
  auto* watcher = new QFutureWatcher<QList<print::HistoryRecord>>(this);
  connect(watcher, &QFutureWatcher<QList<print::HistoryRecord>>::finished, this,
          [this, watcher, serial] {
            watcher->deleteLater();
            --busy_;
            if (serial != loadSerial_) return;  // a newer read overtook this one
            records_ = watcher->result();
            showRecords();
            emit loaded();
          });
  // The shared_ptr is copied into the task, so the store stays alive while the read runs even if
  // history_ changes.
  watcher->setFuture(QtConcurrent::run([history = history_] {
    return history ? history->records() : QList<print::HistoryRecord>();
  }));
}

// The change reaches showRecords through the textChanged connection.
void HistoryDialog::setQuery(const QString& query) {
  search_->setText(query);
}

// Only shown_ is searched. An id that the search hides, or that has not been loaded yet, leaves
// the selection unchanged.
void HistoryDialog::selectRecord(const QString& id) {
  for (int row = 0; row < shown_.size(); ++row) {
    if (shown_[row].id != id) continue;
    table_->selectRow(row);
    selectedId_ = id;
    showDetail();
    return;
  }
}

// Export follows the filtered count and clearing follows the total. The empty text appears only
// when there are no records at all, so a search with no matches shows an empty table instead.
void HistoryDialog::showRecords() {
  shown_ = print::filterHistory(records_, search_->text());
  summary_->setText(print::historySummary(shown_));
  exportButton_->setEnabled(!shown_.isEmpty());
  clearButton_->setEnabled(!records_.isEmpty());
  listStack_->setCurrentWidget(records_.isEmpty() ? static_cast<QWidget*>(emptyText_) : table_);

  // Clearing and refilling the table would emit itemSelectionChanged and overwrite selectedId_.
  // Blocking the signals keeps the id so that the loop can select its row again.
  const QSignalBlocker blocker(table_);
  table_->clearContents();
  table_->setRowCount(int(shown_.size()));
  // Stays -1 when the search hides the selected record. selectedId_ is kept, so the row is
  // selected again once the search shows it.
  int selectedRow = -1;
  for (int row = 0; row < shown_.size(); ++row) {
    const print::HistoryRecord& r = shown_[row];
    // Same order as the header labels. A record with no printer shows a dash.
    const QString cells[] = {print::historyDisplayTime(r.at),
                             r.templateName,
                             print::historyModeLabel(r.mode),
                             r.printer.isEmpty() ? QStringLiteral("—") : r.printer,
                             r.rowsText,
                             QString::number(r.labels),
                             r.ok() ? QStringLiteral("成功") : QStringLiteral("失败")};
    // Each cell gets its own item with an escaped rich-text tooltip.
    for (int column = 0; column < 7; ++column) {
      auto* item = new QTableWidgetItem(cells[column]);
      // Rich text with the name escaped: a tooltip would otherwise guess at markup in it.
      item->setToolTip(QStringLiteral("<p>") + cells[column].toHtmlEscaped() +
                       QStringLiteral("</p>"));
      // The label count is right-aligned; the result is green for success and amber for failure.
      if (column == 5) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      if (column == 6) item->setForeground(QColor(r.ok() ? kGood : kWarning));
      table_->setItem(row, column, item);
    }
    if (r.id == selectedId_) selectedRow = row;
  }
  if (selectedRow >= 0) table_->selectRow(selectedRow);
  // Runs even when the selection is unchanged. It shows the hint when the selected record is
  // hidden, or refreshes the pane for a new copy of the record.
  showDetail();
}

// Looks the id up in shown_, so a record hidden by the search counts as unselected. The pointer
// refers into shown_ and is valid only until showRecords assigns shown_ again.
const print::HistoryRecord* HistoryDialog::selected() const {
  if (selectedId_.isEmpty()) return nullptr;
  for (const print::HistoryRecord& r : shown_)
    if (r.id == selectedId_) return &r;
  return nullptr;
}

// Without a selected record the hint page is shown. Otherwise the form rows are removed and
// rebuilt from the engine's field list for that record.
void HistoryDialog::showDetail() {
  const print::HistoryRecord* record = selected();
  if (!record) {
    detailStack_->setCurrentWidget(detailHint_);
    return;
  }
  detailTitle_->setText(record->templateName);
  while (detailForm_->rowCount() > 0) detailForm_->removeRow(0);
  for (const auto& [name, value] : print::historyDetailFields(*record)) {
    QLabel* text = plainLabel(detailFields_);
    text->setText(value);
    // The result field gets the same green or amber as the table's result column.
    if (name == u"结果")
      text->setStyleSheet(QStringLiteral("color: %1;").arg(record->ok() ? kGood : kWarning));
    detailForm_->addRow(name, text);
  }
  // A record that cannot be reprinted keeps the button visible but disabled, and its tooltip gives
  // the reason.
  const bool reprintable = print::canReprint(*record);
  reprintButton_->setEnabled(reprintable);
  reprintButton_->setToolTip(
      reprintable
          ? QStringLiteral("用当时的模板文件、数据和设置重打其中几行（比如从卡纸的那张起），"
                           "流水号与当时相同")
          : QStringLiteral("这次打印的模板没有保存成文件，无法重打"));
  // Index 1 is the detail widget, added second in build().
  detailStack_->setCurrentIndex(1);
}

// The store change runs on a worker thread, and reload() then reads the truth back. reload()
// raises busy_ within the same handler that lowers it, so isBusy() stays true from the change
// through the read that follows it.
void HistoryDialog::change(std::function<void()> work) {
  ++busy_;
  auto* watcher = new QFutureWatcher<void>(this);
  connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher] {
    watcher->deleteLater();
    --busy_;
    reload();
  });
  watcher->setFuture(QtConcurrent::run(std::move(work)));
}

// The record is removed locally and the table redrawn at once. The store removal then runs in the
// background, its result is ignored, and the reload afterwards shows whatever the store holds.
void HistoryDialog::removeSelected() {
  const print::HistoryRecord* record = selected();
  if (!record || !history_) return;
  // The id is copied because record points into shown_, which showRecords replaces.
  const QString id = record->id;
  // Clearing the id makes showRecords show the detail hint.
  selectedId_.clear();
  records_.removeIf([&](const print::HistoryRecord& r) { return r.id == id; });
  showRecords();
  change([history = history_, id] { (void)history->remove(id); });
}

// Does nothing without records or without a store. The question counts all loaded records, not
// only those the search shows.
void HistoryDialog::clearAll() {
  if (records_.isEmpty() || !history_) return;
  if (!confirm_(QStringLiteral("清空全部 %1 条打印记录？").arg(records_.size()))) return;
  selectedId_.clear();
  records_.clear();
  showRecords();
  change([history = history_] { (void)history->clear(); });
}

// Empty text hides the note. Non-empty text shows it, green when ok and red otherwise.
void HistoryDialog::showNote(const QString& text, bool ok) {
  note_->setText(text);
  note_->setStyleSheet(QStringLiteral("color: %1;").arg(ok ? kGood : kError));
  note_->setVisible(!text.isEmpty());
}

// Exports the filtered list, not every record, and needs a dialogs service. saveFile returns no
// path when cancelled, and the suggested name comes from today's UTC date.
void HistoryDialog::exportExcel() {
  if (shown_.isEmpty() || !services_.dialogs) return;
  const std::optional<QString> path = services_.dialogs->saveFile(
      print::historyExportFileName(QDateTime::currentDateTimeUtc().date()),
      {QStringLiteral("Excel"), {QStringLiteral("xlsx")}});
  if (!path) return;
  // Hides the previous outcome before the new export starts.
  showNote({}, true);
  // Disabled during the run so that a second export cannot start. On finish it is re-enabled from
  // shown_, which may have changed in the meantime.
  exportButton_->setEnabled(false);
  ++busy_;
  using Outcome = std::pair<bool, QString>;
  auto* watcher = new QFutureWatcher<Outcome>(this);
  connect(watcher, &QFutureWatcher<Outcome>::finished, this, [this, watcher] {
    watcher->deleteLater();
    --busy_;
    const auto [ok, text] = watcher->result();
    exportButton_->setEnabled(!shown_.isEmpty());
    showNote(text, ok);
    emit exportFinished(ok, text);
  });
  // Building the workbook and writing it both stay off the window's thread.
  watcher->setFuture(
      QtConcurrent::run([records = shown_, files = services_.files, path = *path]() -> Outcome {
        const host::Result<QByteArray> bytes = print::exportHistoryWorkbook(records);
        if (!bytes) return {false, bytes.error()};
        host::FileAccess disk;
        host::FileAccess& target = files ? *files : disk;
        if (auto written = target.writeFile(path, bytes.value()); !written)
          return {false, written.error()};
        // An empty path gets a message without a path.
        return {true, path.isEmpty() ? QStringLiteral("已导出 Excel")
                                     : QStringLiteral("已导出：") + path};
      }));
}

}  // namespace kestrel::ui
