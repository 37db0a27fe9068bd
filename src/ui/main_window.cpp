// Main window assembly: the top bar's commands, the panels' places, and the views of the store.
#include "ui/main_window.h"

#include "ui/arrange_bar/arrange_bar.h"
#include "ui/canvas_area.h"
#include "ui/document_commands.h"
#include "ui/editing_keys.h"
#include "ui/editor_status_bar.h"
#include "ui/insert_commands.h"
#include "ui/left_panel.h"
#include "ui/text/language_setting.h"
#include "ui/text/qt_translations.h"
#include "ui/top_bar.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kestrel::ui {
namespace {

using Command = TopBar::Command;

// Uses up to 8 significant digits with trailing zeros dropped: 50.0 gives "50", 12.5 gives "12.5",
// and 0.1 + 0.2 gives "0.3".
QString formatMm(double mm) {
  return QString::number(mm, 'g', 8);
}

// History has no case of its own; it breaks out of the switch to the return below, which also
// catches any value not listed.
Command topBarCommand(MainWindow::LaterCommand command) {
  switch (command) {
    case MainWindow::LaterCommand::Library:
      return Command::Library;
    case MainWindow::LaterCommand::ImportPdf:
      return Command::ImportPdf;
    case MainWindow::LaterCommand::FromPhoto:
      return Command::FromPhoto;
    case MainWindow::LaterCommand::Assistant:
      return Command::Assistant;
    case MainWindow::LaterCommand::History:
      break;
  }
  return Command::History;
}

// The standIn rule matches the labels that makeStandIn marks with that property.
const QString kStyle = QStringLiteral(
    "#main { background: #f5f6f8; }"
    "#rightPanel { background: #ffffff; border: none; border-left: 1px solid #e5e7eb; }"
    "#rightPanel > QWidget > QWidget { background: #ffffff; }"
    "QLabel[standIn=\"true\"] { color: #9ca3af; background: #ffffff; }");

}  // namespace

MainWindow::MainWindow(document::DocumentStore& store, host::HostServices services,
                       text::Language language, QWidget* parent)
    : QMainWindow(parent), store_(store), messages_(language) {
  setObjectName(QStringLiteral("main"));
  setStyleSheet(kStyle);
  resize(kInitialSize);
  setMinimumSize(kMinimumSize);

  commands_ = new DocumentCommands(store_, services, messages_, this);
  // DocumentCommands receives a copy of services before it is moved here, so these two lines must
  // stay in this order.
  inserts_ = new InsertCommands(store_, std::move(services), messages_, this);

  topBar_ = new TopBar(this);
  addToolBar(Qt::TopToolBarArea, topBar_);
  // Adding the top bar's actions to the window itself makes their shortcuts work wherever focus is
  // in the window.
  addActions(topBar_->commandActions());
  connectTopBar();
  // The Undo and Redo keys are read after connectTopBar and passed to an EditingKeyGuard owned by
  // the window.
  QList<QKeySequence> documentKeys = topBar_->action(Command::Undo)->shortcuts();
  documentKeys += topBar_->action(Command::Redo)->shortcuts();
  new EditingKeyGuard(this, documentKeys);

  // Must run before the connections below, which need statusBar_ to exist.
  buildBody();

  connect(commands_, &DocumentCommands::transientMessage, topBar_, &TopBar::showTransient);
  connect(&events_, &EditorEvents::statusMessage, statusBar_, &EditorStatusBar::showMessage);
  // A template change refreshes both the summary and the title and top bar state; the other two
  // signals refresh only the state.
  connect(&store_, &document::DocumentStore::templateChanged, this, [this] {
    showTemplate();
    showDocumentState();
  });
  connect(&store_, &document::DocumentStore::documentStateChanged, this,
          &MainWindow::showDocumentState);
  connect(&store_, &document::DocumentStore::viewChanged, this, &MainWindow::showDocumentState);

  retranslate();
}

MainWindow::~MainWindow() {
  // The panels hold references to the window's messages and events; they go first.
  delete takeCentralWidget();
}

