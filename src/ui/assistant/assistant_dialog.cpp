// The assistant dialog.
#include "ui/assistant/assistant_dialog.h"

#include "ui/assistant/connection_tab.h"
#include "ui/assistant/edit_tab.h"
#include "ui/assistant/names_tab.h"

#include <QFutureWatcher>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <mutex>

namespace kestrel::ui {
namespace {

// Carries the background load's results from the worker thread to the finished handler. settings
// starts as the default settings, so the struct holds a value even before loadSettings assigns it.
struct Loaded {
  std::shared_ptr<host::KeyValueStore> settingsStore;
  std::shared_ptr<host::SecretStore> secrets;
  host::Result<assistant::ConnectionSettings> settings =
      host::Result<assistant::ConnectionSettings>(assistant::defaultSettings());
};

}  // namespace

// Function-local statics make one secret store per process, and the mutex serialises the first
// creation when several worker threads call this at once. Once the store exists, the folder passed
// on later calls is not used.
std::shared_ptr<host::SecretStore> programSecretStore(const QString& storeFolder) {
  static std::mutex mutex;
  static std::shared_ptr<host::SecretStore> store;
  std::lock_guard lock(mutex);
  if (!store) store = host::makeSystemSecretStore(host::defaultSecretFilePath(storeFolder));
  return store;
}

AssistantDialog::AssistantDialog(const host::CommandTable& commands,
                                 std::shared_ptr<host::StoreRegistry> stores, const QString& tab,
                                 document::DocumentStore& store,
                                 std::function<void(const QString&)> statusMessage, QWidget* parent)
    : QDialog(parent), commands_(commands) {
  setObjectName(QStringLiteral("assistantDialog"));
  setWindowTitle(QStringLiteral("AI 助手"));
  setModal(true);
  setFixedWidth(860);
  setMinimumHeight(520);

  auto* column = new QVBoxLayout(this);
  loading_ = new QLabel(QStringLiteral("读取设置…"), this);
  column->addWidget(loading_);
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("assistantTabs"));
  column->addWidget(tabs_);
  // featureTab puts the not-configured page at index 0 of editStack_ and namesStack_. The feature
  // widgets added below become index 1, which updateTabs relies on.
  tabs_->addTab(featureTab(&editStack_, QStringLiteral("editTab")), QStringLiteral("自然语言改稿"));
  tabs_->addTab(featureTab(&namesStack_, QStringLiteral("namesTab")), QStringLiteral("变量命名"));
  auto* settingsHolder = new QWidget(this);
  settingsHolder->setObjectName(QStringLiteral("settingsHolder"));
  new QVBoxLayout(settingsHolder);
  // The settings tab starts as an empty holder with no title. updateTabs supplies the title, and
  // the ConnectionTab is added into it after loading.
  tabs_->addTab(settingsHolder, QString());
  edit_ = new EditTab(commands_, store, statusMessage, editStack_);
  editStack_->addWidget(edit_);
  names_ = new NamesTab(commands_, store, statusMessage, namesStack_);
  namesStack_->addWidget(names_);
  // The conversation lasts only while its tab is shown.
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
    // Switching to any tab other than the edit tab (index 0) drops the edit conversation's rounds.
    if (index != 0) edit_->clearRounds();
  });
  // "ai-names" maps to 1 and "ai-settings" to 2; any other string, including "ai-edit", opens the
  // edit tab.
  const int index = tab == QStringLiteral("ai-names")      ? 1
                    : tab == QStringLiteral("ai-settings") ? 2
                                                           : 0;
  tabs_->setCurrentIndex(index);
  // The tabs stay disabled until the background load finishes, and updateTabs shows the
  // not-configured pages meanwhile because settings_ is still default.
  tabs_->setEnabled(false);
  updateTabs();

  auto* watcher = new QFutureWatcher<Loaded>(this);
  // Runs on the dialog's thread after the worker returns. The watcher is parented to the dialog
  // and freed with deleteLater once its result is read.
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
    watcher->deleteLater();
    const Loaded loaded = watcher->result();
    connection_ = new ConnectionTab(commands_, loaded.settingsStore, loaded.secrets, this);
    tabs_->widget(2)->layout()->addWidget(connection_);
    connect(connection_, &ConnectionTab::saved, this, &AssistantDialog::applySettings);
    loading_->hide();
    tabs_->setEnabled(true);
    // A failed load shows its error in the loading label but still continues with the default
    // settings, so the dialog stays usable.
    if (!loaded.settings) {
      loading_->setText(loaded.settings.error());
      loading_->show();
    }
    applySettings(loaded.settings.valueOr(assistant::defaultSettings()));
    connection_->setSettings(settings_);
    // Incomplete settings switch to the settings tab regardless of the tab that was requested.
    if (!assistant::isComplete(settings_)) tabs_->setCurrentIndex(2);
    loaded_ = true;
    emit settingsReady();
  });
  // The worker captures the registry's shared_ptr by value, so it lives past the constructor.
  // Opening the settings store and the credential store happens off the window thread.
  watcher->setFuture(QtConcurrent::run([stores] {
    Loaded loaded;
    loaded.settingsStore = stores->open(assistant::kSettingsFile);
    loaded.secrets = programSecretStore(stores->folder());
    loaded.settings = assistant::loadSettings(*loaded.settingsStore, *loaded.secrets);
    return loaded;
  }));
}

// Builds a two-page stack and writes it through the out-parameter, so the member (editStack_ or
// namesStack_) is set before the constructor adds the feature widget as page 1.
QWidget* AssistantDialog::featureTab(QStackedWidget** stack, const QString& name) {
  *stack = new QStackedWidget(this);
  (*stack)->setObjectName(name);
  auto* notConfigured = new QWidget(*stack);
  auto* column = new QVBoxLayout(notConfigured);
  auto* text = new QLabel(
      QStringLiteral(
          "还没有配置模型服务。AI 功能需要一个 OpenAI 兼容的接口（DeepSeek、通义千问、智谱、"
          "Kimi、本机 Ollama 等），密钥只保存在这台电脑上。"),
      notConfigured);
  text->setWordWrap(true);
  column->addWidget(text);
  auto* go = new QPushButton(QStringLiteral("去填写连接设置"), notConfigured);
  go->setObjectName(QStringLiteral("goToSettings"));
  connect(go, &QPushButton::clicked, this, [this] { tabs_->setCurrentIndex(2); });
  auto* row = new QHBoxLayout;
  row->addWidget(go);
  row->addStretch();
  column->addLayout(row);
  column->addStretch();
  (*stack)->addWidget(notConfigured);
  return *stack;
}

void AssistantDialog::applySettings(const assistant::ConnectionSettings& settings) {
  settings_ = settings;
  edit_->setSettings(settings);
  names_->setSettings(settings);
  updateTabs();
}

void AssistantDialog::updateTabs() {
  const bool complete = assistant::isComplete(settings_);
  tabs_->setTabText(2,
                    complete ? QStringLiteral("连接设置") : QStringLiteral("连接设置（未配置）"));
  for (QStackedWidget* stack : {editStack_, namesStack_}) {
    // Skips a stack that is missing or holds only its placeholder. When complete, page 1 (the
    // feature) is shown; otherwise page 0 (the pointer to the settings tab).
    if (stack && stack->count() > 1) stack->setCurrentIndex(complete ? 1 : 0);
  }
}

}  // namespace kestrel::ui
