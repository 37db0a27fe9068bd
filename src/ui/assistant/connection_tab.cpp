// The connection settings tab.
#include "ui/assistant/connection_tab.h"

#include "assistant/chat_call.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace kestrel::ui {
namespace {

using assistant::ConnectionSettings;

// Used for the provider note, the result line and both hints, which may show text from the service
// or the credential store.
QLabel* plainLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);  // service texts are never read as markup
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

}  // namespace

ConnectionTab::ConnectionTab(const host::CommandTable& commands,
                             std::shared_ptr<host::KeyValueStore> settingsStore,
                             std::shared_ptr<host::SecretStore> secrets, QWidget* parent)
    : QWidget(parent),
      commands_(commands),
      settingsStore_(std::move(settingsStore)),
      secrets_(std::move(secrets)) {
  auto* column = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  column->addLayout(form);

  provider_ = new QComboBox(this);
  provider_->setObjectName(QStringLiteral("providerBox"));
  // Each item's data is the provider id, which showWorkingCopy looks up with findData and
  // chooseProvider reads back as the preset.
  for (const assistant::Provider& p : assistant::providers()) provider_->addItem(p.name, p.id);
  form->addRow(QStringLiteral("服务商"), provider_);

  baseUrl_ = new QLineEdit(this);
  baseUrl_->setObjectName(QStringLiteral("baseUrlField"));
  baseUrl_->setPlaceholderText(QStringLiteral("https://api.example.com/v1"));
  form->addRow(QStringLiteral("接口地址"), baseUrl_);

  keyLabel_ = new QLabel(this);
  apiKey_ = new QLineEdit(this);
  apiKey_->setObjectName(QStringLiteral("apiKeyField"));
  // Password echo hides the key on screen, and the hints ask input methods not to record, predict
  // or capitalise it.
  apiKey_->setEchoMode(QLineEdit::Password);
  apiKey_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                               Qt::ImhNoAutoUppercase);
  form->addRow(keyLabel_, apiKey_);

  model_ = new QLineEdit(this);
  model_->setObjectName(QStringLiteral("modelField"));
  form->addRow(QStringLiteral("模型"), model_);
  note_ = plainLabel(this);
  note_->setStyleSheet(QStringLiteral("color: #8c8c8c;"));
  form->addRow(QString(), note_);

  auto* buttons = new QHBoxLayout;
  test_ = new QPushButton(this);
  test_->setObjectName(QStringLiteral("testButton"));
  saveOnly_ = new QPushButton(QStringLiteral("只保存"), this);
  saveOnly_->setObjectName(QStringLiteral("saveOnlyButton"));
  buttons->addWidget(test_);
  buttons->addWidget(saveOnly_);
  buttons->addStretch();
  column->addLayout(buttons);

  result_ = plainLabel(this);
  result_->setObjectName(QStringLiteral("connectionResult"));
  column->addWidget(result_);

  auto* hint = plainLabel(this);
  hint->setText(
      QStringLiteral("密钥只存在本机设置里，不会写进模板文件。发送给模型的是模板的结构（文字、尺寸"
                     "、变量名、示例值），不含图片。"));
  hint->setStyleSheet(QStringLiteral("color: #8c8c8c;"));
  column->addWidget(hint);
  storageHint_ = plainLabel(this);
  storageHint_->setObjectName(QStringLiteral("storageHint"));
  storageHint_->setStyleSheet(QStringLiteral("color: #ad6800;"));
  storageHint_->setText(QStringLiteral(
      "这台电脑没有可用的系统密钥库，密钥保存在数据文件夹里一个只有你能读取的文件中。"));
  // The file-fallback warning shows only when a secret store exists and reports that it keeps keys
  // in a file.
  storageHint_->setVisible(secrets_ && secrets_->usesFileFallback());
  column->addWidget(storageHint_);
  column->addStretch();

  // QComboBox::activated fires only on a user's choice, not on the setCurrentIndex in
  // showWorkingCopy, so showing the working copy never re-enters chooseProvider.
  connect(provider_, &QComboBox::activated, this, &ConnectionTab::chooseProvider);
  for (QLineEdit* field : {baseUrl_, apiKey_, model_}) {
    // textEdited ignores the setText calls in showWorkingCopy. Each keystroke copies all three
    // fields into working_ and records the key for the current preset.
    connect(field, &QLineEdit::textEdited, this, [this] {
      readFields();
      updateButtons();
    });
  }
  connect(test_, &QPushButton::clicked, this, &ConnectionTab::testAndSave);
  connect(saveOnly_, &QPushButton::clicked, this, &ConnectionTab::saveOnly);
  showWorkingCopy();
}

void ConnectionTab::setSettings(const ConnectionSettings& settings) {
  working_ = settings;
  // After a reset only the saved preset's key is known, so choosing another provider reads its key
  // from the secret store again.
  keysTyped_.clear();
  keysTyped_.insert(settings.preset, settings.apiKey);
  showResult(QString(), true);
  showWorkingCopy();
}

void ConnectionTab::showWorkingCopy() {
  const int index = provider_->findData(working_.preset);
  // A preset that no item carries selects the last item in the box.
  provider_->setCurrentIndex(index < 0 ? provider_->count() - 1 : index);
  baseUrl_->setText(working_.baseUrl);
  apiKey_->setText(working_.apiKey);
  model_->setText(working_.model);
  const assistant::Provider* provider = assistant::findProvider(working_.preset);
  // The key is shown as optional only for a known provider whose needsKey is false; an unknown
  // preset gets the required-key wording.
  const bool keyOptional = provider && !provider->needsKey;
  keyLabel_->setText(keyOptional ? QStringLiteral("API 密钥（本机服务可留空）")
                                 : QStringLiteral("API 密钥"));
  apiKey_->setPlaceholderText(keyOptional ? QStringLiteral("可留空") : QStringLiteral("sk-…"));
  const QString note = provider ? provider->note : QString();
  model_->setPlaceholderText(note.isEmpty() ? QStringLiteral("模型名称") : note);
  note_->setText(note);
  note_->setVisible(!note.isEmpty());
  updateButtons();
}