void MainWindow::connectTopBar() {
  // Connects an action's triggered signal to a slot, with the window as context.
  const auto on = [this](Command command, auto&& slot) {
    connect(topBar_->action(command), &QAction::triggered, this, slot);
  };
  on(Command::New, [this] { commands_->newDocument(); });
  on(Command::Open, [this] { commands_->openDocument(); });
  on(Command::Save, [this] { commands_->save(); });
  on(Command::SaveAs, [this] { commands_->saveAs(); });
  on(Command::Undo, [this] {
    commitPendingEdit();
    store_.undo();
  });
  on(Command::Redo, [this] {
    commitPendingEdit();
    store_.redo();
  });

  using document::ToolbarElement;
  // Each insert command is paired with its element kind; the loop captures the kind by value for
  // each lambda.
  const QPair<Command, ToolbarElement> elements[] = {
      {Command::InsertText, ToolbarElement::Text},
      {Command::InsertBarcode, ToolbarElement::Barcode},
      {Command::InsertQr, ToolbarElement::Qr},
      {Command::InsertLine, ToolbarElement::Line},
      {Command::InsertRect, ToolbarElement::Rect},
      {Command::InsertEllipse, ToolbarElement::Ellipse},
  };
  for (const auto& element : elements) {
    const ToolbarElement kind = element.second;
    on(element.first, [this, kind] { inserts_->insertElement(kind); });
  }
  on(Command::InsertImage, [this] { inserts_->insertImage(); });
  on(Command::InsertSymbol, [this] { inserts_->insertSymbol(); });

  on(Command::Language, [this] { switchLanguage(); });
  // Grid and Snap need the action's checked state, so they are connected directly rather than
  // through on.
  connect(topBar_->action(Command::Grid), &QAction::triggered, this,
          [this](bool checked) { store_.setShowGrid(checked); });
  connect(topBar_->action(Command::Snap), &QAction::triggered, this,
          [this](bool checked) { store_.setSnap(checked); });
  // Zoom steps multiply or divide by 1.2: from 1, zooming in gives 1.2 and then 1.44, and zooming
  // out from 1.44 gives 1.2.
  on(Command::ZoomOut, [this] { store_.setZoom(store_.zoom() / 1.2); });
  on(Command::ZoomReset, [this] { store_.setZoom(1); });
  on(Command::ZoomIn, [this] { store_.setZoom(store_.zoom() * 1.2); });
  on(Command::Print, [this] {
    commitPendingEdit();
    emit printRequested();
  });

  // These five are only re-emitted as signals. The loop below disables them all, and
  // setCommandEnabled turns them on.
  on(Command::Library, [this] { emit libraryRequested(); });
  on(Command::ImportPdf, [this] { emit importPdfRequested(); });
  on(Command::FromPhoto, [this] { emit fromPhotoRequested(); });
  on(Command::Assistant, [this] { emit assistantRequested(); });
  on(Command::History, [this] { emit historyRequested(); });
  for (auto later : {LaterCommand::Library, LaterCommand::ImportPdf, LaterCommand::FromPhoto,
                     LaterCommand::Assistant, LaterCommand::History})
    setCommandEnabled(later, false);
}

// A row holds the left panel, a centre column with the canvas area above the status bar (stretch
// 1), and the fixed-width right panel.
void MainWindow::buildBody() {
  auto* body = new QWidget(this);
  body->setObjectName(QStringLiteral("editorBody"));
  auto* row = new QHBoxLayout(body);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  leftPanel_ = new LeftPanel(store_, messages_, body);
  leftPanel_->setLayersPanel(makeStandIn(u"layersStandIn", u"placeholderLayers"));
  leftPanel_->setDataPanel(makeStandIn(u"dataStandIn", u"placeholderData"));
  row->addWidget(leftPanel_);

  auto* centre = new QWidget(body);
  centre->setObjectName(QStringLiteral("centre"));
  auto* column = new QVBoxLayout(centre);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  summary_ = new QLabel;
  summary_->setObjectName(QStringLiteral("documentSummary"));
  summary_->setAlignment(Qt::AlignCenter);
  summary_->setStyleSheet(
      QStringLiteral("#documentSummary { background: #e9ebef; color: #6b7280; font-size: 18px; }"));
  arrangeBar_ = new ArrangeBar(store_, messages_);
  canvasArea_ = new CanvasArea(summary_, arrangeBar_, centre);
  statusBar_ = new EditorStatusBar(store_, messages_, centre);
  column->addWidget(canvasArea_, 1);
  column->addWidget(statusBar_);
  row->addWidget(centre, 1);

  rightPanel_ = new QScrollArea(body);
  rightPanel_->setObjectName(QStringLiteral("rightPanel"));
  rightPanel_->setFixedWidth(kRightPanelWidth);
  rightPanel_->setWidgetResizable(true);
  rightPanel_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  rightPanel_->setWidget(makeStandIn(u"propertiesStandIn", u"placeholderProperties"));
  row->addWidget(rightPanel_);

  // The window takes ownership of body; the destructor takes it back and deletes it before the
  // window's own members.
  setCentralWidget(body);
}

