// The edit tab of the assistant dialog.
#include "ui/assistant/edit_tab.h"

#include "assistant/edit_request.h"
#include "document/document_store.h"

#include <QColor>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace kestrel::ui {

namespace {

// The status line's error colour, inserted into a style sheet through its name().
const QColor kErrorColor(0xcf, 0x13, 0x22);

QLabel* plainLabel(QWidget* parent, const QString& name) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);  // the model's words are never markup
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

// Builds a fixed 310 × 310 frame with a caption below. The image label is written through the
// out-parameter, so the caller's member points at it.
QWidget* picture(QWidget* parent, const QString& caption, QLabel** image, const QString& name) {
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  *image = new QLabel(box);
  (*image)->setObjectName(name);
  (*image)->setFixedSize(310, 310);
  (*image)->setAlignment(Qt::AlignCenter);
  (*image)->setStyleSheet(QStringLiteral("background: #f5f5f5; border: 1px solid #d9d9d9;"));
  column->addWidget(*image);
  auto* text = new QLabel(caption, box);
  text->setAlignment(Qt::AlignCenter);
  column->addWidget(text);
  return box;
}

void showPicture(QLabel* label, const QByteArray& jpeg) {
  QPixmap pixmap;
  if (jpeg.isEmpty() || !pixmap.loadFromData(jpeg, "JPEG")) {
    label->clear();
    return;
  }
  // Scaled to fit 300 × 300 with the aspect kept, inside the 310 px frame. An empty or undecodable
  // JPEG clears the label instead.
  label->setPixmap(pixmap.scaled(300, 300, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

}  // namespace

EditTab::EditTab(const host::CommandTable& commands, document::DocumentStore& store,
                 std::function<void(const QString&)> statusMessage, QWidget* parent)
    : QWidget(parent),
      commands_(commands),
      store_(store),
      statusMessage_(std::move(statusMessage)) {
  setObjectName(QStringLiteral("editTabPage"));
  auto* column = new QVBoxLayout(this);

  input_ = new QPlainTextEdit(this);
  input_->setObjectName(QStringLiteral("editInstruction"));
  input_->setPlaceholderText(
      QStringLiteral("用一句话说要改什么，例如：标题加粗放大到 14 号，批号移到条码上方"));
  // The input is sized to three text lines plus 14 px.
  input_->setFixedHeight(input_->fontMetrics().lineSpacing() * 3 + 14);
  column->addWidget(input_);
  // Ctrl with the main Return key and Ctrl with the keypad Enter key are separate sequences, so
  // both are bound. WidgetShortcut makes them act only while the input has focus.
  auto* submitKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), input_);
  submitKey->setContext(Qt::WidgetShortcut);
  connect(submitKey, &QShortcut::activated, this, &EditTab::submit);
  auto* submitKeyPad = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), input_);
  submitKeyPad->setContext(Qt::WidgetShortcut);
  connect(submitKeyPad, &QShortcut::activated, this, &EditTab::submit);

  const QStringList examples = {
      QStringLiteral("标题加粗，字号改成 14"),
      QStringLiteral("把批号那一行移到条码上方"),
      QStringLiteral("删掉二维码，把条码加宽到 50 mm"),
      QStringLiteral("在右下角加一行小字「仅供内部使用」"),
      QStringLiteral("所有正文字号统一为 8 pt"),
      QStringLiteral("标签改成 70×50，内容按比例重新排"),
      QStringLiteral("加一个生产日期变量，放在批号下面"),
  };
  QHBoxLayout* chipRow = nullptr;
  // Chips go four to a row: a new row starts at i = 0, 4, …, and a stretch after a row's fourth
  // chip or the last chip packs them to the left. Seven examples give rows of 4 and 3.
  for (qsizetype i = 0; i < examples.size(); ++i) {
    if (i % 4 == 0) {
      chipRow = new QHBoxLayout;
      column->addLayout(chipRow);
    }
    auto* chip = new QPushButton(examples[i], this);
    chip->setObjectName(QStringLiteral("editExample%1").arg(i));
    chip->setStyleSheet(QStringLiteral(
        "QPushButton { border: 1px solid #d9d9d9; border-radius: 10px; padding: 2px 10px; "
        "background: #fafafa; } QPushButton:hover { border-color: #1677ff; }"));
    // A chip replaces the input's text and focuses it but does not submit.
    connect(chip, &QPushButton::clicked, this, [this, text = examples[i]] {
      input_->setPlainText(text);
      input_->setFocus();
    });
    chipRow->addWidget(chip);
    if (i == examples.size() - 1 || i % 4 == 3) chipRow->addStretch();
  }

  auto* sendRow = new QHBoxLayout;
  send_ = new QPushButton(this);
  send_->setObjectName(QStringLiteral("editSubmit"));
  connect(send_, &QPushButton::clicked, this, &EditTab::submit);
  sendRow->addWidget(send_);
  roundsLabel_ = new QLabel(this);
  roundsLabel_->setObjectName(QStringLiteral("editRounds"));
  roundsLabel_->setWordWrap(true);
  roundsLabel_->setStyleSheet(QStringLiteral("color: #8c8c8c;"));
  sendRow->addWidget(roundsLabel_, 1);
  column->addLayout(sendRow);

  line_ = plainLabel(this, QStringLiteral("editLine"));
  line_->hide();
  column->addWidget(line_);

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(buildResult());
  column->addWidget(scroll, 1);

  // Every text change re-evaluates whether sending is enabled.
  connect(input_, &QPlainTextEdit::textChanged, this, &EditTab::updateButtons);
  clearResult();
  updateButtons();
}

