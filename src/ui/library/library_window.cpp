// The library window: layout, the save row, the two tabs of cards, packs.
#include "ui/library/library_window.h"

#include "document/builtin_examples.h"
#include "document/template_pack.h"
#include "host/key_value_store.h"
#include "render/label_thumbnail.h"
#include "render/symbol_operations.h"
#include "ui/editing_keys.h"
#include "ui/library/library_card.h"
#include "ui/library/library_thumbnails.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace kestrel::ui {
namespace {

using document::LibraryTab;
// Cards per grid row. showCards puts card i at row i / kColumns and column i % kColumns, so the
// fifth card (i = 4) lands in row 1, column 1.
constexpr int kColumns = 3;

// The #libraryMessage[error="true"] rule depends on the dynamic error property, which showMessage
// sets and then repolishes.
const QString kStyle = QStringLiteral(
    "#libraryWindow { background: #f5f6f8; }"
    "#libraryTop, #libraryFooter { background: #ffffff; border: 1px solid #e5e7eb;"
    "  border-radius: 8px; }"
    "#libraryInfo, #libraryFootNote { color: #6b7280; }"
    "#libraryMessage { color: #2563eb; }"
    "#libraryMessage[error=\"true\"] { color: #dc2626; }"
    "#libraryHint { color: #6b7280; }"
    "QPushButton#libraryTabMine, QPushButton#libraryTabBuiltin { text-align: left;"
    "  padding: 8px 10px; border: none; border-radius: 6px; background: transparent; }"
    "QPushButton#libraryTabMine:checked, QPushButton#libraryTabBuiltin:checked {"
    "  background: #e0e7ff; color: #1d4ed8; font-weight: bold; }"
    "#libraryGrid { background: #f5f6f8; }");

// Plain text format keeps names typed by the user from being read as rich text. The object name is
// what the style sheet rules match.
QLabel* plainLabel(const QString& text, const char* objectName) {
  auto* label = new QLabel;
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  label->setObjectName(QString::fromLatin1(objectName));
  return label;
}

// Filter for choosing a pack to import; exportPack builds its own filter, which also lists
// templates.json.
host::FileFilter packFilter() {
  return {QStringLiteral("模板包"), {QStringLiteral("json")}};
}

}  // namespace

// services_ is declared before library_, so it has already been moved in when library_ opens its
// store through services_.stores.
LibraryWindow::LibraryWindow(document::DocumentStore& store, host::HostServices services,
                             QWidget* parent)
    : QDialog(parent),
      store_(store),
      services_(std::move(services)),
      library_(services_.stores->open(document::kLibraryStoreName)) {
  setObjectName(QStringLiteral("libraryWindow"));
  setWindowTitle(QStringLiteral("模板库"));
  setStyleSheet(kStyle);
  // The width is fixed at kWidth; the height starts at 680 and can be changed by the user.
  setFixedWidth(kWidth);
  resize(kWidth, 680);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(10);
  // Each builder appends to the column in this order. reloadEntries must come after them because
  // it writes to the tab buttons, the export button and the save button they create.
  buildTop();
  buildBody();
  buildFooter();

  reloadEntries();
  // Opens on "内置示例" when the user has no saved templates, otherwise on "我的模板".
  showTab(entries_.isEmpty() ? LibraryTab::Builtin : LibraryTab::Mine);
  // Using this as the context drops the connection when the window is destroyed, while the
  // singleton lives on. Only cards on the built-in tab are updated; a null picture means drawing
  // failed, so the card's text becomes "无预览".
  connect(&ExampleThumbnails::instance(), &ExampleThumbnails::ready, this,
          [this](const QString& id) {
            for (auto* card : cards())
              if (tab_ == LibraryTab::Builtin && card->key() == id) {
                const QImage image = ExampleThumbnails::instance().image(id);
                if (image.isNull())
                  card->setThumbText(QStringLiteral("无预览"));
                else
                  card->setThumbnail(image);
              }
          });
  // Starts drawing the examples that are still missing. It does nothing while a chain is already
  // running, so reopening the window does not start a second chain.
  ExampleThumbnails::instance().start();
}

