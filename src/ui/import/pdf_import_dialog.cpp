/*
 * Drives the PDF import dialog through three background steps: opening the file, analysing the
 * chosen page, and rendering that page for the scanned-page hand-off. Each step runs with
 * QtConcurrent and reports back through its own QFutureWatcher on the window thread. The analysis
 * and render steps capture the current generation_; stopWork bumps it and raises the shared cancel
 * flag, so a late finished handler sees a stale generation and returns without touching state. A
 * finished analysis stores page_ and calls reconvert, which converts it with the side panel's
 * options into result_ and refreshes the panel and footer; the footer's buttons then commit
 * result_ and close the dialog.
 */
#include "ui/import/pdf_import_dialog.h"

#include "import/import_commit.h"
#include "ui/import/import_side_panel.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaMethod>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace kestrel::ui {

namespace {

// Minimum size of the preview label; analysed() scales the page preview to the label's actual size
// less 8 px on each axis, keeping the aspect ratio.
constexpr QSize kPreviewBox{540, 560};

QString hintText() {
  return QStringLiteral(
      "字体按名称就近替换，位置按 PDF 坐标还原。导入后请核对一遍，再用「数据」页导出 Excel 表头。");
}

}  // namespace

// Builds the widgets with the content disabled, then reads and parses the file on a worker thread,
// and opened() picks up the outcome. The lambda captures only a copy of the file service and the
// path, not the dialog. When the host gives no file service, a default host::FileAccess reads the
// file.
PdfImportDialog::PdfImportDialog(document::DocumentStore& store, host::HostServices services,
                                 const QString& filePath,
                                 std::function<void(const QString&)> status, QWidget* parent)
    : QDialog(parent),
      store_(store),
      services_(std::move(services)),
      filePath_(filePath),
      fileName_(QFileInfo(filePath).fileName()),
      status_(std::move(status)) {
  setObjectName(QStringLiteral("pdfImportDialog"));
  setWindowTitle(QStringLiteral("导入 PDF · ") + fileName_);
  build();
  resize(kWidth, 720);

  // The watchers are children of the dialog and go away with it.
  openWatcher_ = new QFutureWatcher<Opened>(this);
  analyseWatcher_ = new QFutureWatcher<Analysed>(this);
  renderWatcher_ = new QFutureWatcher<Rendered>(this);
  connect(openWatcher_, &QFutureWatcher<Opened>::finished, this, &PdfImportDialog::opened);

  showBusy(QStringLiteral("正在读取 PDF…"));
  auto files = services_.files;
  // On failure the outcome carries a null doc and an error text; on success a doc and an empty
  // error. opened() checks only whether doc is null.
  openWatcher_->setFuture(QtConcurrent::run([files, filePath]() -> Opened {
    const auto bytes = files ? files->readFile(filePath) : host::FileAccess().readFile(filePath);
    if (!bytes) return {nullptr, QStringLiteral("读不了这个 PDF：") + bytes.error()};
    auto doc = import::PdfDocument::open(bytes.value());
    if (!doc) return {nullptr, doc.error()};
    return {doc.value(), {}};
  }));
}

// Raises the cancel flag of a running step and bumps the generation, so any result still to arrive
// is dropped.
PdfImportDialog::~PdfImportDialog() {
  stopWork();
}

