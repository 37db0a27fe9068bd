// The data source section of the data panel.
#include "ui/data/data_source_section.h"

#include "data/data_export.h"
#include "ui/data/data_table_model.h"
#include "ui/data/panel_widgets.h"
#include "ui/data/workbook_saving.h"
#include "ui/glyph_icon.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace kestrel::ui {

namespace {

// Makes a 24×24 auto-raised tool button whose text and icon both come from the one glyph. The
// object name lets it be found by name.
QToolButton* navigatorButton(const QString& objectName, const QString& face, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(objectName);
  // The glyph stays the button's text (tests and screen readers read it); the icon draws it,
  // since the first and last glyphs are missing from common interface fonts.
  button->setText(face);
  button->setIcon(glyphIcon(face));
  button->setIconSize(QSize(14, 14));
  button->setAutoRaise(true);
  button->setFixedSize(24, 24);
  return button;
}

// Runs on a worker thread: reads the file through the host's file access and parses it. Touches
// nothing of the window, so the panel may be gone by the time it finishes.
ImportOutcome readSpreadsheet(std::shared_ptr<host::FileAccess> files, const QString& path) {
  auto bytes = files->readFile(path);
  // A failed read ends here with the file layer's message and no data. finishImport shows that
  // message and leaves the attached data source as it was.
  if (!bytes) return {std::nullopt, bytes.error()};
  auto imported = data::importSpreadsheet(path, bytes.value());
  if (!imported) return {std::nullopt, imported.error()};
  // On success the error string is empty. finishImport tests only whether imported holds a value
  // and never looks at the string.
  return {std::move(imported).value(), QString()};
}

}  // namespace