QWidget* EditTab::buildResult() {
  result_ = new QWidget(this);
  result_->setObjectName(QStringLiteral("editResult"));
  auto* column = new QVBoxLayout(result_);
  column->setContentsMargins(0, 0, 0, 0);
  note_ = plainLabel(result_, QStringLiteral("editNote"));
  note_->setStyleSheet(QStringLiteral("color: #1677ff;"));
  column->addWidget(note_);
  empty_ = plainLabel(result_, QStringLiteral("editNoChanges"));
  empty_->setText(
      QStringLiteral("模型没有给出可执行的修改。换个说法再试试，或者把要改的组件名字说清楚。"));
  column->addWidget(empty_);
  changes_ = plainLabel(result_, QStringLiteral("editChanges"));
  column->addWidget(changes_);

  pictures_ = new QWidget(result_);
  pictures_->setObjectName(QStringLiteral("editPictures"));
  auto* row = new QHBoxLayout(pictures_);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(
      picture(pictures_, QStringLiteral("修改前"), &before_, QStringLiteral("editBefore")));
  auto* arrow = new QLabel(QStringLiteral("→"), pictures_);
  arrow->setStyleSheet(QStringLiteral("font-size: 20px; color: #8c8c8c;"));
  row->addWidget(arrow);
  row->addWidget(
      picture(pictures_, QStringLiteral("修改后"), &after_, QStringLiteral("editAfter")));
  row->addStretch();
  column->addWidget(pictures_);

  // A collapsed list of instructions the edit could not carry out; toggling flips the arrow and
  // shows or hides the label below.
  skippedToggle_ = new QToolButton(result_);
  skippedToggle_->setObjectName(QStringLiteral("editSkippedToggle"));
  skippedToggle_->setCheckable(true);
  skippedToggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  skippedToggle_->setArrowType(Qt::RightArrow);
  skippedToggle_->setAutoRaise(true);
  column->addWidget(skippedToggle_);
  skipped_ = plainLabel(result_, QStringLiteral("editSkipped"));
  skipped_->setStyleSheet(QStringLiteral("color: #8c8c8c;"));
  column->addWidget(skipped_);
  connect(skippedToggle_, &QToolButton::toggled, this, [this](bool open) {
    skippedToggle_->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    skipped_->setVisible(open);
  });

  actions_ = new QWidget(result_);
  auto* buttons = new QHBoxLayout(actions_);
  buttons->setContentsMargins(0, 0, 0, 0);
  auto* apply = new QPushButton(QStringLiteral("应用到模板"), actions_);
  apply->setObjectName(QStringLiteral("editApply"));
  // Neither button is default or auto-default, so pressing Enter elsewhere in the dialog neither
  // applies nor discards.
  apply->setDefault(false);
  apply->setAutoDefault(false);
  connect(apply, &QPushButton::clicked, this, &EditTab::applyResult);
  auto* discard = new QPushButton(QStringLiteral("放弃"), actions_);
  discard->setObjectName(QStringLiteral("editDiscard"));
  discard->setAutoDefault(false);
  connect(discard, &QPushButton::clicked, this, &EditTab::discardResult);
  buttons->addWidget(apply);
  buttons->addWidget(discard);
  buttons->addStretch();
  column->addWidget(actions_);
  column->addStretch();
  return result_;
}

void EditTab::clearRounds() {
  // Rounds are the history sent with each request, so clearing them starts a fresh conversation.
  rounds_.clear();
  updateButtons();
}

void EditTab::updateButtons() {
  send_->setText(busy_ ? QStringLiteral("AI 正在思考…")
                       : QStringLiteral("让 AI 修改（Ctrl+Enter）"));
  // The label beside it gives way; the button always shows its whole text.
  send_->setMinimumWidth(send_->sizeHint().width());
  send_->setEnabled(!busy_ && !input_->toPlainText().trimmed().isEmpty());
  // The count is of applied rounds only; results that were discarded are not counted.
  roundsLabel_->setText(rounds_.isEmpty()
                            ? QString()
                            : QStringLiteral("本次会话已改 ") + QString::number(rounds_.size()) +
                                  QStringLiteral(" 轮，可以继续说「再大一点」这类相对要求"));
}