void PdfImportDialog::build() {
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("pdfImportMessage"));
  message_->setWordWrap(true);
  progress_ = new QProgressBar(this);
  progress_->setRange(0, 0);  // busy: the library reports no steps
  progress_->setMaximumWidth(160);
  progress_->setTextVisible(false);
  stop_ = new QPushButton(QStringLiteral("停止"), this);
  stop_->setObjectName(QStringLiteral("pdfImportStop"));
  top->addWidget(message_, 1);
  top->addWidget(progress_);
  top->addWidget(stop_);
  layout->addLayout(top);
  // Stop abandons the running step; whatever choosePage already cleared stays cleared until
  // another page is chosen.
  connect(stop_, &QPushButton::clicked, this, [this] {
    stopWork();
    showMessage(QStringLiteral("已停止。"), false);
  });

  content_ = new QWidget(this);
  auto* body = new QHBoxLayout(content_);
  body->setContentsMargins(0, 0, 0, 0);
  auto* left = new QVBoxLayout;
  preview_ = new QLabel(content_);
  preview_->setObjectName(QStringLiteral("pdfImportPreview"));
  preview_->setAlignment(Qt::AlignCenter);
  preview_->setMinimumSize(kPreviewBox);
  preview_->setStyleSheet(QStringLiteral("background: #e5e7eb; border: 1px solid #d1d5db;"));
  left->addWidget(preview_, 1);
  pageRow_ = new QWidget(content_);
  auto* pageLayout = new QHBoxLayout(pageRow_);
  pageLayout->setContentsMargins(0, 0, 0, 0);
  pageLayout->addWidget(new QLabel(QStringLiteral("第"), pageRow_));
  pageChoice_ = new QComboBox(pageRow_);
  pageChoice_->setObjectName(QStringLiteral("pdfImportPage"));
  pageLayout->addWidget(pageChoice_);
  pageCount_ = new QLabel(pageRow_);
  pageLayout->addWidget(pageCount_);
  pageLayout->addStretch(1);
  left->addWidget(pageRow_);
  body->addLayout(left, 3);

  // Side panel in PDF mode. The scanned-page note and button sit in its extra area and stay hidden
  // until analysed() finds a page made only of images.
  panel_ = new ImportSidePanel(true, hintText(), content_);
  scannedNote_ =
      new QLabel(QStringLiteral("这一页没有可编辑的文字和图形，看起来是扫描件或图片。"), panel_);
  scannedNote_->setObjectName(QStringLiteral("pdfImportScannedNote"));
  scannedNote_->setWordWrap(true);
  scannedButton_ = new QPushButton(QStringLiteral("按图片识别这一页"), panel_);
  scannedButton_->setObjectName(QStringLiteral("pdfImportScanned"));
  panel_->extraArea()->addWidget(scannedNote_);
  panel_->extraArea()->addWidget(scannedButton_);
  auto* scroll = new QScrollArea(content_);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(panel_);
  scroll->setMinimumWidth(340);
  body->addWidget(scroll, 2);
  layout->addWidget(content_, 1);

  footer_ = new ImportFooter(this);
  layout->addWidget(footer_);

  connect(panel_, &ImportSidePanel::optionsChanged, this, &PdfImportDialog::reconvert);
  // The combo's index is 0-based and page numbers are 1-based, so index 0 is page 1.
  connect(pageChoice_, &QComboBox::currentIndexChanged, this,
          [this](int index) { choosePage(index + 1); });
  connect(scannedButton_, &QPushButton::clicked, this, &PdfImportDialog::handOffScannedPage);
  connect(footer_, &ImportFooter::cancelRequested, this, &QDialog::reject);
  // Both commit handlers do nothing without a result. Appending always closes the dialog; a new
  // template closes it only when commitImportAsNewTemplate reports that the document took the
  // result.
  connect(footer_, &ImportFooter::appendRequested, this, [this] {
    if (!result_) return;
    commitImportByAppending(store_, *result_, status_);
    accept();
  });
  connect(footer_, &ImportFooter::newTemplateRequested, this, [this] {
    if (!result_) return;
    if (commitImportAsNewTemplate(this, store_, *result_,
                                  import::importTemplateName(fileName_, QStringLiteral(".pdf")),
                                  QStringLiteral(" PDF "), status_))
      accept();
  });
  // Content stays disabled until the file opens. The page row is shown only for files with more
  // than one page.
  content_->setEnabled(false);
  scannedNote_->hide();
  scannedButton_->hide();
  pageRow_->hide();
}

// Returns the text only while the label is visible; showMessage hides the label for an empty text.
QString PdfImportDialog::messageText() const {
  return message_->isVisible() ? message_->text() : QString();
}

// The progress bar is visible only between showBusy and the next showMessage, so its visibility
// means a step is in flight.
bool PdfImportDialog::busy() const {
  return progress_->isVisible();
}

void PdfImportDialog::showBusy(const QString& text) {
  message_->setText(text);
  message_->setStyleSheet({});
  message_->show();
  progress_->show();
  stop_->show();
}

void PdfImportDialog::showMessage(const QString& text, bool error) {
  message_->setText(text);
  message_->setStyleSheet(error ? QStringLiteral("color: #b91c1c;") : QString());
  message_->setVisible(!text.isEmpty());
  progress_->hide();
  stop_->hide();
}

// Bumping generation_ makes every pending finished handler return early. The shared flag tells the
// worker to give up. Dropping the reference means the next step gets a fresh flag and cannot reach
// the old worker.
void PdfImportDialog::stopWork() {
  ++generation_;
  if (cancel_) cancel_->store(true);
  cancel_.reset();
}

void PdfImportDialog::opened() {
  const Opened outcome = openWatcher_->result();
  // On failure the content area is hidden, leaving only the error message.
  if (!outcome.doc) {
    showMessage(outcome.error, true);
    content_->hide();
    emit settled();
    return;
  }
  doc_ = outcome.doc;
  content_->setEnabled(true);
  const int count = doc_->pageCount();
  {
    // Signals are blocked while the list fills; otherwise adding the first item would fire
    // currentIndexChanged and start analysing page 1 before choosePage(1) below does it again.
    const QSignalBlocker block(pageChoice_);
    for (int i = 1; i <= count; ++i) pageChoice_->addItem(QString::number(i));
  }
  pageCount_->setText(QStringLiteral("页，共 %1 页").arg(count));
  pageRow_->setVisible(count > 1);
  choosePage(1);
}

