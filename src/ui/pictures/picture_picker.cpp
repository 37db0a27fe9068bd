// The picture picker dialog: browsing, imports, drops, paste and packs.
#include "ui/pictures/picture_picker.h"

#include "ui/pictures/logo_extraction_view.h"
#include "ui/pictures/picture_tile.h"

#include "import/picture_catalog.h"
#include "import/picture_pack.h"
#include "render/builtin_pictures.h"
#include "render/picture_thumbnails.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace kestrel::ui::pictures {
namespace {

// Tiles fill rows of this many columns in placement order. The 8th tile (index 7) lands at row 7 /
// 6 = 1, column 7 % 6 = 1.
constexpr int kColumns = 6;

// Object-name selectors for the dialog's children. They apply because each widget is given the
// matching object name.
const QString kStyle = QStringLiteral(
    "#picturePicker { background: #ffffff; }"
    "#pictureNotice { background: #fffbe6; border: 1px solid #ffe58f; border-radius: 6px;"
    " color: #874d00; padding: 8px 10px; }"
    "#pictureCategories { border: 1px solid #e5e7eb; border-radius: 6px; background: #fafafa;"
    " padding: 4px; outline: none; }"
    "#pictureCategories::item { padding: 7px 8px; border-radius: 4px; color: #374151; }"
    "#pictureCategories::item:selected { background: #1677ff; color: #ffffff; }"
    "#pictureSearch { border: 1px solid #d9dde3; border-radius: 6px; padding: 5px 8px; }"
    "#pictureSearch:focus { border-color: #1677ff; }"
    "#pictureNote { color: #4b5563; }"
    "#pictureGridScroll { border: none; background: #ffffff; }"
    "#pictureGrid, #pictureScrollBody { background: #ffffff; }"
    "#pictureHint, #pictureFooter { color: #6b7280; }"
    "QFrame#pictureSuggestion { border: 1px solid #e5e7eb; border-radius: 6px;"
    " background: #fafafa; }");

// True for image data, or for any local file URL whose extension marks it as a picture. PDFs,
// other files and non-local URLs do not count. A null clipboard is false.
bool hasPictureOnClipboard(const QMimeData* data) {
  if (!data) return false;
  if (data->hasImage()) return true;
  if (!data->hasUrls()) return false;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile() &&
        import::droppedFileKind(url.toLocalFile()) == import::DroppedFileKind::Picture)
      return true;
  return false;
}

// A finished sub-step goes at once from the dialog's point of view; Qt deletes it later,
// since it may be the sender of the signal being handled.
template <typename View>
void discard(QPointer<View>& view) {
  // Nulling the pointer at once lets later checks such as `if (extraction_)` treat the step as
  // gone, while the object itself lives until control returns to the event loop.
  if (view) view->deleteLater();
  view = nullptr;
}

}  // namespace