std::optional<QString> LibraryWindow::run(document::DocumentStore& store,
                                          const host::HostServices& services, QWidget* parent) {
  // Runs before the window is built; the window reads store.current() for the name field and the
  // info line.
  commitPendingEdit();
  // openDialog receives "library" before the modal run and std::nullopt after exec returns.
  store.openDialog(QStringLiteral("library"));
  LibraryWindow window(store, services, parent);
  window.exec();
  store.openDialog(std::nullopt);
  // openedName is set only by openAsNewDocument just before accept. Closing or rejecting leaves it
  // empty, so the caller gets nullopt.
  return window.openedName();
}

void LibraryWindow::buildTop() {
  auto* top = new QFrame;
  top->setObjectName(QStringLiteral("libraryTop"));
  auto* row = new QHBoxLayout(top);
  row->setContentsMargins(12, 10, 12, 10);
  row->addWidget(plainLabel(QStringLiteral("把当前模板存入库："), "librarySaveLabel"));
  nameField_ = new QLineEdit;
  nameField_->setObjectName(QStringLiteral("libraryNameField"));
  nameField_->setPlaceholderText(QStringLiteral("模板名称"));
  const QString current = store_.current().name;
  // An empty current name is offered as "未命名标签".
  nameField_->setText(current.isEmpty() ? QStringLiteral("未命名标签") : current);
  nameField_->setMinimumWidth(220);
  row->addWidget(nameField_);
  saveButton_ = new QPushButton(QStringLiteral("存入模板库"));
  saveButton_->setObjectName(QStringLiteral("librarySave"));
  // In a QDialog an auto-default button can take Enter. Turning that off leaves Enter in the name
  // field, whose returnPressed goes to saveCurrent.
  saveButton_->setAutoDefault(false);
  row->addWidget(saveButton_);
  info_ = plainLabel(document::templateInfoLine(store_.current()), "libraryInfo");
  row->addWidget(info_, 1);
  // Re-runs updateSaveButton on each edit, so the button stays disabled while the trimmed name is
  // empty.
  connect(nameField_, &QLineEdit::textChanged, this, &LibraryWindow::updateSaveButton);
  // Both Enter and the button lead to saveCurrent, which ignores calls while saving_ is set.
  connect(nameField_, &QLineEdit::returnPressed, this, &LibraryWindow::saveCurrent);
  connect(saveButton_, &QPushButton::clicked, this, &LibraryWindow::saveCurrent);
  layout()->addWidget(top);

  // Starts hidden; showMessage shows it only for non-empty text.
  message_ = plainLabel({}, "libraryMessage");
  message_->setWordWrap(true);
  message_->hide();
  layout()->addWidget(message_);
}