// Clears the previous page, result, panel, footer, scanned controls and preview before starting,
// so nothing stale can be committed while the new page is being analysed.
void PdfImportDialog::choosePage(int pageNo) {
  if (!doc_) return;
  stopWork();  // the previous page's analysis is no longer wanted
  pageNo_ = pageNo;
  page_.reset();
  result_.reset();
  panel_->showResult(nullptr, nullptr);
  footer_->showResult(nullptr, store_.current());
  scannedNote_->hide();
  scannedButton_->hide();
  preview_->clear();
  showBusy(QStringLiteral("正在解析第 %1 页…").arg(pageNo));
  cancel_ = std::make_shared<std::atomic<bool>>(false);
  const quint64 generation = generation_;
  auto doc = doc_;
  auto cancel = cancel_;
  // Removes the previous request's finished connection, so only this request's handler, with its
  // own generation and page number, is attached.
  analyseWatcher_->disconnect(this);
  connect(analyseWatcher_, &QFutureWatcher<Analysed>::finished, this,
          [this, generation, pageNo] { analysed(generation, pageNo); });
  analyseWatcher_->setFuture(QtConcurrent::run([doc, pageNo, cancel]() -> Analysed {
    auto page = doc->analyzePage(pageNo, cancel.get());
    if (!page) return {std::nullopt, page.error()};
    return {page.value(), {}};
  }));
}

void PdfImportDialog::analysed(quint64 generation, int pageNo) {
  if (generation != generation_ || pageNo != pageNo_) return;  // moved on meanwhile
  const Analysed outcome = analyseWatcher_->result();
  // The step is over, so the flag is released and a later stopWork has nothing to raise.
  cancel_.reset();
  if (!outcome.page) {
    showMessage(outcome.error, true);
    emit settled();
    return;
  }
  showMessage({}, false);
  page_ = outcome.page;
  // The crop suggestion applies only to the first analysed page; after that, the choice then on
  // the panel holds across page changes.
  if (!cropChosen_) {
    panel_->setCropToContent(import::suggestCropToContent(*page_));
    cropChosen_ = true;
  }
  QPixmap pixmap;
  // A preview that fails to decode leaves the label empty.
  if (pixmap.loadFromData(page_->preview))
    preview_->setPixmap(pixmap.scaled(preview_->size() - QSize(8, 8), Qt::KeepAspectRatio,
                                      Qt::SmoothTransformation));
  const bool scanned = looksScanned();
  scannedNote_->setVisible(scanned);
  scannedButton_->setVisible(scanned);
  reconvert();
  emit settled();
}

// A page counts as scanned when it has no texts, segments, rectangles or barcodes but at least one
// image. A blank page with no images does not count.
bool PdfImportDialog::looksScanned() const {
  return page_ && page_->texts.isEmpty() && page_->segs.isEmpty() && page_->rects.isEmpty() &&
         page_->barcodes.isEmpty() && !page_->images.isEmpty();
}

// Runs each time the panel's options change, and does nothing before a page has been analysed.
void PdfImportDialog::reconvert() {
  if (!page_) return;
  result_ = import::convertImportPage(*page_, panel_->options());
  panel_->showResult(&*page_, &*result_);
  footer_->showResult(&*result_, store_.current());
}

void PdfImportDialog::handOffScannedPage() {
  if (!doc_ || !page_) return;
  // The hand-off needs a receiver: with nothing connected to scannedPageReady, the button only
  // shows an error and the dialog stays open.
  if (!isSignalConnected(QMetaMethod::fromSignal(&PdfImportDialog::scannedPageReady))) {
    showMessage(QStringLiteral("这个版本还没有照片导入，暂时不能按图片识别这一页。"), true);
    return;
  }
  stopWork();
  showBusy(QStringLiteral("正在渲染页面…"));
  cancel_ = std::make_shared<std::atomic<bool>>(false);
  const quint64 generation = generation_;
  auto doc = doc_;
  const int pageNo = pageNo_;
  const double widthMm = page_->widthMm;
  renderWatcher_->disconnect(this);
  connect(renderWatcher_, &QFutureWatcher<Rendered>::finished, this,
          [this, generation] { rendered(generation); });
  // pxPerMm is the rendered width in pixels over the page width in mm; for example, a 1200 px
  // image of a 100 mm wide page gives 12. On failure the image is null and pxPerMm is 0.
  renderWatcher_->setFuture(QtConcurrent::run([doc, pageNo, widthMm]() -> Rendered {
    auto image = doc->renderPageCanvas(pageNo, 12);
    if (!image) return {{}, 0, image.error()};
    return {image.value(), image.value().width() / widthMm, {}};
  }));
}

void PdfImportDialog::rendered(quint64 generation) {
  // Only the generation is checked here; a stop or a page change in between has already bumped it.
  if (generation != generation_) return;
  const Rendered outcome = renderWatcher_->result();
  cancel_.reset();
  if (outcome.image.isNull()) {
    showMessage(QStringLiteral("渲染失败：") + outcome.error, true);
    emit settled();
    return;
  }
  showMessage({}, false);
  // For page 3 of a.pdf the source name is "a.pdf 第3页".
  const QString source =
      fileName_ + QStringLiteral(" 第") + QString::number(pageNo_) + QStringLiteral("页");
  // Emitted before accept(), so receivers run while the dialog is still open.
  emit scannedPageReady(outcome.image, source, outcome.pxPerMm);
  emit settled();
  accept();
}

}  // namespace kestrel::ui