// Builds the widgets from top to bottom: title, buttons, error and warning notes, summary, master
// note, navigator, table and first-rows note. It then wires the export saver and the import
// watcher. It ends with retranslate, which runs display on model_ as it stands, so texts and
// visibility are set before the panel passes any model.
DataSourceSection::DataSourceSection(document::DocumentStore& store, const text::Messages& messages,
                                     host::HostServices services, QWidget* parent)
    : QWidget(parent), store_(store), messages_(messages), services_(std::move(services)) {
  setObjectName(QStringLiteral("dataSourceSection"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);

  title_ = makeNote(QStringLiteral("dataSourceTitle"), QStringLiteral("title"), this);
  layout->addWidget(title_);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(4);
  import_ = makeSmallButton(QStringLiteral("importButton"), this);
  connect(import_, &QPushButton::clicked, this, &DataSourceSection::startImport);
  buttons->addWidget(import_);
  export_ = makeSmallButton(QStringLiteral("exportDataButton"), this);
  connect(export_, &QPushButton::clicked, this, &DataSourceSection::exportData);
  buttons->addWidget(export_);
  clear_ = makeSmallButton(QStringLiteral("clearDataButton"), this);
  // Clearing goes through the store like every other change. Nothing in this section is hidden
  // directly here; the buttons and table hide only once display is called with a model that has no
  // data.
  connect(clear_, &QPushButton::clicked, this, [this] { store_.setDataset(std::nullopt); });
  buttons->addWidget(clear_);
  buttons->addStretch(1);
  layout->addLayout(buttons);

  error_ = makeNote(QStringLiteral("importError"), QStringLiteral("error"), this);
  // The error and warning notes stay hidden until an import reports something. startImport empties
  // and hides both again before each new import.
  error_->hide();
  layout->addWidget(error_);
  notes_ = makeNote(QStringLiteral("importNotes"), QStringLiteral("warning"), this);
  notes_->hide();
  layout->addWidget(notes_);
  summary_ = makeNote(QStringLiteral("dataSummary"), QStringLiteral("muted"), this);
  // Rich text is needed because display wraps the unmatched count in a coloured span. The message
  // parts are HTML-escaped before they are joined.
  summary_->setTextFormat(Qt::RichText);
  layout->addWidget(summary_);
  masterNote_ = makeNote(QStringLiteral("masterNote"), QStringLiteral("muted"), this);
  layout->addWidget(masterNote_);

  navigator_ = new QWidget(this);
  navigator_->setObjectName(QStringLiteral("rowNavigator"));
  auto* nav = new QHBoxLayout(navigator_);
  nav->setContentsMargins(0, 0, 0, 0);
  nav->setSpacing(2);
  first_ = navigatorButton(QStringLiteral("firstRowButton"), QStringLiteral("⏮"), navigator_);
  previous_ = navigatorButton(QStringLiteral("previousRowButton"), QStringLiteral("◀"), navigator_);
  next_ = navigatorButton(QStringLiteral("nextRowButton"), QStringLiteral("▶"), navigator_);
  last_ = navigatorButton(QStringLiteral("lastRowButton"), QStringLiteral("⏭"), navigator_);
  rowLabel_ = new QLabel(navigator_);
  rowField_ = new QSpinBox(navigator_);
  rowField_->setObjectName(QStringLiteral("previewRowField"));
  // The row changes when the user is done typing (Enter, focus loss) or steps with the arrows.
  rowField_->setKeyboardTracking(false);
  rowField_->setButtonSymbols(QAbstractSpinBox::NoButtons);
  rowField_->setAlignment(Qt::AlignCenter);
  rowField_->setMinimumWidth(52);
  rowCount_ = new QLabel(navigator_);
  rowCount_->setObjectName(QStringLiteral("rowCountLabel"));
  nav->addWidget(first_);
  nav->addWidget(previous_);
  nav->addSpacing(2);
  nav->addWidget(rowLabel_);
  nav->addWidget(rowField_);
  nav->addWidget(rowCount_);
  nav->addSpacing(2);
  nav->addWidget(next_);
  nav->addWidget(last_);
  nav->addStretch(1);
  layout->addWidget(navigator_);
  // Previous and next pass the row plus or minus one without clamping. showNavigator disables them
  // at the ends, so with 10 rows "previous" cannot be clicked at row 0 and "next" cannot be
  // clicked at row 9.
  connect(first_, &QToolButton::clicked, this, [this] { goToRow(0); });
  connect(previous_, &QToolButton::clicked, this, [this] { goToRow(store_.previewRow() - 1); });
  connect(next_, &QToolButton::clicked, this, [this] { goToRow(store_.previewRow() + 1); });
  connect(last_, &QToolButton::clicked, this, [this] {
    // Last goes to the final row of the whole source, not of the 200 rows shown: 500 rows gives
    // row 499. Without data it goes to row 0.
    goToRow(store_.dataset() ? static_cast<int>(store_.dataset()->rows.size()) - 1 : 0);
  });
  // The field counts from 1 and the store from 0, so typing 5 selects row index 4.
  connect(rowField_, &QSpinBox::valueChanged, this, [this](int value) { goToRow(value - 1); });

  tableModel_ = new DataTableModel(store_, messages_, this);
  table_ = new QTableView(this);
  table_->setObjectName(QStringLiteral("dataTable"));
  table_->setModel(tableModel_);
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setDefaultSectionSize(24);
  table_->horizontalHeader()->setDefaultSectionSize(88);
  table_->horizontalHeader()->setMinimumSectionSize(28);
  table_->horizontalHeader()->setHighlightSections(false);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked |
                          QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
  table_->setWordWrap(false);
  table_->setFixedHeight(260);
  // Moving the current cell makes its row the preview row. Table rows match source rows one to
  // one, because the model shows the first rows in order.
  connect(table_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid()) store_.setPreviewRow(current.row());
          });
  // A model reset happens whenever the columns or the row count change, and it drops the "#"
  // column width. This puts it back to 36 px.
  connect(tableModel_, &QAbstractItemModel::modelReset, this,
          [this] { table_->setColumnWidth(0, 36); });
  layout->addWidget(table_);
  firstRowsNote_ = makeNote(QStringLiteral("firstRowsNote"), QStringLiteral("muted"), this);
  layout->addWidget(firstRowsNote_);

  saver_ = new WorkbookSaver(services_, this);
  // Only one export runs at a time: the button is disabled for as long as the saver reports
  // running.
  connect(saver_, &WorkbookSaver::runningChanged, this,
          [this](bool running) { export_->setEnabled(!running); });
  connect(saver_, &WorkbookSaver::saved, this, &DataSourceSection::exported);
  connect(saver_, &WorkbookSaver::failed, this, &DataSourceSection::exportFailed);

  // The watcher delivers finished on the window thread, so finishImport may touch widgets and the
  // store.
  importWatcher_ = new QFutureWatcher<ImportOutcome>(this);
  connect(importWatcher_, &QFutureWatcher<ImportOutcome>::finished, this,
          &DataSourceSection::finishImport);

  table_->setColumnWidth(0, 36);
  retranslate();
}

void DataSourceSection::retranslate() {
  title_->setText(messages_(u"dp.sourceTitle"));
  import_->setText(messages_(u"dp.import"));
  export_->setText(messages_(u"dp.exportData"));
  export_->setToolTip(messages_(u"dp.tipExportData"));
  clear_->setText(messages_(u"dp.clear"));
  masterNote_->setText(messages_(u"dp.masterNote"));
  rowLabel_->setText(messages_(u"dp.previewRow"));
  firstRowsNote_->setText(messages_(u"dp.firstRowsOnly"));
  // display is run again so the summary and row count pick up the new language.
  display(model_);
}

