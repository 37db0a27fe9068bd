// The formula assistant box.
#include "ui/assistant/formula_assist_box.h"

#include "assistant/formula_assist.h"
#include "document/document_store.h"
#include "ui/assistant/assistant_dialog.h"
#include "ui/data/formula_editor_dialog.h"

#include <QFutureWatcher>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace kestrel::ui {

// Builds a caption, a one-line input with its button, and two hidden labels: a hint for the answer
// or error and an orange warnings list. Until the background settings read finishes, loaded_ is
// false, so the button stays disabled and generate() returns early.
FormulaAssistBox::FormulaAssistBox(const host::CommandTable& commands,
                                   std::shared_ptr<host::StoreRegistry> stores,
                                   document::DocumentStore& store, FormulaEditorDialog& editor,
                                   QWidget* parent)
    : QWidget(parent),
      commands_(commands),
      stores_(std::move(stores)),
      store_(store),
      editor_(editor) {
  setObjectName(QStringLiteral("formulaAssist"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 4, 0, 4);
  column->setSpacing(4);
  auto* caption = new QLabel(QStringLiteral("✦ 用一句话描述，AI 帮你写"), this);
  caption->setStyleSheet(QStringLiteral("color: #722ed1;"));
  column->addWidget(caption);
  auto* row = new QHBoxLayout;
  input_ = new QLineEdit(this);
  input_->setObjectName(QStringLiteral("formulaAssistInput"));
  input_->setPlaceholderText(
      QStringLiteral("例如：到期日是生产日期加 18 个月，显示成 2027/04/25 这种"));
  row->addWidget(input_, 1);
  button_ = new QPushButton(this);
  button_->setObjectName(QStringLiteral("formulaAssistButton"));
  // Not an auto-default button, so taking focus does not make it the dialog's default button.
  button_->setAutoDefault(false);
  row->addWidget(button_);
  column->addLayout(row);
  hint_ = new QLabel(this);
  hint_->setObjectName(QStringLiteral("formulaAssistHint"));
  // Plain text, so explanations and errors from the model show literally and are never read as
  // rich text.
  hint_->setTextFormat(Qt::PlainText);
  hint_->setWordWrap(true);
  hint_->hide();
  column->addWidget(hint_);
  warnings_ = new QLabel(this);
  warnings_->setObjectName(QStringLiteral("formulaAssistWarnings"));
  warnings_->setTextFormat(Qt::PlainText);
  warnings_->setWordWrap(true);
  warnings_->setStyleSheet(QStringLiteral("color: #d46b08;"));
  warnings_->hide();
  column->addWidget(warnings_);

  connect(input_, &QLineEdit::textChanged, this, &FormulaAssistBox::updateButton);
  // Enter (without Shift) in the one-line box submits; it never saves the editor.
  connect(input_, &QLineEdit::returnPressed, this, [this] {
    if (!(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier)) generate();
  });
  // Once settings are loaded but incomplete, the button reads "连接设置" and asks the host for the
  // settings page. Otherwise it generates, and generate() checks its own preconditions again.
  connect(button_, &QPushButton::clicked, this, [this] {
    if (loaded_ && !assistant::isComplete(settings_))
      emit settingsRequested();
    else
      generate();
  });
  // Draws the button in its not-yet-loaded state before the load starts.
  updateButton();
  reloadSettings();
}

void FormulaAssistBox::reloadSettings() {
  // The worker gets its own copy of the shared pointer, so it reaches the registry without
  // touching this widget.
  auto stores = stores_;
  auto* watcher = new QFutureWatcher<assistant::ConnectionSettings>(this);
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
    watcher->deleteLater();
    settings_ = watcher->result();
    loaded_ = true;
    updateButton();
  });
  watcher->setFuture(QtConcurrent::run([stores] {
    // With no registry, or when loading fails (valueOr), the defaults are used, and isComplete()
    // decides what the button offers.
    if (!stores) return assistant::defaultSettings();
    auto settingsStore = stores->open(assistant::kSettingsFile);
    auto secrets = programSecretStore(stores->folder());
    return assistant::loadSettings(*settingsStore, *secrets).valueOr(assistant::defaultSettings());
  }));
}

// Three states: loaded and incomplete gives an always-enabled settings button; otherwise the label
// follows busy_, and the button is enabled only when loaded, idle and the trimmed input is not
// empty.
void FormulaAssistBox::updateButton() {
  const bool complete = assistant::isComplete(settings_);
  if (loaded_ && !complete) {
    button_->setText(QStringLiteral("连接设置"));
    button_->setToolTip(QStringLiteral("先在 AI 助手里填写模型服务地址和密钥"));
    button_->setEnabled(true);
    return;
  }
  button_->setToolTip(QString());
  button_->setText(busy_ ? QStringLiteral("思考中…") : QStringLiteral("生成"));
  button_->setEnabled(loaded_ && !busy_ && !input_->text().trimmed().isEmpty());
}

void FormulaAssistBox::generate() {
  const QString description = input_->text().trimmed();
  // Repeats the button's conditions because Enter reaches here without going through the button.
  if (busy_ || !loaded_ || description.isEmpty() || !assistant::isComplete(settings_)) return;
  busy_ = true;
  hint_->hide();
  warnings_->hide();
  updateButton();
  assistant::FormulaContext context;
  // The template, dataset, preview row and edited name are read on the GUI thread and copied into
  // the task, so the worker never reads the store or the editor.
  context.tpl = store_.current();
  context.dataset = store_.dataset();
  context.previewRow = store_.previewRow();
  context.editedName = editor_.editedFieldName();
  const assistant::ConnectionSettings settings = settings_;
  const host::CommandTable* commands = &commands_;
  // Numbers this request; a finished watcher whose number no longer matches request_ is dropped
  // without changing anything.
  const int request = ++request_;
  using Outcome = host::Result<assistant::FormulaAnswer>;
  auto* watcher = new QFutureWatcher<Outcome>(this);
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, request] {
    watcher->deleteLater();
    if (request != request_) return;
    busy_ = false;
    updateButton();
    const Outcome outcome = watcher->result();
    // On failure only the red hint shows; warnings stay hidden from the start of the request.
    if (!outcome) {
      hint_->setText(outcome.error());
      hint_->setStyleSheet(QStringLiteral("color: #cf1322;"));
      hint_->show();
      emit finished();
      return;
    }
    const assistant::FormulaAnswer& answer = outcome.value();
    // An empty expression means no formula could be written: the editor is left untouched, and the
    // explanation follows a prefix.
    if (!answer.expr.isEmpty()) {
      editor_.setExpressionText(answer.expr);
      // Fills the name only when the editor's name is blank, so a name the user typed is kept.
      if (editor_.fieldNameText().trimmed().isEmpty() && !answer.name.isEmpty())
        editor_.setFieldNameText(answer.name);
      hint_->setText(answer.explanation.isEmpty() ? QStringLiteral("已填入公式，请看下方预览确认")
                                                  : answer.explanation);
    } else {
      hint_->setText(QStringLiteral("没法直接写出来：") + answer.explanation);
    }
    hint_->setStyleSheet(QStringLiteral("color: #595959;"));
    hint_->show();
    // One warning per line; the label is hidden when there are none.
    warnings_->setText(answer.warnings.join(u'\n'));
    warnings_->setVisible(!answer.warnings.isEmpty());
    emit finished();
  });
  watcher->setFuture(QtConcurrent::run([commands, settings, context, description] {
    return assistant::writeFormula(*commands, settings, context, description);
  }));
}

}  // namespace kestrel::ui