void LibraryWindow::buildBody() {
  auto* body = new QHBoxLayout;
  body->setSpacing(12);
  auto* tabs = new QVBoxLayout;
  mineTab_ = new QPushButton;
  mineTab_->setObjectName(QStringLiteral("libraryTabMine"));
  builtinTab_ = new QPushButton;
  builtinTab_->setObjectName(QStringLiteral("libraryTabBuiltin"));
  // Both tab buttons are checkable and showTab sets both states. Clicking the checked one unchecks
  // it first, then showTab checks it again, so exactly one stays checked.
  for (auto* b : {mineTab_, builtinTab_}) {
    b->setCheckable(true);
    b->setAutoDefault(false);
    b->setFixedWidth(150);
    tabs->addWidget(b);
  }
  tabs->addStretch(1);
  connect(mineTab_, &QPushButton::clicked, this, [this] { showTab(LibraryTab::Mine); });
  connect(builtinTab_, &QPushButton::clicked, this, [this] { showTab(LibraryTab::Builtin); });
  body->addLayout(tabs);

  auto* right = new QVBoxLayout;
  search_ = new QLineEdit;
  search_->setObjectName(QStringLiteral("librarySearch"));
  search_->setPlaceholderText(QStringLiteral("搜索名称或变量名"));
  search_->setClearButtonEnabled(true);
  // Every change to the search text rebuilds the cards of the current tab.
  connect(search_, &QLineEdit::textChanged, this, &LibraryWindow::showCards);
  right->addWidget(search_);
  hint_ = plainLabel({}, "libraryHint");
  hint_->setWordWrap(true);
  right->addWidget(hint_);

  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("libraryScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // With widgetResizable set and no horizontal bar, the grid always fits the width of the view and
  // only scrolls vertically.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid_ = new QWidget;
  grid_->setObjectName(QStringLiteral("libraryGrid"));
  gridLayout_ = new QGridLayout(grid_);
  gridLayout_->setContentsMargins(0, 0, 0, 0);
  gridLayout_->setSpacing(10);
  gridLayout_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  scroll->setWidget(grid_);
  right->addWidget(scroll, 1);
  body->addLayout(right, 1);
  // layout() is the QVBoxLayout made in the constructor. The cast is needed because QLayout has no
  // addLayout with a stretch factor.
  static_cast<QVBoxLayout*>(layout())->addLayout(body, 1);
}

void LibraryWindow::buildFooter() {
  auto* footer = new QFrame;
  footer->setObjectName(QStringLiteral("libraryFooter"));
  auto* row = new QHBoxLayout(footer);
  row->setContentsMargins(12, 8, 12, 8);
  auto* note = plainLabel(
      QStringLiteral("模板库保存在这台电脑上。要分给其他电脑，导出模板包后在对方机器上导入。"),
      "libraryFootNote");
  note->setWordWrap(true);
  row->addWidget(note, 1);
  importButton_ = new QPushButton(QStringLiteral("导入模板包…"));
  importButton_->setObjectName(QStringLiteral("libraryImport"));
  importButton_->setToolTip(QStringLiteral("合并其他电脑导出的模板包"));
  exportButton_ = new QPushButton(QStringLiteral("导出模板包…"));
  exportButton_->setObjectName(QStringLiteral("libraryExport"));
  exportButton_->setToolTip(QStringLiteral("把「我的模板」整库导出成一个文件"));
  auto* close = new QPushButton(QStringLiteral("关闭"));
  close->setObjectName(QStringLiteral("libraryClose"));
  for (auto* b : {importButton_, exportButton_, close}) {
    b->setAutoDefault(false);
    row->addWidget(b);
  }
  connect(importButton_, &QPushButton::clicked, this, &LibraryWindow::importPack);
  connect(exportButton_, &QPushButton::clicked, this, &LibraryWindow::exportPack);
  // Rejecting leaves openedName empty.
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  layout()->addWidget(footer);
}

QPushButton* LibraryWindow::tabButton(LibraryTab tab) const {
  return tab == LibraryTab::Mine ? mineTab_ : builtinTab_;
}

// Only direct children of grid_ count. showCards unparents old cards before deleting them later,
// so a card waiting for deletion is no longer returned.
QList<LibraryCard*> LibraryWindow::cards() const {
  return grid_->findChildren<LibraryCard*>(Qt::FindDirectChildrenOnly);
}

// A hidden label reads as empty, so tests see no hint when none is shown.
QString LibraryWindow::hintText() const {
  return hint_->isHidden() ? QString() : hint_->text();
}

QString LibraryWindow::messageText() const {
  return message_->isHidden() ? QString() : message_->text();
}

void LibraryWindow::showTab(LibraryTab tab) {
  tab_ = tab;
  mineTab_->setChecked(tab == LibraryTab::Mine);
  builtinTab_->setChecked(tab == LibraryTab::Builtin);
  showCards();
}

void LibraryWindow::setSearch(const QString& text) {
  search_->setText(text);
}

// refresh() rereads the library before entries_ is copied. Both tab counts, the export button
// (disabled with no entries) and the save button are derived from the fresh list.
void LibraryWindow::reloadEntries() {
  library_.refresh();
  entries_ = library_.entries();
  mineTab_->setText(QStringLiteral("我的模板（%1）").arg(entries_.size()));
  builtinTab_->setText(QStringLiteral("内置示例（%1）").arg(document::builtinExamples().size()));
  exportButton_->setEnabled(!entries_.isEmpty());
  updateSaveButton();
}

void LibraryWindow::showCards() {
  // A card may be the one whose signal got us here (rename, delete): it goes later.
  for (auto* card : cards()) {
    // Unparenting right away removes the card from cards() and from the grid before its deferred
    // deletion runs, so the new cards start from an empty grid.
    gridLayout_->removeWidget(card);
    card->hide();
    card->setParent(nullptr);
    card->deleteLater();
  }
  const QString search = search_->text();
  QList<LibraryCard*> shown;
  if (tab_ == LibraryTab::Mine) {
    // Collects only the entries that pass the search, so only visible cards get their thumbnails
    // decoded.
    QList<document::LibraryEntry> matching;
    for (const auto& entry : entries_) {
      if (!document::entryMatches(entry, search)) continue;
      matching.append(entry);
      QStringList lines{document::entrySizeLine(entry), document::entrySavedLine(entry)};
      auto* card = new LibraryCard(
          {entry.id, entry.name, lines, QStringLiteral("打开这个模板（当前模板若有改动会先询问）"),
           QStringLiteral("无预览"), true},
          grid_);
      // The handlers capture the id, not the entry, so they still work after entries_ has been
      // reloaded.
      const QString id = entry.id;
      connect(card, &LibraryCard::clicked, this, [this, id] { openEntry(id); });
      connect(card, &LibraryCard::renameRequested, this,
              [this, id](const QString& name) { renameEntry(id, name); });
      connect(card, &LibraryCard::deleteRequested, this, [this, id] { deleteEntry(id); });
      shown.append(card);
    }
    // Pictures arrive later. If the user has switched tabs by then they are dropped. Cards are
    // matched by key, so a card rebuilt by a later showCards still receives a picture from an
    // earlier decode.
    decodeThumbnails(matching, this, [this](const QString& id, const QImage& image) {
      if (tab_ != LibraryTab::Mine) return;
      for (auto* card : cards())
        if (card->key() == id) card->setThumbnail(image);
    });
  } else {
    for (const auto& example : document::builtinExamples()) {
      if (!document::exampleMatches(example, search)) continue;
      const auto& thumbnails = ExampleThumbnails::instance();
      auto* card = new LibraryCard(
          {example.id,
           example.libraryName,
           {example.note},
           example.note,
           thumbnails.isReady(example.id) ? QStringLiteral("无预览") : QStringLiteral("生成预览…"),
           false},
          grid_);
      // Before the picture is ready this passes a null image; the ready handler set up in the
      // constructor fills the card in later.
      card->setThumbnail(thumbnails.image(example.id));
      const QString id = example.id;
      connect(card, &LibraryCard::clicked, this, [this, id] { openExample(id); });
      shown.append(card);
    }
  }
  for (int i = 0; i < shown.size(); ++i)
    gridLayout_->addWidget(shown[i], i / kColumns, i % kColumns, Qt::AlignTop);
  // The document layer chooses the hint from the tab, the total count, the shown count and the
  // search; an empty hint hides the label.
  const QString hint = document::libraryHint(tab_, int(entries_.size()), int(shown.size()), search);
  hint_->setText(hint);
  hint_->setVisible(!hint.isEmpty());
}

void LibraryWindow::showMessage(const QString& text) {
  message_->setText(text);
  // The error property is true only for texts starting with "保存失败". Unpolish and polish make the
  // style sheet re-evaluate the property selector, which it does not do by itself when a dynamic
  // property changes.
  message_->setProperty("error", text.startsWith(QStringLiteral("保存失败")));
  message_->style()->unpolish(message_);
  message_->style()->polish(message_);
  // Empty text hides the label, and messageText then reports it as empty.
  message_->setVisible(!text.isEmpty());
}

void LibraryWindow::updateSaveButton() {
  saveButton_->setText(saving_ ? QStringLiteral("正在保存…") : QStringLiteral("存入模板库"));
  // Also disabled for a name made only of spaces, such as "   ", because the text is trimmed
  // before the check.
  saveButton_->setEnabled(!saving_ && !nameField_->text().trimmed().isEmpty());
}

bool LibraryWindow::confirm(const QString& question) {
  QMessageBox box(QMessageBox::Question, QStringLiteral("模板库"), question,
                  QMessageBox::Yes | QMessageBox::No, this);
  box.setObjectName(QStringLiteral("libraryQuestion"));
  box.setTextFormat(Qt::PlainText);  // names are the user's, never markup
  box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
  box.button(QMessageBox::No)->setText(QStringLiteral("否"));
  // "否" is the default, so a stray Enter answers no.
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

void LibraryWindow::saveCurrent() {
  if (saving_) return;
  const document::LabelTemplate tpl = store_.current();
  // The save name is derived from the field and the template. A field that is blank after trimming
  // stops the save on the next line.
  const QString name = document::TemplateLibrary::saveName(nameField_->text(), tpl);
  if (nameField_->text().trimmed().isEmpty()) return;
  // Reloading first lets the overwrite question see entries saved since the window opened; a
  // same-named entry is replaced only after "是".
  reloadEntries();
  if (document::entryNamed(entries_, name) && !confirm(document::saveConfirmQuestion(name))) return;
  saving_ = true;
  updateSaveButton();
  auto* watcher = new QFutureWatcher<QString>(this);
  // tpl and name are captured as they were at the click, so later edits to the document or to the
  // field do not change what gets stored.
  connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher, tpl, name] {
    watcher->deleteLater();
    finishSave(tpl, name, watcher->result());
  });
  // The worker gets copies of the template and of the counter states, renders a 240-size
  // thumbnail, and touches nothing of store_.
  watcher->setFuture(QtConcurrent::run([tpl, counters = store_.counterStates()] {
    return render::renderThumbnail(tpl, 240, counters);
  }));
}