// Browsing reads the shared library given in and the shared thumbnail cache. Imports go through
// services_' dialogs and file access.
PicturePicker::PicturePicker(Mode mode, std::shared_ptr<document::PictureLibrary> library,
                             host::HostServices services, QWidget* parent)
    : QDialog(parent),
      mode_(mode),
      library_(std::move(library)),
      services_(std::move(services)),
      thumbnails_(&ThumbnailCache::shared()) {
  setObjectName(QStringLiteral("picturePicker"));
  setWindowTitle(import::pickerTitle(mode_ == Mode::Replace));
  // Modal, so choose() can block in exec() until a picture is picked or the dialog is closed.
  setModal(true);
  setStyleSheet(kStyle);
  setFixedWidth(kWidth);
  resize(kWidth, 700);
  // Drops are accepted only while the browse page is shown (see dragEnterEvent).
  setAcceptDrops(true);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 16, 20, 14);
  layout->setSpacing(10);
  auto* notice = new QLabel(
      QStringLiteral(
          "这些图形只帮助排版和打印，不表示产品已经获证或得到授权。印制前请确认本企业有权使用，"
          "并与获证原图或法规要求核对。无权使用或用错图形，后果由使用者承担。"),
      this);
  notice->setObjectName(QStringLiteral("pictureNotice"));
  notice->setWordWrap(true);
  layout->addWidget(notice);

  // Page 0 is browsing. The logo extraction and preparation steps are added on top of it as they
  // are needed, and removed with discard.
  stack_ = new QStackedWidget(this);
  layout->addWidget(stack_, 1);
  buildBrowse();

  auto* footer = new QHBoxLayout;
  footer_ = new QLabel(this);
  footer_->setObjectName(QStringLiteral("pictureFooter"));
  footer_->setWordWrap(true);
  footer->addWidget(footer_, 1);
  importPack_ = new QPushButton(QStringLiteral("导入图库包…"), this);
  importPack_->setObjectName(QStringLiteral("pictureImportPack"));
  importPack_->setToolTip(QStringLiteral("合并其他电脑导出的图库包"));
  exportPack_ = new QPushButton(QStringLiteral("导出图库包…"), this);
  exportPack_->setObjectName(QStringLiteral("pictureExportPack"));
  exportPack_->setToolTip(QStringLiteral("把本机图库导出成一个文件，分给其他电脑"));
  auto* close = new QPushButton(QStringLiteral("关闭"), this);
  close->setObjectName(QStringLiteral("pictureClose"));
  // With autoDefault off, pressing Enter in the search box does not press any of these buttons.
  for (QPushButton* button : {importPack_, exportPack_, close}) {
    button->setAutoDefault(false);
    footer->addWidget(button);
  }
  layout->addLayout(footer);
  connect(importPack_, &QPushButton::clicked, this, &PicturePicker::importPackFile);
  connect(exportPack_, &QPushButton::clicked, this, &PicturePicker::exportPackFile);
  // Closing rejects the dialog, so choose() returns nothing.
  connect(close, &QPushButton::clicked, this, &QDialog::reject);

  // Ctrl+V takes a picture from the clipboard while browsing; in the search box it still
  // pastes text when the clipboard holds no picture.
  auto* paste =
      new QShortcut(QKeySequence::Paste, browse_, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
  // The shortcut belongs to the browse page and its children, so it fires only while that page has
  // focus. pasteFromClipboard also checks which page is shown.
  connect(paste, &QShortcut::activated, this, &PicturePicker::pasteFromClipboard);
  // The filter lets the dialog take Ctrl+V from the search box whenever the clipboard holds a
  // picture.
  search_->installEventFilter(this);

  const auto& all = import::pictureCategories();
  // Starts on the first category, or with an empty category id when there are none.
  openCategory(all.isEmpty() ? QString() : all.first().id);
  refreshFooter();
}

PicturePicker::~PicturePicker() = default;