void EditTab::showLine(const QString& text, bool success) {
  line_->setText(text);
  line_->setStyleSheet(success ? QStringLiteral("color: #389e0d;")
                               : QStringLiteral("color: %1;").arg(kErrorColor.name()));
  line_->setVisible(!text.isEmpty());
}

void EditTab::clearResult() {
  // Dropping pending_ keeps applyResult from applying a result that is no longer shown.
  pending_.reset();
  result_->hide();
  before_->clear();
  after_->clear();
}

void EditTab::submit() {
  const QString instruction = input_->toPlainText().trimmed();
  // Guards both the shortcuts and the button: nothing is sent while busy or when the instruction
  // is empty after trimming.
  if (busy_ || instruction.isEmpty()) return;
  showLine(QString(), false);
  clearResult();
  busy_ = true;
  updateButtons();
  // Each submit takes a new number, and the finished handler ignores any result whose number is
  // not the latest.
  const int request = ++request_;
  pendingInstruction_ = instruction;
  // The template, settings and rounds are copied, so the worker works on snapshots and never
  // touches the tab or the store.
  const document::LabelTemplate tpl = store_.current();
  const assistant::ConnectionSettings settings = settings_;
  const QList<assistant::EditRound> rounds = rounds_;
  const host::CommandTable* commands = &commands_;
  auto* watcher = new QFutureWatcher<Outcome>(this);
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, request] {
    watcher->deleteLater();
    if (request != request_) return;  // the tab moved on
    busy_ = false;
    showOutcome(watcher->result());
    updateButtons();
    emit finished();
  });
  watcher->setFuture(QtConcurrent::run([commands, settings, tpl, instruction, rounds] {
    Outcome outcome;
    auto reply = assistant::requestEdit(*commands, settings, tpl, instruction, rounds);
    if (!reply) {
      outcome.result = host::Failure{reply.error()};
      return outcome;
    }
    // Operations are applied to the snapshot, not to the live document; the store changes only in
    // applyResult.
    assistant::EditResult result = assistant::applyOperations(tpl, reply.value());
    // Pictures are rendered only when something changed. Otherwise before and after stay empty,
    // and showPicture clears both labels.
    if (result.hasChanges()) {
      outcome.before = assistant::editPicture(tpl);
      outcome.after = assistant::editPicture(result.tpl);
    }
    outcome.result = std::move(result);
    return outcome;
  }));
}

void EditTab::showOutcome(const Outcome& outcome) {
  // A failed request shows its error in the status line only. The result area stays hidden because
  // submit already cleared it.
  if (!outcome.result) {
    showLine(outcome.result.error(), false);
    return;
  }
  const assistant::EditResult& result = outcome.result.value();
  note_->setText(result.note);
  note_->setVisible(!result.note.isEmpty());
  empty_->setVisible(!result.hasChanges());
  QStringList bullets;
  for (const QString& change : result.changes) bullets.append(QStringLiteral("• ") + change);
  changes_->setText(bullets.join(u'\n'));
  changes_->setVisible(result.hasChanges());
  pictures_->setVisible(result.hasChanges());
  showPicture(before_, outcome.before);
  showPicture(after_, outcome.after);
  // The skipped list always starts collapsed, and its toggle is hidden when nothing was skipped.
  skippedToggle_->setText(QStringLiteral("忽略了 ") + QString::number(result.skipped.size()) +
                          QStringLiteral(" 条无法执行的指令"));
  skippedToggle_->setVisible(!result.skipped.isEmpty());
  skippedToggle_->setChecked(false);
  skipped_->setText(result.skipped.join(u'\n'));
  skipped_->hide();
  actions_->setVisible(result.hasChanges());
  result_->show();
  // Only a result with changes becomes pending, matching the actions row shown just above.
  if (result.hasChanges()) pending_ = result;
}

void EditTab::applyResult() {
  if (!pending_) return;
  const assistant::EditResult result = *pending_;
  // The whole template is replaced with the edited copy, which was made from the document as it
  // was at submit time.
  store_.replaceTemplate(result.tpl);
  // The applied instruction and its round note join the history, so the next request can build on
  // it with relative wording.
  rounds_.append({pendingInstruction_, assistant::roundNote(result)});
  const qsizetype count = result.changes.size();
  showLine(QStringLiteral("已应用 ") + QString::number(count) +
               QStringLiteral(" 项修改，不满意可按 Ctrl+Z 撤销。可以继续输入下一步要求。"),
           true);
  // The result and the input are cleared after applying; the rounds count is refreshed by
  // updateButtons below.
  clearResult();
  input_->clear();
  if (statusMessage_)
    statusMessage_(QStringLiteral("AI 已修改 ") + QString::number(count) + QStringLiteral(" 项"));
  updateButtons();
}

void EditTab::discardResult() {
  // Discarding drops the pending result without touching the store or the rounds.
  clearResult();
}

}  // namespace kestrel::ui
