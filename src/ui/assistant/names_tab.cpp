// The naming tab of the assistant dialog.
#include "ui/assistant/names_tab.h"

#include "document/document_store.h"

#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace kestrel::ui {

namespace {

// Table column indexes; From, To and Reason are consecutive, so dimRow can loop from From to
// Reason.
enum Column { Tick, From, To, Reason };

}  // namespace

// Builds the hint, the suggest button beside the variables line, a status line, and a table and
// action row that stay hidden until proposals arrive. It also refreshes the variables line on each
// templateChanged.
NamesTab::NamesTab(const host::CommandTable& commands, document::DocumentStore& store,
                   std::function<void(const QString&)> statusMessage, QWidget* parent)
    : QWidget(parent),
      commands_(commands),
      store_(store),
      statusMessage_(std::move(statusMessage)) {
  setObjectName(QStringLiteral("namesTabPage"));
  auto* column = new QVBoxLayout(this);
  auto* hint = new QLabel(
      QStringLiteral("把「文本2」「字段3」这类自动起的变量名改成有业务含义的名字（如 "
                     "批号、生产日期）。改名会同步到所有 ") +
          QStringLiteral("{{变量}}") + QStringLiteral("、示例值和数据列映射，也可以 Ctrl+Z 撤销。"),
      this);
  hint->setTextFormat(Qt::PlainText);
  hint->setWordWrap(true);
  hint->setStyleSheet(QStringLiteral("color: #595959;"));
  column->addWidget(hint);

  auto* row = new QHBoxLayout;
  suggest_ = new QPushButton(this);
  suggest_->setObjectName(QStringLiteral("namesSuggest"));
  connect(suggest_, &QPushButton::clicked, this, &NamesTab::suggest);
  row->addWidget(suggest_);
  variables_ = new QLabel(this);
  variables_->setObjectName(QStringLiteral("namesVariables"));
  variables_->setTextFormat(Qt::PlainText);
  variables_->setWordWrap(true);
  row->addWidget(variables_, 1);
  column->addLayout(row);

  line_ = new QLabel(this);
  line_->setObjectName(QStringLiteral("namesLine"));
  line_->setTextFormat(Qt::PlainText);
  line_->setWordWrap(true);
  line_->hide();
  column->addWidget(line_);

  // Four columns, in the order of the Column enum.
  table_ = new QTableWidget(0, 4, this);
  table_->setObjectName(QStringLiteral("namesTable"));
  table_->setHorizontalHeaderLabels(
      {QString(), QStringLiteral("原名"), QStringLiteral("新名"), QStringLiteral("理由")});
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setSectionResizeMode(Tick, QHeaderView::ResizeToContents);
  table_->horizontalHeader()->setSectionResizeMode(Reason, QHeaderView::Stretch);
  table_->setColumnWidth(From, 160);
  table_->setColumnWidth(To, 160);
  table_->hide();
  // Fires when the user ticks a row or edits a new name. A tick re-greys its row, and any change
  // recounts the apply button. Changes made by the code are blocked by QSignalBlocker so they do
  // not come back here.
  connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (item->column() == Tick) dimRow(item->row());
    updateApply();
  });
  column->addWidget(table_, 1);

  actions_ = new QWidget(this);
  auto* buttons = new QHBoxLayout(actions_);
  buttons->setContentsMargins(0, 0, 0, 0);
  apply_ = new QPushButton(actions_);
  apply_->setObjectName(QStringLiteral("namesApply"));
  apply_->setAutoDefault(false);
  connect(apply_, &QPushButton::clicked, this, &NamesTab::applyChosen);
  auto* drop = new QPushButton(QStringLiteral("放弃"), actions_);
  drop->setObjectName(QStringLiteral("namesDiscard"));
  drop->setAutoDefault(false);
  connect(drop, &QPushButton::clicked, this, &NamesTab::discard);
  buttons->addWidget(apply_);
  buttons->addWidget(drop);
  buttons->addStretch();
  actions_->hide();
  column->addWidget(actions_);
  column->addStretch();

  connect(&store_, &document::DocumentStore::templateChanged, this, &NamesTab::refreshVariables);
  refreshVariables();
}

// Also called whenever busy_ flips, so the button text follows the request. With names {文本2, 字段3}
// the line reads "当前 2 个变量：文本2、字段3", and suggest stays disabled while busy or when there are no
// variables.
void NamesTab::refreshVariables() {
  const QStringList names = assistant::contentVariables(store_.current());
  variables_->setText(QStringLiteral("当前 ") + QString::number(names.size()) +
                      QStringLiteral(" 个变量：") +
                      (names.isEmpty() ? QStringLiteral("无") : names.join(QStringLiteral("、"))));
  suggest_->setText(busy_ ? QStringLiteral("AI 正在分析…") : QStringLiteral("分析并建议名称"));
  suggest_->setEnabled(!busy_ && !names.isEmpty());
}

void NamesTab::showLine(const QString& text, bool success) {
  line_->setText(text);
  line_->setStyleSheet(success ? QStringLiteral("color: #389e0d;")
                               : QStringLiteral("color: #cf1322;"));
  // An empty text hides the line, which is how suggest() clears it.
  line_->setVisible(!text.isEmpty());
}