void DataSourceSection::display(const data::DataPanelModel& model) {
  model_ = model;
  const bool hasData = model.hasData;
  export_->setVisible(hasData);
  clear_->setVisible(hasData);
  summary_->setVisible(hasData);
  navigator_->setVisible(hasData);
  table_->setVisible(hasData);
  // A negative master row count means there is no master table, and the note stays hidden.
  masterNote_->setVisible(model.masterRowCount >= 0);
  // The note appears only when rows are cut off: 250 rows shows it, 200 rows does not.
  firstRowsNote_->setVisible(model.rowCount > DataTableModel::kShownRows);
  // Headers are set before the early return, so the mapped and linked marks follow the model even
  // without data.
  tableModel_->setHeaders(model.columns);
  // Without data the summary and navigator keep stale text, but they are hidden.
  if (!hasData) return;

  // Each message is escaped on its own, so a source name containing "<" stays literal. Only the
  // span added below is raw markup.
  QString summary =
      messages_(u"dp.summary", {{QStringLiteral("source"), model.sourceName},
                                {QStringLiteral("rows"), QString::number(model.rowCount)},
                                {QStringLiteral("columns"), QString::number(model.columns.size())}})
          .toHtmlEscaped();
  if (model.masterRowCount >= 0)
    summary += messages_(u"dp.summaryModels",
                         {{QStringLiteral("n"), QString::number(model.masterRowCount)}})
                   .toHtmlEscaped();
  if (!model.unmatched.isEmpty())
    summary += QStringLiteral("<span style=\"color:#b45309\">") +
               messages_(u"dp.summaryUnmatched",
                         {{QStringLiteral("n"), QString::number(model.unmatched.size())}})
                   .toHtmlEscaped() +
               QStringLiteral("</span>");
  summary_->setText(summary);
  // The navigator reads the row count and preview row from the store, not from the model.
  showNavigator();
}

void DataSourceSection::datasetChanged() {
  // The reload comes first: setPreviewRow repaints only rows inside the new row count, so the old
  // table shape would give the wrong range.
  tableModel_->reload();
  tableModel_->setPreviewRow(store_.previewRow());
  showNavigator();
}

void DataSourceSection::previewRowChanged() {
  tableModel_->setPreviewRow(store_.previewRow());
  showNavigator();
}

void DataSourceSection::showNavigator() {
  // rows is the full source size, not the at most 200 rows of the table.
  const int rows = store_.dataset() ? static_cast<int>(store_.dataset()->rows.size()) : 0;
  const int row = store_.previewRow();
  {
    // Without the blocker, setRange and setValue would emit valueChanged. That would run goToRow
    // and write back to the store in the middle of an update.
    const QSignalBlocker blocker(rowField_);
    // With no data the range is 1..1, so the field shows 1.
    rowField_->setRange(1, std::max(rows, 1));
    rowField_->setValue(row + 1);
  }
  rowCount_->setText(messages_(u"dp.rowOf", {{QStringLiteral("n"), QString::number(rows)}}));
  first_->setEnabled(row > 0);
  previous_->setEnabled(row > 0);
  // With 10 rows and row 9, 9 < 9 is false, so next and last are disabled. With 0 rows, 0 < -1
  // keeps them disabled too.
  next_->setEnabled(row < rows - 1);
  last_->setEnabled(row < rows - 1);
}

void DataSourceSection::goToRow(int row) {
  store_.setPreviewRow(row);
  // The store ignores a row it already shows; the field must still show that row.
  showNavigator();
}

void DataSourceSection::setImporting(bool importing) {
  importing_ = importing;
  // The flag blocks a second import even when startImport is reached without the button. The
  // disabled button shows the same state.
  import_->setEnabled(!importing);
}

void DataSourceSection::startImport() {
  if (importing_) return;
  const auto path = services_.dialogs->openFile(
      {host::FileFilter{data::spreadsheetFilterName(), data::spreadsheetExtensions()}});
  // A cancelled dialog returns here and leaves the earlier error and warnings on screen.
  if (!path) return;
  error_->clear();
  error_->hide();
  notes_->clear();
  notes_->hide();
  setImporting(true);
  // The generation is recorded so that a New or Open made during the import can be detected when
  // it finishes.
  importDocument_ = store_.documentGeneration();
  // The worker gets its own copies of the file access pointer and the path, so it needs nothing
  // from the section while it runs.
  importWatcher_->setFuture(QtConcurrent::run(readSpreadsheet, services_.files, *path));
}

void DataSourceSection::finishImport() {
  setImporting(false);
  // The result is taken before the generation check; importFinished is emitted on both paths.
  const ImportOutcome outcome = importWatcher_->result();
  if (store_.documentGeneration() != importDocument_) {
    // New or Open came first: the table belongs to a document that is no longer open.
    emit importFinished();
    return;
  }
  // On failure the store is not touched, so the previous data stays attached.
  if (!outcome.imported) {
    error_->setText(outcome.error);
    error_->show();
  } else {
    // Warnings are shown beside a successful import; the data is still attached.
    if (!outcome.imported->warnings.isEmpty()) {
      notes_->setText(outcome.imported->warnings.join(u'\n'));
      notes_->show();
    }
    store_.setDataset(outcome.imported->source);
  }
  emit importFinished();
}

bool DataSourceSection::exporting() const {
  // Exporting is exactly the saver's running state.
  return saver_->running();
}

void DataSourceSection::exportData() {
  const auto& source = store_.dataset();
  // With no source attached there is nothing to export.
  if (!source) return;
  // The worker gets its own copy: the user may edit or replace the data meanwhile.
  saver_->start(data::dataExportFileName(store_.current().name),
                [source = *source] { return data::exportDataWorkbook(source); });
}

}  // namespace kestrel::ui