void ConnectionTab::readFields() {
  working_.baseUrl = baseUrl_->text();
  working_.apiKey = apiKey_->text();
  working_.model = model_->text();
  // Remembering the key per preset lets a later switch back restore what was typed without reading
  // storage.
  keysTyped_.insert(working_.preset, working_.apiKey);
}

void ConnectionTab::chooseProvider(int index) {
  // The current fields are read first, so edits made under the old provider are kept in keysTyped_
  // before switching.
  readFields();
  const QString preset = provider_->itemData(index).toString();
  showResult(QString(), true);
  // A provider already visited in this dialog takes its remembered key directly, with no
  // background read.
  if (keysTyped_.contains(preset)) {
    working_ = assistant::switchProvider(working_, preset, keysTyped_.value(preset));
    showWorkingCopy();
    return;
  }
  // That provider's saved key is read in the background; until it arrives the key is empty,
  // so one provider's key is never shown or sent for another.
  working_ = assistant::switchProvider(working_, preset, QString());
  showWorkingCopy();
  // Each background read gets a new number. A reply whose number is no longer the latest, or that
  // arrives after the preset changed, is dropped.
  const int request = ++providerRequest_;
  QPointer<ConnectionTab> self(this);
  auto secrets = secrets_;
  auto* watcher = new QFutureWatcher<host::Result<QString>>(this);
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, request, preset] {
    watcher->deleteLater();
    const host::Result<QString> key = watcher->result();
    if (request != providerRequest_ || working_.preset != preset) return;
    if (!key) {
      showResult(key.error(), false);
      return;
    }
    // If the user typed a key for this preset while the read ran, the typed key stays and the
    // stored one is discarded.
    if (!keysTyped_.contains(preset)) {
      keysTyped_.insert(preset, key.value());
      working_.apiKey = key.value();
      apiKey_->setText(key.value());
      updateButtons();
    }
  });
  // The worker captures the secret store and preset by value and touches no member of the tab.
  watcher->setFuture(QtConcurrent::run(
      [secrets, preset] { return secrets->read(assistant::keyAccount(preset)); }));
}

void ConnectionTab::updateButtons() {
  test_->setText(testing_ ? QStringLiteral("正在测试…") : QStringLiteral("测试连接并保存"));
  // Testing requires complete settings and no test already in flight. Saving and switching
  // providers are blocked only while a test runs.
  test_->setEnabled(!testing_ && assistant::isComplete(working_));
  saveOnly_->setEnabled(!testing_);
  provider_->setEnabled(!testing_);
}

void ConnectionTab::showResult(const QString& text, bool success) {
  result_->setText(text);
  result_->setStyleSheet(success ? QStringLiteral("color: #389e0d;")
                                 : QStringLiteral("color: #cf1322;"));
  // An empty text hides the line, so showResult(QString(), true) just clears the previous message.
  result_->setVisible(!text.isEmpty());
}

void ConnectionTab::testAndSave() {
  readFields();
  testing_ = true;
  showResult(QString(), true);
  updateButtons();
  // The snapshot is taken after readFields. Both the worker and the saved signal use it, so edits
  // made during the test do not change what is saved.
  const ConnectionSettings copy = working_;
  const host::CommandTable* commands = &commands_;
  auto settingsStore = settingsStore_;
  auto secrets = secrets_;
  auto* watcher = new QFutureWatcher<host::Result<QString>>(this);
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, copy] {
    watcher->deleteLater();
    testing_ = false;
    updateButtons();
    const host::Result<QString> outcome = watcher->result();
    if (!outcome) {
      showResult(outcome.error(), false);
      return;
    }
    showResult(outcome.value(), true);
    emit saved(copy);
  });
  // Saving happens only after a successful test. A failed save is turned into a failure carrying
  // the save error, so the test's success line is not shown.
  watcher->setFuture(QtConcurrent::run([commands, settingsStore, secrets, copy]() {
    host::Result<QString> line = assistant::testConnection(*commands, copy);
    if (!line) return line;
    if (auto stored = assistant::saveSettings(*settingsStore, *secrets, copy); !stored) {
      return host::Result<QString>(host::Failure{stored.error()});
    }
    return line;
  }));
}

void ConnectionTab::saveOnly() {
  readFields();
  const ConnectionSettings copy = working_;
  auto settingsStore = settingsStore_;
  auto secrets = secrets_;
  // Disabled while the save runs; updateButtons in the handler re-enables it unless a test is in
  // progress.
  saveOnly_->setEnabled(false);
  auto* watcher = new QFutureWatcher<host::Result<void>>(this);
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, copy] {
    watcher->deleteLater();
    updateButtons();
    const host::Result<void> stored = watcher->result();
    if (!stored) {
      showResult(stored.error(), false);
      return;
    }
    showResult(QStringLiteral("已保存。"), true);
    // saved is emitted only after a successful save, with the copy taken before the save began.
    emit saved(copy);
  });
  watcher->setFuture(QtConcurrent::run([settingsStore, secrets, copy] {
    return assistant::saveSettings(*settingsStore, *secrets, copy);
  }));
}

}  // namespace kestrel::ui