void PicturePicker::buildBrowse() {
  browse_ = new QWidget(stack_);
  auto* layout = new QHBoxLayout(browse_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);

  categories_ = new QListWidget(browse_);
  categories_->setObjectName(QStringLiteral("pictureCategories"));
  categories_->setFixedWidth(150);
  for (const import::PictureCategory& category : import::pictureCategories()) {
    auto* item = new QListWidgetItem(category.name, categories_);
    item->setData(Qt::UserRole, category.id);
  }
  // Clearing the search already rebuilds the grid through textChanged. openCategory then rebuilds
  // it once more for the new category.
  connect(categories_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    search_->clear();
    openCategory(item->data(Qt::UserRole).toString());
  });
  layout->addWidget(categories_);

  auto* main = new QVBoxLayout;
  main->setSpacing(8);
  search_ = new QLineEdit(browse_);
  search_->setObjectName(QStringLiteral("pictureSearch"));
  search_->setPlaceholderText(QStringLiteral("搜索，例如 易燃、锂电池、UL、能效"));
  search_->setClearButtonEnabled(true);
  // Every change of the search text rebuilds the whole grid.
  connect(search_, &QLineEdit::textChanged, this, &PicturePicker::refresh);
  main->addWidget(search_);
  note_ = new QLabel(browse_);
  note_->setObjectName(QStringLiteral("pictureNote"));
  note_->setWordWrap(true);
  main->addWidget(note_);
  status_ = new QLabel(browse_);
  status_->setObjectName(QStringLiteral("pictureStatus"));
  status_->setWordWrap(true);
  status_->hide();
  main->addWidget(status_);

  auto* scroll = new QScrollArea(browse_);
  scroll->setObjectName(QStringLiteral("pictureGridScroll"));
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget(scroll);
  body->setObjectName(QStringLiteral("pictureScrollBody"));
  auto* bodyLayout = new QVBoxLayout(body);
  bodyLayout->setContentsMargins(0, 0, 4, 0);
  bodyLayout->setSpacing(10);
  grid_ = new QWidget(body);
  grid_->setObjectName(QStringLiteral("pictureGrid"));
  gridLayout_ = new QGridLayout(grid_);
  gridLayout_->setContentsMargins(0, 0, 0, 0);
  gridLayout_->setSpacing(8);
  gridLayout_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  bodyLayout->addWidget(grid_);
  suggestions_ = new QWidget(body);
  suggestions_->setObjectName(QStringLiteral("pictureSuggestions"));
  suggestionsLayout_ = new QVBoxLayout(suggestions_);
  suggestionsLayout_->setContentsMargins(0, 0, 0, 0);
  suggestionsLayout_->setSpacing(6);
  bodyLayout->addWidget(suggestions_);
  bodyLayout->addStretch(1);
  scroll->setWidget(body);
  main->addWidget(scroll, 1);

  auto* imports = new QHBoxLayout;
  importFile_ = new QPushButton(QStringLiteral("导入图片文件…"), browse_);
  importFile_->setObjectName(QStringLiteral("pictureImportFile"));
  importPdf_ = new QPushButton(QStringLiteral("从证书 PDF 提取…"), browse_);
  importPdf_->setObjectName(QStringLiteral("pictureImportPdf"));
  importPdf_->setToolTip(QStringLiteral("证书、授权书 PDF 里嵌的标志图可以直接挑出来"));
  for (QPushButton* button : {importFile_, importPdf_}) {
    button->setAutoDefault(false);
    imports->addWidget(button);
  }
  importHint_ = new QLabel(browse_);
  importHint_->setObjectName(QStringLiteral("pictureHint"));
  importHint_->setWordWrap(true);
  imports->addWidget(importHint_, 1);
  main->addLayout(imports);
  layout->addLayout(main, 1);
  stack_->addWidget(browse_);

  connect(importFile_, &QPushButton::clicked, this, [this] { importPictureFile(QString()); });
  connect(importPdf_, &QPushButton::clicked, this, [this] {
    // Nothing happens without file dialogs, or while an earlier read is still running.
    if (!services_.dialogs || reading_) return;
    if (const auto path = services_.dialogs->openFile({pdfFilter()})) openPdf(*path);
  });
}

