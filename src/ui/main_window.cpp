// Main window assembly: actions and their keys, the top bar, and the views of the store.
#include "ui/main_window.h"

#include "ui/document_commands.h"
#include "ui/editing_keys.h"
#include "ui/text/language_setting.h"
#include "ui/top_bar.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>

namespace kestrel::ui {
namespace {

QString formatMm(double mm) {
  return QString::number(mm, 'g', 8);
}

}  // namespace

MainWindow::MainWindow(document::DocumentStore& store, host::HostServices services,
                       text::Language language, QWidget* parent)
    : QMainWindow(parent), store_(store), messages_(language) {
  setObjectName(QStringLiteral("main"));
  resize(kInitialSize);
  setMinimumSize(kMinimumSize);

  commands_ = new DocumentCommands(store_, std::move(services), messages_, this);

  newAction_ = makeAction(QStringLiteral("new"), {QKeySequence(Qt::CTRL | Qt::Key_N)});
  // Holding Ctrl+N must not create a string of new documents.
  newAction_->setAutoRepeat(false);
  openAction_ = makeAction(QStringLiteral("open"), {QKeySequence(Qt::CTRL | Qt::Key_O)});
  saveAction_ = makeAction(QStringLiteral("save"), {QKeySequence(Qt::CTRL | Qt::Key_S)});
  saveAsAction_ =
      makeAction(QStringLiteral("saveAs"), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)});
  const QKeySequence undoKey(Qt::CTRL | Qt::Key_Z);
  const QList<QKeySequence> redoKeys{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                                     QKeySequence(Qt::CTRL | Qt::Key_Y)};
  undoAction_ = makeAction(QStringLiteral("undo"), {undoKey});
  redoAction_ = makeAction(QStringLiteral("redo"), redoKeys);
  languageAction_ = makeAction(QStringLiteral("language"), {});
  new EditingKeyGuard(this, QList<QKeySequence>{undoKey} + redoKeys);

  connect(newAction_, &QAction::triggered, commands_, &DocumentCommands::newDocument);
  connect(openAction_, &QAction::triggered, commands_, &DocumentCommands::openDocument);
  connect(saveAction_, &QAction::triggered, commands_, &DocumentCommands::save);
  connect(saveAsAction_, &QAction::triggered, commands_, &DocumentCommands::saveAs);
  connect(undoAction_, &QAction::triggered, this, [this] {
    commitPendingEdit();
    store_.undo();
  });
  connect(redoAction_, &QAction::triggered, this, [this] {
    commitPendingEdit();
    store_.redo();
  });
  connect(languageAction_, &QAction::triggered, this, &MainWindow::switchLanguage);

  buildTopBar();
  connect(commands_, &DocumentCommands::transientMessage, topBar_, &TopBar::showTransient);

  summary_ = new QLabel(this);
  summary_->setObjectName(QStringLiteral("documentSummary"));
  summary_->setAlignment(Qt::AlignCenter);
  summary_->setTextInteractionFlags(Qt::NoTextInteraction);
  summary_->setStyleSheet(
      QStringLiteral("#documentSummary { background: #e9ebef; color: #4b5563; font-size: 20px; }"));
  setCentralWidget(summary_);

  connect(&store_, &document::DocumentStore::templateChanged, this, [this] {
    showTemplate();
    showDocumentState();
  });
  connect(&store_, &document::DocumentStore::documentStateChanged, this,
          &MainWindow::showDocumentState);

  retranslate();
}

QAction* MainWindow::makeAction(const QString& name, QList<QKeySequence> keys) {
  auto* action = new QAction(this);
  action->setObjectName(name + QStringLiteral("Action"));
  action->setShortcuts(keys);
  addAction(action);
  return action;
}

void MainWindow::buildTopBar() {
  topBar_ = new TopBar(this);
  addToolBar(Qt::TopToolBarArea, topBar_);
  for (QAction* action :
       {newAction_, openAction_, saveAction_, saveAsAction_, undoAction_, redoAction_})
    topBar_->addCommand(action);
  topBar_->addStatusArea();
  topBar_->addCommand(languageAction_);
}

void MainWindow::setLanguage(text::Language language) {
  messages_.setLanguage(language);
  retranslate();
}

void MainWindow::switchLanguage() {
  const auto next = language() == text::Language::Zh ? text::Language::En : text::Language::Zh;
  text::saveLanguage(next);
  setLanguage(next);
}

void MainWindow::retranslate() {
  topBar_->setBrandText(messages_(u"appName"));
  newAction_->setText(messages_(u"new"));
  newAction_->setToolTip(messages_(u"tipNew"));
  openAction_->setText(messages_(u"open"));
  openAction_->setToolTip(messages_(u"tipOpen"));
  saveAction_->setToolTip(messages_(u"tipSave"));
  saveAsAction_->setText(messages_(u"saveAs"));
  saveAsAction_->setToolTip(messages_(u"tipSaveAs"));
  // The arrows are the buttons' faces; the words are for tool tips and screen readers.
  undoAction_->setText(QStringLiteral("↶"));
  undoAction_->setToolTip(messages_(u"tipUndo"));
  redoAction_->setText(QStringLiteral("↷"));
  redoAction_->setToolTip(messages_(u"tipRedo"));
  topBar_->widgetForAction(undoAction_)->setAccessibleName(messages_(u"undo"));
  topBar_->widgetForAction(redoAction_)->setAccessibleName(messages_(u"redo"));
  languageAction_->setText(messages_(u"language"));
  languageAction_->setToolTip(messages_(u"language"));
  showTemplate();
  showDocumentState();
}

void MainWindow::showDocumentState() {
  const bool dirty = store_.isDirty();
  saveAction_->setText(messages_(u"save") + (dirty ? QStringLiteral("*") : QString()));
  undoAction_->setEnabled(store_.canUndo());
  redoAction_->setEnabled(store_.canRedo());
  QString title = messages_(u"appName");
  const QString name = store_.current().name;
  if (!name.isEmpty()) title += QStringLiteral(" — ") + name;
  if (dirty) title += QStringLiteral(" *");
  setWindowTitle(title);
}

void MainWindow::showTemplate() {
  const auto& tpl = store_.current();
  summary_->setText(
      messages_(u"documentSummary", {{QStringLiteral("name"), tpl.name},
                                     {QStringLiteral("w"), formatMm(tpl.label.widthMm)},
                                     {QStringLiteral("h"), formatMm(tpl.label.heightMm)}}));
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (commands_->confirmClose()) {
    event->accept();
  } else {
    event->ignore();
  }
}

}  // namespace kestrel::ui