void LibraryWindow::finishSave(const document::LabelTemplate& tpl, const QString& name,
                               const QString& thumb) {
  // The library itself is written on the window thread once the thumbnail exists. saving_ is
  // cleared first so that reloadEntries re-enables the save button.
  const auto saved = library_.save(tpl, name, thumb);
  saving_ = false;
  reloadEntries();
  // On success the search is cleared and the "我的模板" tab is shown, so the new entry is visible. On
  // failure the current tab is rebuilt and the error is shown. saveFinished is emitted in both
  // cases.
  if (saved) {
    search_->clear();
    showTab(LibraryTab::Mine);
    showMessage(document::savedMessage(saved.value().replaced));
  } else {
    showCards();
    showMessage(saved.error());
  }
  emit saveFinished();
}

void LibraryWindow::openEntry(const QString& entryId) {
  // Rereads the library first, since the entry may have changed since the cards were built. A
  // missing entry shows a message and keeps the window open.
  library_.refresh();
  const auto tpl = library_.readTemplate(entryId);
  if (!tpl) {
    showMessage(document::missingTemplateMessage());
    return;
  }
  openAsNewDocument(*tpl);
}

void LibraryWindow::openExample(const QString& exampleId) {
  // An unknown id, or an example that cannot be built, does nothing.
  if (const auto tpl = document::builtinExample(exampleId, render::symbolFactoryInfo))
    openAsNewDocument(*tpl);
}

