// The data panel: sections, store observation and the editor windows.
#include "ui/data/data_panel.h"

#include "data/data_export.h"
#include "data/data_variables.h"
#include "ui/data/counter_editor_dialog.h"
#include "ui/data/data_source_section.h"
#include "ui/data/elements_section.h"
#include "ui/data/fields_section.h"
#include "ui/data/formula_editor_dialog.h"
#include "ui/data/panel_widgets.h"
#include "ui/data/workbook_saving.h"

#include <QFileInfo>
#include <QFrame>
#include <QMessageBox>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kestrel::ui {

namespace {

QFrame* separator(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  // A light grey horizontal rule between sections.
  line->setStyleSheet(QStringLiteral("color: #e5e7eb;"));
  return line;
}

}  // namespace

DataPanel::DataPanel(document::DocumentStore& store, EditorEvents& events,
                     const text::Messages& messages, host::HostServices services, QWidget* parent)
    : QWidget(parent),
      store_(store),
      events_(events),
      messages_(messages),
      services_(std::move(services)) {
  setObjectName(QStringLiteral("dataPanel"));
  setStyleSheet(dataPanelStyleSheet());
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("dataPanelScroll"));
  // The content is stretched to the scroll area's width and horizontal scrolling is off, so
  // sections fit the panel's width and only scroll vertically.
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  outer->addWidget(scroll_);

  auto* content = new QWidget(scroll_);
  content->setObjectName(QStringLiteral("dataPanelContent"));
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->setSpacing(10);
  elements_ = new ElementsSection(store_, messages_, content);
  fields_ = new FieldsSection(store_, messages_, content);
  counters_ = new CountersSection(store_, messages_, content);
  source_ = new DataSourceSection(store_, messages_, services_, content);
  layout->addWidget(elements_);
  layout->addWidget(separator(content));
  layout->addWidget(fields_);
  layout->addWidget(separator(content));
  layout->addWidget(counters_);
  layout->addWidget(separator(content));
  layout->addWidget(source_);
  // The trailing stretch keeps the sections packed at the top when they are shorter than the
  // panel.
  layout->addStretch(1);
  scroll_->setWidget(content);

  connect(elements_, &ElementsSection::formulaEditRequested, this,
          [this](const QString& name) { openFormulaEditor(name); });
  connect(elements_, &ElementsSection::counterEditRequested, this,
          [this](const QString& name) { openCounterEditor(name); });
  connect(elements_, &ElementsSection::assistantNamingRequested, this,
          &DataPanel::assistantNamingRequested);
  connect(elements_, &ElementsSection::exportHeaderRequested, this,
          &DataPanel::exportHeaderTemplate);
  connect(fields_, &ListSection::addRequested, this, [this] { openFormulaEditor(); });
  connect(fields_, &ListSection::editRequested, this,
          [this](const QString& name) { openFormulaEditor(name); });
  connect(counters_, &ListSection::addRequested, this, [this] { openCounterEditor(); });
  connect(counters_, &ListSection::editRequested, this,
          [this](const QString& name) { openCounterEditor(name); });
  // The header export runs through its own saver; runningChanged lets the elements section reflect
  // a running export.
  headerSaver_ = new WorkbookSaver(services_, this);
  connect(headerSaver_, &WorkbookSaver::runningChanged, elements_,
          &ElementsSection::setHeaderExportRunning);
  connect(headerSaver_, &WorkbookSaver::saved, this, &DataPanel::reportExported);
  connect(headerSaver_, &WorkbookSaver::failed, this, &DataPanel::reportExportFailure);
  // Both export paths, the header template and the data source, share one success and one failure
  // report.
  connect(source_, &DataSourceSection::exported, this, &DataPanel::reportExported);
  connect(source_, &DataSourceSection::exportFailed, this, &DataPanel::reportExportFailure);
  connect(source_, &DataSourceSection::importFinished, this, &DataPanel::importFinished);

  using document::DocumentStore;
  // Each store signal only marks what is stale; invalidate decides whether to rebuild now or on
  // the next show.
  connect(&store_, &DocumentStore::templateChanged, this, [this] { invalidate(ModelPending); });
  connect(&store_, &DocumentStore::selectionChanged, this, [this] { invalidate(ModelPending); });
  connect(&store_, &DocumentStore::counterStatesChanged, this,
          [this] { invalidate(ModelPending); });
  connect(&store_, &DocumentStore::datasetChanged, this,
          [this] { invalidate(ModelPending | DatasetPending); });
  // The view signal also carries zoom and grid changes; only a new preview row matters here,
  // and the model comparison skips the rest.
  connect(&store_, &DocumentStore::viewChanged, this,
          [this] { invalidate(ModelPending | PreviewPending); });

  // Everything starts stale so the first flush builds the model; shownOnce_ is still false, so
  // invalidate keeps flushing immediately until the panel is first shown.
  pending_ = ModelPending | DatasetPending | PreviewPending;
  flush();
  tabTitle_ = tabTitle();
}