QLabel* MainWindow::makeStandIn(const char16_t* name, const char16_t* key) {
  auto* label = new QLabel;
  label->setObjectName(QString::fromUtf16(name));
  label->setProperty("standIn", true);
  label->setAlignment(Qt::AlignCenter);
  standIns_.append({label, key});
  return label;
}

void MainWindow::setCanvas(QWidget* canvas) {
  canvasArea_->setCanvas(canvas);
}

void MainWindow::setLayersPanel(QWidget* panel) {
  leftPanel_->setLayersPanel(panel);
}

void MainWindow::setDataPanel(QWidget* panel) {
  leftPanel_->setDataPanel(panel);
}

void MainWindow::setPropertiesPanel(QWidget* panel) {
  if (!panel || panel == rightPanel_->widget()) return;
  // setWidget deletes the widget it replaces.
  rightPanel_->setWidget(panel);
}

QWidget* MainWindow::canvas() const {
  return canvasArea_->canvas();
}

QWidget* MainWindow::propertiesPanel() const {
  return rightPanel_->widget();
}

bool MainWindow::openFile(const QString& path) {
  return commands_->openPath(path);
}

bool MainWindow::discardedAtClose() const {
  return commands_->discardedAtClose();
}

void MainWindow::setCommandEnabled(LaterCommand command, bool enabled) {
  topBar_->setAvailable(topBarCommand(command), enabled, messages_);
}

// Order: the messages, then Qt's own translations, then retranslate, so every text is rebuilt in
// the new language.
void MainWindow::setLanguage(text::Language language) {
  messages_.setLanguage(language);
  text::applyQtTranslations(language);
  retranslate();
}

// Chinese switches to English and any other language to Chinese; the choice is saved before it is
// applied.
void MainWindow::switchLanguage() {
  const auto next = language() == text::Language::Zh ? text::Language::En : text::Language::Zh;
  text::saveLanguage(next);
  setLanguage(next);
}

void MainWindow::retranslate() {
  topBar_->retranslate(messages_);
  leftPanel_->retranslate();
  arrangeBar_->retranslate();
  statusBar_->retranslate();
  for (const auto& [label, key] : standIns_)
    if (label) label->setText(messages_(key));
  // The summary and the title are built from messages, so they are rebuilt here too.
  showTemplate();
  showDocumentState();
  emit languageChanged();
}

void MainWindow::showDocumentState() {
  const bool dirty = store_.isDirty();
  topBar_->showState(
      {dirty, store_.canUndo(), store_.canRedo(), store_.showGrid(), store_.snap(), store_.zoom()},
      messages_);
  // The title is appName, then " — name" when the name is non-empty, then " *" when dirty. With a
  // name of "Box" and unsaved changes it reads "<appName> — Box *".
  QString title = messages_(u"appName");
  const QString name = store_.current().name;
  if (!name.isEmpty()) title += QStringLiteral(" — ") + name;
  if (dirty) title += QStringLiteral(" *");
  setWindowTitle(title);
}

void MainWindow::showTemplate() {
  // Returns when the summary label does not exist yet. Sizes go through formatMm, so a 100 × 60.5
  // mm label fills w with "100" and h with "60.5".
  if (!summary_) return;
  const auto& tpl = store_.current();
  summary_->setText(
      messages_(u"documentSummary", {{QStringLiteral("name"), tpl.name},
                                     {QStringLiteral("w"), formatMm(tpl.label.widthMm)},
                                     {QStringLiteral("h"), formatMm(tpl.label.heightMm)}}));
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // When confirmClose refuses, the ignored event keeps the window open.
  if (commands_->confirmClose()) {
    event->accept();
  } else {
    event->ignore();
  }
}

}  // namespace kestrel::ui