void NamesTab::suggest() {
  // A copy of the template goes to the worker, so the request uses the template as it was when
  // sent.
  const document::LabelTemplate tpl = store_.current();
  if (busy_ || assistant::contentVariables(tpl).isEmpty()) return;
  showLine(QString(), false);
  // Old proposals are dropped before asking again, so a stale table can never be applied.
  discard();
  busy_ = true;
  refreshVariables();
  const int request = ++request_;
  const assistant::ConnectionSettings settings = settings_;
  const host::CommandTable* commands = &commands_;
  using Outcome = host::Result<QList<assistant::NamingProposal>>;
  auto* watcher = new QFutureWatcher<Outcome>(this);
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, request] {
    watcher->deleteLater();
    // Only the latest request is shown; an earlier one is ignored.
    if (request != request_) return;
    busy_ = false;
    refreshVariables();
    const Outcome outcome = watcher->result();
    if (!outcome) {
      showLine(outcome.error(), false);
    } else if (outcome.value().isEmpty()) {
      showLine(QStringLiteral("模型认为现有变量名已经足够清楚，没有需要改的。"), true);
    } else {
      showProposals(outcome.value());
    }
    emit finished();
  });
  watcher->setFuture(QtConcurrent::run(
      [commands, settings, tpl] { return assistant::suggestNames(*commands, settings, tpl); }));
}

void NamesTab::showProposals(const QList<assistant::NamingProposal>& proposals) {
  // Blocks itemChanged while rows are filled. Otherwise each setItem would run dimRow and
  // updateApply on a half-built row; updateApply runs once at the end instead.
  const QSignalBlocker blocker(table_);
  table_->setRowCount(int(proposals.size()));
  for (int r = 0; r < int(proposals.size()); ++r) {
    const auto& p = proposals[r];
    auto* tick = new QTableWidgetItem;
    tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    // Every proposal starts ticked. Only the new-name cell is editable; the old name and the
    // reason are read-only.
    tick->setCheckState(Qt::Checked);
    table_->setItem(r, Tick, tick);
    auto* from = new QTableWidgetItem(p.from);
    from->setFlags(Qt::ItemIsEnabled);
    table_->setItem(r, From, from);
    auto* to = new QTableWidgetItem(p.to);
    to->setFlags(Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsSelectable);
    table_->setItem(r, To, to);
    auto* reason = new QTableWidgetItem(p.reason);
    reason->setFlags(Qt::ItemIsEnabled);
    reason->setToolTip(p.reason);
    table_->setItem(r, Reason, reason);
    // Runs after all four cells exist, because dimRow colours From through Reason.
    dimRow(r);
  }
  table_->show();
  actions_->show();
  updateApply();
}

void NamesTab::dimRow(int row) {
  // Unticked rows turn grey and ticked rows use the palette's text colour. The blocker is needed
  // because setForeground emits itemChanged, which would call dimRow again.
  const bool ticked = table_->item(row, Tick)->checkState() == Qt::Checked;
  const QBrush colour = ticked ? palette().text() : QBrush(QColor(0xbf, 0xbf, 0xbf));
  const QSignalBlocker blocker(table_);
  for (int c = From; c <= Reason; ++c)
    if (auto* item = table_->item(row, c)) item->setForeground(colour);
}

// Reads the rows back from the table, so edited new names and ticks are what get applied. It
// relies on showProposals having set every cell of every row.
QList<assistant::NamingRow> NamesTab::rows() const {
  QList<assistant::NamingRow> out;
  for (int r = 0; r < table_->rowCount(); ++r) {
    assistant::NamingRow row;
    row.ticked = table_->item(r, Tick)->checkState() == Qt::Checked;
    row.proposal.from = table_->item(r, From)->text();
    row.proposal.to = table_->item(r, To)->text();
    row.proposal.reason = table_->item(r, Reason)->text();
    out.append(row);
  }
  return out;
}

// With 3 of 5 rows ticked this shows "应用所选 3 项"; with 0 ticked the button is disabled.
void NamesTab::updateApply() {
  int ticked = 0;
  for (const auto& row : rows()) ticked += row.ticked ? 1 : 0;
  apply_->setText(QStringLiteral("应用所选 ") + QString::number(ticked) + QStringLiteral(" 项"));
  apply_->setEnabled(ticked > 0);
}

void NamesTab::applyChosen() {
  // The chosen rows are checked against the current template, not the one sent to the model. If no
  // pair is left, nothing is renamed and the table stays open for editing.
  const data::RenamePairs pairs = assistant::chosenRenames(rows(), store_.current());
  if (pairs.isEmpty()) {
    showLine(QStringLiteral("所选的新名字为空、重复或和现有变量重名，没有可以应用的改名。"), false);
    return;
  }
  // All pairs go to the store in one call.
  store_.renameVariables(pairs);
  const QString count = QString::number(pairs.size());
  showLine(QStringLiteral("已重命名 ") + count + QStringLiteral(" 个变量，可按 Ctrl+Z 撤销。"),
           true);
  if (statusMessage_)
    statusMessage_(QStringLiteral("已重命名 ") + count + QStringLiteral(" 个变量"));
  // A successful rename closes the table; the message line stays visible.
  discard();
}

// Setting the row count to 0 deletes the items, so rows() then returns an empty list.
void NamesTab::discard() {
  table_->setRowCount(0);
  table_->hide();
  actions_->hide();
}

}  // namespace kestrel::ui