void DataPanel::invalidate(int what) {
  // Pending bits accumulate by OR, so several changes while hidden merge into a single flush.
  pending_ |= what;
  // A hidden tab catches up when it is shown; the canvas may change the template many times a
  // second while the data tab is not even visible.
  if (isVisible() || !shownOnce_) flush();
}

void DataPanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  shownOnce_ = true;
  if (pending_) flush();
}

void DataPanel::flush() {
  // pending_ is cleared before the work, so an invalidate raised during the flush is recorded
  // afresh rather than wiped.
  const int pending = pending_;
  pending_ = 0;
  if (pending & DatasetPending) source_->datasetChanged();
  if (pending & PreviewPending) source_->previewRowChanged();
  if (pending & ModelPending) {
    data::DataPanelModel model =
        data::dataPanelModel({store_.current(), store_.dataset(), store_.previewRow(),
                              store_.counterStates(), store_.selection()});
    // Sections are redrawn only when the model differs; a zoom change through viewChanged yields
    // an equal model and no redisplay.
    if (!model_ || model != *model_) {
      model_ = std::move(model);
      elements_->display(*model_);
      fields_->display(*model_);
      counters_->display(*model_);
      source_->display(*model_);
    }
  }
  // Recomputed on every flush but emitted only on change, e.g. loading a 12-row dataset appends "
  // (12)".
  const QString title = tabTitle();
  if (title != tabTitle_) {
    tabTitle_ = title;
    emit tabTitleChanged(title);
  }
}

void DataPanel::retranslate() {
  elements_->retranslate();
  source_->retranslate();
  // Dropping the cached model forces a redisplay even when the data is equal, so the sections pick
  // up the new language.
  model_.reset();
  pending_ |= ModelPending;
  flush();
  tabTitle_ = tabTitle();
  // Emitted unconditionally because the translated title text changed even if the row count did
  // not.
  emit tabTitleChanged(tabTitle_);
}

QString DataPanel::tabTitle() const {
  QString title = messages_(u"data");
  if (const auto& source = store_.dataset())
    title += QStringLiteral(" (") + QString::number(source->rows.size()) + u')';
  return title;
}

void DataPanel::setAssistantAvailable(bool available) {
  elements_->setAssistantAvailable(available);
}

bool DataPanel::importing() const {
  return source_->importing();
}

FormulaEditorDialog* DataPanel::formulaEditor() const {
  // A closed editor awaiting deletion reports as none.
  return formulaEditor_ && formulaEditor_->isVisible() ? formulaEditor_.data() : nullptr;
}

CounterEditorDialog* DataPanel::counterEditor() const {
  return counterEditor_ && counterEditor_->isVisible() ? counterEditor_.data() : nullptr;
}

FormulaEditorDialog* DataPanel::openFormulaEditor(const QString& name) {
  // A closed editor lingers until its deferred deletion; only a visible one is reused.
  if (formulaEditor_ && formulaEditor_->isVisible()) {
    // The open editor belongs to whoever opened it; the new request gets nothing to attach to.
    formulaEditor_->raise();
    return nullptr;
  }
  // The main window is the parent, and WA_DeleteOnClose deletes the dialog once it closes.
  formulaEditor_ = new FormulaEditorDialog(store_, messages_, name, window());
  formulaEditor_->setAttribute(Qt::WA_DeleteOnClose);
  // Emitted before open so listeners can attach to the dialog before it is shown.
  emit formulaEditorOpened(formulaEditor_);
  formulaEditor_->open();
  return formulaEditor_;
}

// Same reuse rule as the formula editor; a second request raises the open window and returns
// nullptr.
CounterEditorDialog* DataPanel::openCounterEditor(const QString& name) {
  if (counterEditor_ && counterEditor_->isVisible()) {
    counterEditor_->raise();
    return nullptr;
  }
  counterEditor_ = new CounterEditorDialog(store_, messages_, name, window());
  counterEditor_->setAttribute(Qt::WA_DeleteOnClose);
  counterEditor_->open();
  return counterEditor_;
}

void DataPanel::exportHeaderTemplate() {
  const auto& tpl = store_.current();
  // The worker gets copies: the template may change while the workbook is written.
  headerSaver_->start(data::headerTemplateFileName(tpl.name),
                      [variables = data::dataVariables(tpl), defaults = tpl.variableDefaults] {
                        return data::exportHeaderTemplate(variables, defaults);
                      });
}

bool DataPanel::exporting() const {
  // True while either the data source export or the header export is running.
  return source_->exporting() || headerSaver_->running();
}

void DataPanel::reportExported(const QString& path) {
  // Only the file name is shown in the status message, not the full path.
  emit events_.statusMessage(
      messages_(u"dp.exported", {{QStringLiteral("file"), QFileInfo(path).fileName()}}));
}

void DataPanel::reportExportFailure(const QString& message) {
  // The warning is modal and exec blocks until the user dismisses it.
  QMessageBox box(QMessageBox::Warning, messages_(u"saveFailed"), message, QMessageBox::Ok, this);
  box.setObjectName(QStringLiteral("exportAlert"));
  box.exec();
}

}  // namespace kestrel::ui
