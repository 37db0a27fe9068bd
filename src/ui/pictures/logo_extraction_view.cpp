// Logo extraction from a PDF inside the picture picker.
#include "ui/pictures/logo_extraction_view.h"

#include "ui/pictures/region_selection_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace kestrel::ui::pictures {
namespace {

// Thumbnails are scaled to this height in pixels; their width follows the page's aspect ratio.
constexpr int kThumbnailHeight = 150;
// Embedded pictures are fitted inside a square of this many pixels, keeping their aspect ratio.
constexpr int kTileIcon = 72;

}  // namespace

// Builds the list page and starts opening the PDF at once on a worker thread. Pages then load one
// after another from opened(). The stack also holds a RegionSelectionView while a region is being
// framed.
LogoExtractionView::LogoExtractionView(const QString& fileName, const QByteArray& bytes,
                                       QWidget* parent)
    : QWidget(parent), fileName_(fileName) {
  setObjectName(QStringLiteral("logoExtraction"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  stack_ = new QStackedWidget(this);
  outer->addWidget(stack_);

  listPage_ = new QWidget(stack_);
  auto* layout = new QVBoxLayout(listPage_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  auto* top = new QHBoxLayout;
  auto* header = new QLabel(import::logoPdfHeader(), listPage_);
  header->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600;"));
  top->addWidget(header);
  top->addStretch(1);
  back_ = new QPushButton(QStringLiteral("返回"), listPage_);
  back_->setObjectName(QStringLiteral("logoBack"));
  back_->setAutoDefault(false);
  top->addWidget(back_);
  layout->addLayout(top);
  fileLine_ = new QLabel(fileName_, listPage_);
  fileLine_->setObjectName(QStringLiteral("logoFile"));
  fileLine_->setStyleSheet(QStringLiteral("color: #4b5563;"));
  layout->addWidget(fileLine_);
  status_ = new QLabel(listPage_);
  status_->setObjectName(QStringLiteral("logoStatus"));
  status_->setWordWrap(true);
  layout->addWidget(status_);
  explanation_ = new QLabel(listPage_);
  explanation_->setObjectName(QStringLiteral("logoExplanation"));
  explanation_->setWordWrap(true);
  explanation_->setStyleSheet(QStringLiteral(
      "background: #f0f7ff; border: 1px solid #bae0ff; border-radius: 6px; padding: 6px 8px;"
      " color: #0b3d91;"));
  // Hidden until updateExplanation decides there is something to explain.
  explanation_->hide();
  layout->addWidget(explanation_);

  auto* scroll = new QScrollArea(listPage_);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* list = new QWidget(scroll);
  list->setObjectName(QStringLiteral("logoPages"));
  list->setStyleSheet(QStringLiteral("#logoPages { background: #ffffff; }"));
  rows_ = new QVBoxLayout(list);
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(10);
  // This trailing stretch keeps the rows at the top. addPageRow inserts each new row just before
  // it.
  rows_->addStretch(1);
  scroll->setWidget(list);
  layout->addWidget(scroll, 1);
  stack_->addWidget(listPage_);

  connect(back_, &QPushButton::clicked, this, &LogoExtractionView::backRequested);

  // Each kind of background work has its own watcher, all children of this view. Only one open,
  // one page load and one render run at a time.
  openWatcher_ = new QFutureWatcher<Opened>(this);
  pageWatcher_ = new QFutureWatcher<LoadedPage>(this);
  renderWatcher_ = new QFutureWatcher<host::Result<QImage>>(this);
  connect(openWatcher_, &QFutureWatcher<Opened>::finished, this, &LogoExtractionView::opened);
  connect(pageWatcher_, &QFutureWatcher<LoadedPage>::finished, this,
          &LogoExtractionView::pageLoaded);
  // A whole-page render has ended. The loading text is cleared first. Then either the error is
  // shown, or the image goes on with the source recorded by saveWholePage before it started.
  connect(renderWatcher_, &QFutureWatcher<host::Result<QImage>>::finished, this, [this] {
    const auto image = renderWatcher_->result();
    showStatus(QString(), false);
    if (!image) {
      showStatus(image.error(), true);
    } else {
      import::PreparationInput input;
      input.image = image.value();
      input.name = QStringLiteral("图片");
      input.from = renderFrom_;
      emit pictureChosen(input);
    }
    emit settled();
  });

  showStatus(import::logoLoadingText(), false);
  // The lambda holds its own copy of `bytes`, so the caller's array may go once the constructor
  // returns. A failed open is reported as a null document carrying the error text.
  openWatcher_->setFuture(QtConcurrent::run([bytes]() -> Opened {
    auto doc = import::openLogoPdf(bytes);
    if (!doc) return {nullptr, 0, doc.error()};
    return {doc.value(), doc.value()->pageCount(), {}};
  }));
}

// Blocks until any running open, page load or render has ended before the watchers go with this
// widget.
LogoExtractionView::~LogoExtractionView() {
  openWatcher_->waitForFinished();
  pageWatcher_->waitForFinished();
  renderWatcher_->waitForFinished();
}

// True while any of the three background tasks is still running.
bool LogoExtractionView::loading() const {
  return openWatcher_->isRunning() || pageWatcher_->isRunning() || renderWatcher_->isRunning();
}

QString LogoExtractionView::statusText() const {
  // The text is also returned when it is non-empty. This matters before the view is shown, when
  // isVisible is false even though a message is set.
  return status_->isVisible() || !status_->text().isEmpty() ? status_->text() : QString();
}

QString LogoExtractionView::explanationText() const {
  return explanation_->isHidden() ? QString() : explanation_->text();
}

QString LogoExtractionView::fileLineText() const {
  return fileLine_->text();
}

// Empty text hides the label. Errors are red, and progress messages are grey.
void LogoExtractionView::showStatus(const QString& text, bool error) {
  status_->setText(text);
  status_->setStyleSheet(error ? QStringLiteral("color: #cf1322;")
                               : QStringLiteral("color: #6b7280;"));
  status_->setVisible(!text.isEmpty());
}

// If the open failed, the error is shown and settled is emitted, and no page is ever loaded.
// Otherwise the document is kept for later renders, the page-limit note is added to the file line
// and loading starts at page 1.
void LogoExtractionView::opened() {
  const Opened result = openWatcher_->result();
  if (!result.doc) {
    showStatus(result.error, true);
    emit settled();
    return;
  }
  doc_ = result.doc;
  pageCount_ = result.pageCount;
  fileLine_->setText(fileName_ + import::logoPageLimitText(pageCount_));
  loadNext();
}

void LogoExtractionView::loadNext() {
  // Pages are numbered from 1 and loaded up to logoPageLimit(pageCount_). If that limit is 3,
  // pages 1, 2 and 3 load, and once nextPage_ reaches 4 the run ends. This also clears the loading
  // text and emits settled.
  if (nextPage_ > import::logoPageLimit(pageCount_)) {
    showStatus(QString(), false);
    updateExplanation();
    emit settled();
    return;
  }
  showStatus(import::logoLoadingText(), false);
  // The post-increment takes the current number and moves nextPage_ on before the worker starts. A
  // later call therefore never asks for the same page twice.
  const int pageNo = nextPage_++;
  // Only one page is read at a time, since the next load starts from pageLoaded. Rows therefore
  // appear in page order. The worker holds its own reference to the document.
  pageWatcher_->setFuture(QtConcurrent::run([doc = doc_, pageNo]() -> LoadedPage {
    LoadedPage page;
    auto loaded = import::loadLogoPage(*doc, pageNo);
    if (loaded) {
      // A successful load copies every LogoPdfPage field into the base part of the result and
      // leaves `error` empty.
      static_cast<import::LogoPdfPage&>(page) = loaded.value();
    } else {
      // A failed page keeps only its number and the reason. addPageRow shows it as a row with the
      // error text.
      page.pageNo = pageNo;
      page.error = loaded.error();
    }
    return page;
  }));
}

// Each page is recorded, shown and announced with settled before the next one is requested.
void LogoExtractionView::pageLoaded() {
  const LoadedPage page = pageWatcher_->result();
  pages_.append(page);
  addPageRow(page);
  updateExplanation();
  emit settled();
  loadNext();
}

void LogoExtractionView::updateExplanation() {
  bool anyPicture = false;
  for (const LoadedPage& page : pages_) anyPicture = anyPicture || !page.pictures.isEmpty();
  // All pages are in when no load is running and nextPage_ is past the page limit.
  const bool done = !pageWatcher_->isRunning() && nextPage_ > import::logoPageLimit(pageCount_);
  // "No pictures" is only known once every page is in.
  explanation_->setVisible(anyPicture || (done && !pages_.isEmpty()));
  // The text depends only on whether any loaded page had embedded pictures.
  explanation_->setText(import::logoIntroText(anyPicture));
}

// A linear search by page number. It returns null for a page that has not arrived yet.
const LogoExtractionView::LoadedPage* LogoExtractionView::page(int pageNo) const {
  for (const LoadedPage& page : pages_)
    if (page.pageNo == pageNo) return &page;
  return nullptr;
}

void LogoExtractionView::addPageRow(const LoadedPage& page) {
  // The row is created without a parent. insertWidget below places it into the scrolled list.
  auto* row = new QFrame;
  // Each row gets its own object name, so the ID selector in its style sheet styles only this
  // frame and not the labels and buttons inside it.
  row->setObjectName(QStringLiteral("logoPage%1").arg(page.pageNo));
  row->setStyleSheet(
      QStringLiteral(
          "#logoPage%1 { border: 1px solid #e5e7eb; border-radius: 6px; background: #ffffff; }")
          .arg(page.pageNo));
  auto* layout = new QVBoxLayout(row);
  layout->setContentsMargins(10, 8, 10, 8);
  auto* title = new QHBoxLayout;
  // Without a usable size, the title shows only the page number and "整页存入" is disabled. Region
  // selection needs both a size and a thumbnail.
  const bool sized = page.sizeMm.isValid() && !page.sizeMm.isEmpty();
  auto* label = new QLabel(sized ? import::logoPageTitle(page.pageNo, page.sizeMm)
                                 : QStringLiteral("第 %1 页").arg(page.pageNo),
                           row);
  label->setStyleSheet(QStringLiteral("font-weight: 600; border: none;"));
  title->addWidget(label);
  title->addStretch(1);
  auto* region = new QPushButton(QStringLiteral("框选区域…"), row);
  region->setObjectName(QStringLiteral("logoRegion"));
  region->setToolTip(QStringLiteral("在页面上框住标志，按 600 dpi 单独渲染这一块"));
  region->setAutoDefault(false);
  region->setEnabled(sized && !page.thumbnail.isNull());
  auto* whole = new QPushButton(QStringLiteral("整页存入"), row);
  whole->setObjectName(QStringLiteral("logoWholePage"));
  if (sized) whole->setToolTip(import::logoWholePageToolTip(page.sizeMm));
  whole->setAutoDefault(false);
  whole->setEnabled(sized);
  title->addWidget(region);
  title->addWidget(whole);
  layout->addLayout(title);
  const int pageNo = page.pageNo;
  connect(region, &QPushButton::clicked, this, [this, pageNo] { selectRegion(pageNo); });
  connect(whole, &QPushButton::clicked, this, [this, pageNo] { saveWholePage(pageNo); });

  // Only failed pages get this line.
  if (!page.error.isEmpty()) {
    auto* error = new QLabel(page.error, row);
    error->setWordWrap(true);
    error->setStyleSheet(QStringLiteral("color: #cf1322; border: none;"));
    layout->addWidget(error);
  }

  auto* body = new QHBoxLayout;
  body->setSpacing(8);
  if (!page.thumbnail.isNull()) {
    auto* thumb = new QToolButton(row);
    thumb->setObjectName(QStringLiteral("logoThumbnail"));
    // The icon size is set to the scaled image so the button does not shrink it to its default
    // icon size.
    const QImage scaled = page.thumbnail.scaledToHeight(kThumbnailHeight, Qt::SmoothTransformation);
    thumb->setIcon(QPixmap::fromImage(scaled));
    thumb->setIconSize(scaled.size());
    thumb->setToolTip(QStringLiteral("点「框选区域…」放大后框选"));
    thumb->setCursor(Qt::PointingHandCursor);
    thumb->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid #d1d5db; }"));
    // Clicking the thumbnail does the same as the region button.
    connect(thumb, &QToolButton::clicked, this, [this, pageNo] { selectRegion(pageNo); });
    body->addWidget(thumb, 0, Qt::AlignTop);
  }
  // The "no pictures" text is shown only for pages that were read without error.
  if (page.pictures.isEmpty() && page.error.isEmpty()) {
    auto* none = new QLabel(import::logoNoPicturesText(), row);
    none->setStyleSheet(QStringLiteral("color: #9ca3af; border: none;"));
    body->addWidget(none, 0, Qt::AlignTop);
  }
  for (int i = 0; i < page.pictures.size(); ++i) {
    const auto& picture = page.pictures[i];
    auto* tile = new QToolButton(row);
    tile->setObjectName(QStringLiteral("logoPicture"));
    tile->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    QImage image;
    // The PNG is decoded only for the icon. If it fails to decode, the tile has no icon but still
    // works, because choosePicture sends on the raw bytes.
    image.loadFromData(picture.png, "PNG");
    if (!image.isNull())
      tile->setIcon(QPixmap::fromImage(
          image.scaled(kTileIcon, kTileIcon, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    tile->setIconSize({kTileIcon, kTileIcon});
    tile->setText(import::logoPictureSizeText(picture) + u'\n' +
                  import::logoPictureDetailText(picture));
    tile->setToolTip(import::logoPictureToolTip(picture));
    tile->setCursor(Qt::PointingHandCursor);
    tile->setStyleSheet(
        QStringLiteral("QToolButton { border: 1px solid #d9dde3; border-radius: 6px; padding: 4px;"
                       " background: #ffffff; color: #374151; }"
                       "QToolButton:hover { border-color: #1677ff; background: #f0f7ff; }"));
    // The tile remembers only the page number and index. choosePicture looks the picture up again.
    connect(tile, &QToolButton::clicked, this, [this, pageNo, i] { choosePicture(pageNo, i); });
    body->addWidget(tile, 0, Qt::AlignTop);
  }
  body->addStretch(1);
  layout->addLayout(body);
  // count() - 1 is the position of the trailing stretch, so rows stay above it in arrival order.
  rows_->insertWidget(rows_->count() - 1, row);
}

// Ignores unknown pages and out-of-range indexes. The embedded PNG bytes go on undecoded, labelled
// with the file and page they came from.
void LogoExtractionView::choosePicture(int pageNo, int index) {
  const LoadedPage* loaded = page(pageNo);
  if (!loaded || index < 0 || index >= loaded->pictures.size()) return;
  import::PreparationInput input;
  input.bytes = loaded->pictures[index].png;
  input.name = QStringLiteral("图片");
  input.from = import::logoPictureSource(fileName_, pageNo);
  emit pictureChosen(input);
}

// Ignored while another render runs: there is a single render watcher, and renderFrom_ must still
// describe the render whose result is pending.
void LogoExtractionView::saveWholePage(int pageNo) {
  const LoadedPage* loaded = page(pageNo);
  if (!loaded || !loaded->sizeMm.isValid() || renderWatcher_->isRunning()) return;
  renderFrom_ = import::logoWholePageSource(fileName_, pageNo);
  showStatus(QStringLiteral("渲染中…"), false);
  renderWatcher_->setFuture(QtConcurrent::run(
      [doc = doc_, pageNo] { return import::renderLogoWholePage(*doc, pageNo); }));
}

// Any earlier region view is taken out of the stack and deleted later, because it may be the
// sender of the signal being handled. The source label is worked out now and carried by the
// connections below.
void LogoExtractionView::selectRegion(int pageNo) {
  const LoadedPage* loaded = page(pageNo);
  if (!loaded || !loaded->sizeMm.isValid() || loaded->thumbnail.isNull()) return;
  if (region_) {
    stack_->removeWidget(region_);
    region_->deleteLater();
  }
  region_ = new RegionSelectionView(doc_, pageNo, loaded->sizeMm, loaded->thumbnail, stack_);
  stack_->addWidget(region_);
  stack_->setCurrentWidget(region_);
  const QString from = import::logoRegionSource(fileName_, pageNo);
  connect(region_, &RegionSelectionView::backRequested, this,
          [this] { stack_->setCurrentWidget(listPage_); });
  // A rendered region returns to the list page and goes on like any other chosen picture.
  connect(region_, &RegionSelectionView::regionRendered, this, [this, from](const QImage& image) {
    stack_->setCurrentWidget(listPage_);
    import::PreparationInput input;
    input.image = image;
    input.name = QStringLiteral("图片");
    input.from = from;
    emit pictureChosen(input);
    emit settled();
  });
  // A failed render returns to the list page and shows the message there as an error.
  connect(region_, &RegionSelectionView::failed, this, [this](const QString& message) {
    stack_->setCurrentWidget(listPage_);
    showStatus(message, true);
    emit settled();
  });
}

}  // namespace kestrel::ui::pictures