void LibraryWindow::openAsNewDocument(const document::LabelTemplate& tpl) {
  // commitPendingEdit runs before the isDirty check. Answering "否" leaves both the document and
  // the window as they were.
  commitPendingEdit();
  if (store_.isDirty() &&
      !confirm(QStringLiteral("当前模板有未保存的修改，是否放弃并打开所选模板？")))
    return;
  // The converted template replaces the store's current one. Its name is kept for run to return,
  // and accept ends the modal loop.
  const auto opened = document::templateForNewDocument(tpl);
  store_.newTemplate(opened);
  openedName_ = opened.name;
  accept();
}

void LibraryWindow::renameEntry(const QString& entryId, const QString& name) {
  // An error is shown; either way the entries are reloaded and the cards rebuilt, which also
  // discards the card that held the rename field.
  const auto renamed = library_.rename(entryId, name);
  if (!renamed) showMessage(renamed.error());
  reloadEntries();
  showCards();
}

void LibraryWindow::deleteEntry(const QString& entryId) {
  // Looks the entry up in entries_ as of the last reload. It returns silently if the entry is
  // absent or the user declines the question.
  const auto* entry = document::entryWithId(entries_, entryId);
  if (!entry || !confirm(document::deleteQuestion(entry->name))) return;
  const auto removed = library_.remove(entryId);
  if (!removed) showMessage(removed.error());
  reloadEntries();
  showCards();
}