// When the line edit takes ShortcutOverride, Ctrl+V goes to its own paste. Ignoring the event and
// returning true makes it decline, so the dialog's QShortcut fires instead. Any other key passes
// through unchanged.
bool PicturePicker::eventFilter(QObject* watched, QEvent* event) {
  if (watched == search_ && event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->matches(QKeySequence::Paste) &&
        hasPictureOnClipboard(QApplication::clipboard()->mimeData())) {
      // The dialog's paste takes it, not the line edit.
      event->ignore();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Every category change rebuilds the grid, the note and the import hint.
void PicturePicker::openCategory(const QString& id) {
  category_ = id;
  refresh();
}

// The grid rebuild comes from the textChanged connection.
void PicturePicker::setSearch(const QString& query) {
  search_->setText(query);
}

QList<PictureTile*> PicturePicker::tiles() const {
  // Only direct children are tiles. Labels and buttons inside a tile are not counted.
  return grid_->findChildren<PictureTile*>(Qt::FindDirectChildrenOnly);
}

QString PicturePicker::statusText() const {
  // Returns empty while the label is hidden, which setStatus does for empty text.
  return status_->isHidden() ? QString() : status_->text();
}

QString PicturePicker::noteText() const {
  return note_->isHidden() ? QString() : note_->text();
}

QString PicturePicker::footerText() const {
  return footer_->text();
}

// Empty text hides the line. Errors are red, and other messages are green.
void PicturePicker::setStatus(const QString& text, bool error) {
  status_->setText(text);
  status_->setStyleSheet(error ? QStringLiteral("color: #cf1322;")
                               : QStringLiteral("color: #15803d;"));
  status_->setVisible(!text.isEmpty());
}

// Rebuilds everything shown for the current category and search. A non-empty trimmed query
// switches built-in pictures from the category list to a search. Saved pictures always go through
// the library's browse with both values.
void PicturePicker::refresh() {
  const QString query = search_->text().trimmed();
  const import::PictureCategory* category = import::findPictureCategory(category_);
  for (int i = 0; i < categories_->count(); ++i) {
    QListWidgetItem* item = categories_->item(i);
    // The open category is highlighted only while the tiles show it.
    item->setSelected(query.isEmpty() && item->data(Qt::UserRole).toString() == category_);
  }
  note_->setText(category ? category->note : QString());
  // The category note appears only while no search is typed and the category has a note.
  note_->setVisible(query.isEmpty() && category && !category->note.isEmpty());
  importHint_->setText(import::pickerImportHint(category_));

  const QList<const render::BuiltinPicture*> builtins =
      query.isEmpty() ? render::builtinPicturesInCategory(category_)
                      : render::searchBuiltinPictures(query);
  const QList<document::SavedPicture> saved = library_->browse(category_, query);

  // Updates stay off while all tiles are deleted and re-added, so the grid is repainted once at
  // the end.
  setUpdatesEnabled(false);
  for (PictureTile* tile : tiles()) delete tile;
  int index = 0;
  // `index` counts the tiles placed so far. It gives the grid cell and, afterwards, whether any
  // tile exists.
  const auto place = [&](PictureTile* tile) {
    gridLayout_->addWidget(tile, index / kColumns, index % kColumns);
    ++index;
  };
  for (const render::BuiltinPicture* picture : builtins) {
    const QString id = picture->id;
    // Built-in tiles draw their thumbnail from the built-in picture. The tooltip adds the note
    // after " · " only when there is one.
    auto* tile = new PictureTile(
        QStringLiteral("builtin:") + id, picture->name,
        picture->note.isEmpty() ? picture->name
                                : picture->name + QStringLiteral(" · ") + picture->note,
        false, *thumbnails_,
        [id] { return render::builtinPictureThumbnail(id, ThumbnailCache::kSide); }, grid_);
    tile->setObjectName(QStringLiteral("pictureTile_") + id);
    connect(tile, &PictureTile::clicked, this,
            [this, picture] { pick(import::placedFromBuiltin(*picture)); });
    place(tile);
  }
  for (const document::SavedPicture& picture : saved) {
    const QString src = picture.src;
    const QString key = picture.id;
    auto* tile = new PictureTile(
        QStringLiteral("saved:") + picture.id, picture.name, picture.name, true, *thumbnails_,
        [key, src] {
          // A thumbnail that fails to draw gives a null image instead of an error.
          return render::pictureThumbnail(key, src, ThumbnailCache::kSide).valueOr(QImage());
        },
        grid_);
    tile->setObjectName(QStringLiteral("pictureTile_") + picture.id);
    connect(tile, &PictureTile::clicked, this,
            [this, picture] { pick(import::placedFromSaved(picture)); });
    // The grid and footer are redrawn whether or not removal worked. A failure is then reported in
    // the status line.
    connect(tile, &PictureTile::removeRequested, this, [this, id = picture.id] {
      const auto removed = library_->remove(id);
      refresh();
      refreshFooter();
      if (!removed) setStatus(removed.error(), true);
    });
    place(tile);
  }
  // With no tiles at all, the grid is hidden so the suggestions move up.
  grid_->setVisible(index > 0);
  refreshSuggestions();
  setUpdatesEnabled(true);
}

void PicturePicker::refreshSuggestions() {
  // Every earlier suggestion row is taken out of the layout, and both its widget and its layout
  // item are deleted.
  while (QLayoutItem* item = suggestionsLayout_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const auto suggestions = import::suggestionsOf(category_);
  // Suggestions appear only while no search is typed and the category has some.
  const bool show = search_->text().trimmed().isEmpty() && !suggestions.isEmpty();
  suggestions_->setVisible(show);
  if (!show) return;
  for (const import::PictureSuggestion* suggestion : suggestions) {
    auto* row = new QFrame(suggestions_);
    row->setObjectName(QStringLiteral("pictureSuggestion"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 6, 10, 6);
    auto* text = new QVBoxLayout;
    auto* name = new QLabel(suggestion->name, row);
    name->setStyleSheet(QStringLiteral("font-weight: 600;"));
    auto* note = new QLabel(suggestion->note, row);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #6b7280;"));
    text->addWidget(name);
    text->addWidget(note);
    layout->addLayout(text, 1);
    if (!suggestion->officialPage.isEmpty()) {
      auto* official = new QPushButton(QStringLiteral("去官方下载"), row);
      official->setObjectName(QStringLiteral("pictureOfficial"));
      // Only shown and handed to the browser: the program itself never fetches it.
      official->setToolTip(suggestion->officialPage);
      official->setAutoDefault(false);
      const QUrl url(suggestion->officialPage);
      connect(official, &QPushButton::clicked, this, [this, url] {
        // A caller-supplied openUrl is used when set. Otherwise the link goes to the system
        // browser.
        if (services_.openUrl)
          services_.openUrl(url);
        else
          host::openUrlInBrowser(url);
      });
      layout->addWidget(official, 0, Qt::AlignVCenter);
    }
    auto* import = new QPushButton(QStringLiteral("导入") + suggestion->name, row);
    import->setObjectName(QStringLiteral("pictureSuggestionImport"));
    import->setAutoDefault(false);
    connect(import, &QPushButton::clicked, this,
            [this, name = suggestion->name] { importPictureFile(name); });
    layout->addWidget(import, 0, Qt::AlignVCenter);
    suggestionsLayout_->addWidget(row);
  }
}

void PicturePicker::refreshFooter() {
  // Exporting is possible only when the library holds at least one picture. exportPackFile checks
  // this again.
  const int count = library_->count();
  footer_->setText(import::pickerFooterText(count));
  exportPack_->setEnabled(count > 0);
}

// The picture is kept for picked(), and accepting ends exec() in choose().
void PicturePicker::pick(const document::PlacedPicture& picture) {
  picked_ = picture;
  accept();
}

void PicturePicker::importPictureFile(const QString& name) {
  // Nothing happens without dialogs, while a read is running, or when the file dialog is
  // cancelled.
  if (!services_.dialogs || reading_) return;
  const auto path = services_.dialogs->openFile({pictureFilter()});
  if (!path) return;
  readPicture(*path, name);
}

// reading_ stays true until the file is read. It blocks other imports, PDF opening, pack imports
// and paste. Any earlier status is cleared first.
void PicturePicker::readPicture(const QString& path, const QString& name) {
  reading_ = true;
  setStatus(QString());
  auto* watcher = new QFutureWatcher<host::Result<QByteArray>>(this);
  const QString fileName = QFileInfo(path).fileName();
  // An explicit name wins. Otherwise the name is derived from the path.
  const QString shownName = name.isEmpty() ? import::pictureNameFromFile(path) : name;
  connect(watcher, &QFutureWatcher<host::Result<QByteArray>>::finished, this,
          [this, watcher, fileName, shownName] {
            watcher->deleteLater();
            reading_ = false;
            const auto bytes = watcher->result();
            if (!bytes) {
              setStatus(bytes.error(), true);
            } else {
              // Decoding happens in the preparation step, off the window thread too.
              import::PreparationInput input;
              input.bytes = bytes.value();
              input.name = shownName;
              input.from = fileName;
              prepare(input);
            }
            // settled is emitted on both outcomes.
            emit settled();
          });
  watcher->setFuture(
      QtConcurrent::run([files = services_.files, path]() -> host::Result<QByteArray> {
        host::FileAccess disk;
        return (files ? *files : disk).readFile(path);
      }));
}

// Only the file's bytes are read here. The extraction view opens the PDF itself from those bytes,
// and the status shows a reading message meanwhile.
void PicturePicker::openPdf(const QString& path) {
  reading_ = true;
  setStatus(QStringLiteral("正在读取…"));
  auto* watcher = new QFutureWatcher<host::Result<QByteArray>>(this);
  const QString fileName = QFileInfo(path).fileName();
  connect(watcher, &QFutureWatcher<host::Result<QByteArray>>::finished, this,
          [this, watcher, fileName] {
            watcher->deleteLater();
            reading_ = false;
            const auto bytes = watcher->result();
            if (!bytes) {
              setStatus(bytes.error(), true);
              // On failure the dialog stays on the current page with the error.
              emit settled();
              return;
            }
            setStatus(QString());
            // Any earlier extraction view is dropped before the new one replaces it.
            discard(extraction_);
            extraction_ = new LogoExtractionView(fileName, bytes.value(), stack_);
            stack_->addWidget(extraction_);
            // Going back drops the view, so the PDF is not kept.
            connect(extraction_, &LogoExtractionView::backRequested, this, [this] {
              discard(extraction_);
              showBrowse();
            });
            // Pictures taken from the PDF enter the same preparation step as files and pastes.
            connect(extraction_, &LogoExtractionView::pictureChosen, this, &PicturePicker::prepare);
            // The view's settled is passed on as the dialog's own.
            connect(extraction_, &LogoExtractionView::settled, this, &PicturePicker::settled);
            showLogoExtraction();
            emit settled();
          });
  watcher->setFuture(
      QtConcurrent::run([files = services_.files, path]() -> host::Result<QByteArray> {
        host::FileAccess disk;
        return (files ? *files : disk).readFile(path);
      }));
}

// The preparation step is told which category to import into, based on the open category. Any
// earlier step is replaced.
void PicturePicker::prepare(const import::PreparationInput& picture) {
  import::PreparationInput input = picture;
  input.category = import::importCategoryFor(category_);
  discard(preparation_);
  preparation_ = new PreparationView(input, stack_);
  stack_->addWidget(preparation_);
  stack_->setCurrentWidget(preparation_);
  connect(preparation_, &PreparationView::settled, this, &PicturePicker::settled);
  // Saving goes through saved(), which adds the record to the library.
  connect(preparation_, &PreparationView::saveRequested, this, &PicturePicker::saved);
  connect(preparation_, &PreparationView::cancelled, this, [this] {
    discard(preparation_);
    // Back to the PDF when the picture came from one: the next logo is usually on it too.
    if (extraction_)
      showLogoExtraction();
    else
      showBrowse();
  });
}

// On success, both sub-steps are dropped and the search is cleared. Browsing then opens the
// category the library stored the record under, so the new picture is in view, and the footer and
// status are updated.
void PicturePicker::saved(const document::SavedPicture& record) {
  const auto stored = library_->add(record);
  if (!stored) {
    // The library is unchanged; the step stays on show so the picture is not lost.
    preparation_->showError(stored.error());
    return;
  }
  discard(preparation_);
  discard(extraction_);
  search_->clear();
  openCategory(stored.value().category);
  showBrowse();
  refreshFooter();
  setStatus(import::pictureSavedStatus(stored.value().name));
}

void PicturePicker::showBrowse() {
  stack_->setCurrentWidget(browse_);
}

void PicturePicker::showLogoExtraction() {
  if (extraction_) stack_->setCurrentWidget(extraction_);
}

// Only the first usable file is taken. A PDF goes to logo extraction and anything else is read as
// a picture. When none is usable, a refusal is shown.
void PicturePicker::useDroppedFiles(const QStringList& paths) {
  const auto path = import::firstUsableDroppedFile(paths);
  if (!path) {
    setStatus(import::droppedFileRefusal(), true);
    return;
  }
  if (import::droppedFileKind(*path) == import::DroppedFileKind::Pdf)
    openPdf(*path);
  else
    readPicture(*path, QString());
}

void PicturePicker::pasteFromClipboard() {
  // Paste works only on the browse page and while no read is running.
  if (stack_->currentWidget() != browse_ || reading_) return;
  const QMimeData* data = QApplication::clipboard()->mimeData();
  if (!data) return;
  if (data->hasImage()) {
    // Image data that converts to a null image falls through to the URL check.
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (!image.isNull()) {
      import::PreparationInput input;
      input.image = image;
      input.name = QStringLiteral("图片");
      input.from = QStringLiteral("剪贴板");
      prepare(input);
      return;
    }
  }
  if (data->hasUrls()) {
    for (const QUrl& url : data->urls()) {
      const QString path = url.toLocalFile();
      // Only the first local file that counts as a picture is read. The rest are ignored.
      if (!path.isEmpty() && import::droppedFileKind(path) == import::DroppedFileKind::Picture) {
        readPicture(path, QString());
        return;
      }
    }
  }
  // Text on the clipboard goes into the search box as usual.
  if (data->hasText() && search_->hasFocus()) search_->paste();
}

void PicturePicker::dragEnterEvent(QDragEnterEvent* event) {
  // Drags are refused while a sub-step is shown or when they carry no URLs.
  if (stack_->currentWidget() == browse_ && event->mimeData()->hasUrls())
    event->acceptProposedAction();
}

void PicturePicker::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths.append(url.toLocalFile());
  // The drop is accepted even if none of the URLs is a local file. useDroppedFiles then shows the
  // refusal.
  event->acceptProposedAction();
  useDroppedFiles(paths);
}

// The pack is read and checked on a worker thread. The import button stays disabled and reading_
// stays set until the result arrives.
void PicturePicker::importPackFile() {
  if (!services_.dialogs || reading_) return;
  const auto path = services_.dialogs->openFile({packFilter()});
  if (!path) return;
  reading_ = true;
  importPack_->setEnabled(false);
  using Checked = host::Result<import::PackCheckOutcome>;
  auto* watcher = new QFutureWatcher<Checked>(this);
  connect(watcher, &QFutureWatcher<Checked>::finished, this, [this, watcher] {
    watcher->deleteLater();
    reading_ = false;
    importPack_->setEnabled(true);
    const Checked checked = watcher->result();
    if (!checked) {
      setStatus(checked.error(), true);
      emit settled();
      return;
    }
    // Only the entries that passed the check are merged. Rejected ones are counted in the status
    // line.
    const auto merged = library_->merge(checked.value().usable);
    refresh();
    refreshFooter();
    // The status reports how many entries were added, skipped by the merge and rejected by the
    // check.
    if (merged)
      setStatus(import::picturePackImportedStatus(
          {merged.value().added, merged.value().skipped, checked.value().rejected}));
    else
      setStatus(merged.error(), true);
    emit settled();
  });
  // Every entry of a pack is decoded to be checked: off the window thread.
  watcher->setFuture(QtConcurrent::run([files = services_.files, path = *path]() -> Checked {
    host::FileAccess disk;
    const auto bytes = (files ? *files : disk).readFile(path);
    if (!bytes) return host::fail(bytes.error());
    return import::readPicturePack(bytes.value());
  }));
}

void PicturePicker::exportPackFile() {
  // Export runs on the window thread and does nothing while the library is empty.
  if (!services_.dialogs || library_->count() == 0) return;
  const auto path = services_.dialogs->saveFile(
      import::defaultPicturePackFileName(QDate::currentDate()), packFilter());
  if (!path) return;
  const auto status = import::exportPicturePackFile(*library_, *path);
  // The returned text is shown either way, in red when export failed.
  setStatus(status ? status.value() : status.error(), !status);
}

// Runs the dialog modally and returns the picked picture only when it was accepted.
std::optional<document::PlacedPicture> PicturePicker::choose(
    Mode mode, std::shared_ptr<document::PictureLibrary> library, host::HostServices services,
    QWidget* parent) {
  PicturePicker picker(mode, std::move(library), std::move(services), parent);
  if (picker.exec() != QDialog::Accepted) return std::nullopt;
  return picker.picked();
}

}  // namespace kestrel::ui::pictures