void LibraryWindow::importPack() {
  // importing_ and the disabled button together keep a second import from starting while one is
  // running.
  if (importing_) return;
  const auto path = services_.dialogs->openFile({packFilter()});
  if (!path) return;  // cancelling ends silently
  importing_ = true;
  importButton_->setEnabled(false);
  // Carries the result from the worker back to the window thread: success, the number of templates
  // added, and the error text.
  struct Outcome {
    bool ok = false;
    int added = 0;
    QString error;
  };
  auto* watcher = new QFutureWatcher<Outcome>(this);
  // Runs on the window thread. On success the search is cleared and "我的模板" is shown with the added
  // count; on failure the cards are rebuilt and the error is shown. importFinished is emitted
  // either way.
  connect(watcher, &QFutureWatcher<Outcome>::finished, this, [this, watcher] {
    watcher->deleteLater();
    const Outcome outcome = watcher->result();
    importing_ = false;
    importButton_->setEnabled(true);
    reloadEntries();
    if (outcome.ok) {
      search_->clear();
      showTab(LibraryTab::Mine);
      showMessage(document::packImportedMessage(outcome.added));
    } else {
      showCards();
      showMessage(outcome.error);
    }
    emit importFinished();
  });
  // Reading and merging a large pack must not hold the window.
  watcher->setFuture(QtConcurrent::run(
      [library = library_, files = services_.files, file = *path]() mutable -> Outcome {
        // The worker uses only by-value captures of library_, the files service and the path. The
        // size check rejects a file above kMaxPackBytes before reading it. A file that does not
        // exist has size 0 and is left to readFile to report.
        if (QFileInfo(file).size() > document::kMaxPackBytes)
          return {false, 0, document::packTooLargeMessage()};
        auto bytes = files->readFile(file);
        if (!bytes) return {false, 0, bytes.error()};
        const auto added = library.importPack(bytes.value());
        // valueOr(0) gives the added count on success and 0 on failure.
        return {added.ok(), added.valueOr(0), added.error()};
      }));
}

void LibraryWindow::exportPack() {
  // The pack is built before any dialog opens; if building fails, the error is shown and no dialog
  // appears.
  auto pack = library_.exportPack();
  if (!pack) {
    showMessage(pack.error());
    return;
  }
  // The default file name comes from today's UTC date.
  const QString name = document::defaultPackFileName(QDateTime::currentDateTimeUtc().date());
  const auto path = services_.dialogs->saveFile(
      name, {QStringLiteral("模板包"), {QStringLiteral("templates.json"), QStringLiteral("json")}});
  if (!path) return;  // a cancelled dialog shows nothing
  // A failed write shows its error; only a successful one shows the message naming the path.
  if (auto written = services_.files->writeFile(*path, pack.value()); !written) {
    showMessage(written.error());
    return;
  }
  showMessage(document::packExportedMessage(*path));
}

}  // namespace kestrel::ui
