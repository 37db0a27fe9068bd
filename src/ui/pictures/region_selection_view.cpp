// Region selection on a PDF page for logo extraction.
#include "ui/pictures/region_selection_view.h"

#include "import/pdf_logos.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace kestrel::ui::pictures {
namespace {

// The page area's minimum size and size hint.
constexpr QSize kPageBox{560, 440};

}  // namespace

PageBoxWidget::PageBoxWidget(const QImage& page, QWidget* parent) : QWidget(parent), page_(page) {
  setObjectName(QStringLiteral("regionPage"));
  setCursor(Qt::CrossCursor);
  setMinimumSize(kPageBox);
}

QSize PageBoxWidget::sizeHint() const {
  return kPageBox;
}

// Drops the box and any drag in progress and emits boxChanged so the view rechecks its status and
// buttons.
void PageBoxWidget::clearBox() {
  box_.reset();
  anchor_.reset();
  update();
  emit boxChanged();
}

// The thumbnail fitted into the widget less 4 px each side and centred: a 1000×1400 thumbnail in a
// 560×440 widget fits 432 high, giving about 308.6×432 at x≈125.7, y=4. Without a thumbnail the
// whole widget is the page.
QRectF PageBoxWidget::pageRect() const {
  if (page_.isNull()) return QRectF(rect());
  const QSizeF shown =
      QSizeF(page_.size()).scaled(QSizeF(width() - 8, height() - 8), Qt::KeepAspectRatio);
  return {(width() - shown.width()) / 2, (height() - shown.height()) / 2, shown.width(),
          shown.height()};
}

// Maps a widget position to fractions of the page rectangle, clamped to 0..1 so a drag past the
// page stops at its edge; an empty page rectangle gives (0, 0).
QPointF PageBoxWidget::fractionAt(const QPointF& position) const {
  const QRectF page = pageRect();
  if (page.isEmpty()) return {};
  return {std::clamp((position.x() - page.x()) / page.width(), 0.0, 1.0),
          std::clamp((position.y() - page.y()) / page.height(), 0.0, 1.0)};
}

void PageBoxWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0xe5, 0xe7, 0xeb));
  const QRectF page = pageRect();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (!page_.isNull()) painter.drawImage(page, page_);
  if (!box_) return;
  // The box is kept in fractions and scaled back to pixels on each paint, so it follows the page
  // when the widget is resized.
  const QRectF shown(page.x() + box_->x() * page.width(), page.y() + box_->y() * page.height(),
                     box_->width() * page.width(), box_->height() * page.height());
  // Everything on the page outside the box is dimmed by filling the page path minus the box path.
  QPainterPath outside;
  outside.addRect(page);
  QPainterPath inside;
  inside.addRect(shown);
  painter.fillPath(outside.subtracted(inside), QColor(0, 0, 0, 70));
  painter.setPen(QPen(QColor(0x16, 0x77, 0xff), 2));
  painter.drawRect(shown);
}

// A press starts a zero-size box at the anchor without emitting boxChanged; only moves and the
// release report.
void PageBoxWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  anchor_ = fractionAt(event->position());
  box_ = QRectF(*anchor_, QSizeF(0, 0));
  update();
}

void PageBoxWidget::mouseMoveEvent(QMouseEvent* event) {
  // Moves count only while the left button is held after a press inside this widget.
  if (!anchor_ || !(event->buttons() & Qt::LeftButton)) return;
  // During the drag the box is only normalised; clamping and discarding small boxes happen on
  // release.
  box_ = QRectF(*anchor_, fractionAt(event->position())).normalized();
  update();
  emit boxChanged();
}

void PageBoxWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !anchor_) return;
  const QPointF anchor = *anchor_;
  anchor_.reset();
  // The final box comes from regionFromDrag and may be empty, so a click without a drag leaves no
  // box.
  box_ = import::regionFromDrag(anchor, fractionAt(event->position()));
  update();
  emit boxChanged();
}

// Same path as a mouse release, so a box set in code gets the same clamping and discarding.
void PageBoxWidget::setBox(const QRectF& fractions) {
  box_ = import::regionFromDrag(fractions.topLeft(), fractions.bottomRight());
  update();
  emit boxChanged();
}

RegionSelectionView::RegionSelectionView(std::shared_ptr<import::PdfDocument> doc, int pageNo,
                                         QSizeF pageMm, const QImage& thumbnail, QWidget* parent)
    : QWidget(parent), doc_(std::move(doc)), pageNo_(pageNo), pageMm_(pageMm) {
  setObjectName(QStringLiteral("regionSelection"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* top = new QHBoxLayout;
  auto* header = new QLabel(import::regionSelectionHeader(), this);
  header->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600;"));
  top->addWidget(header);
  top->addStretch(1);
  back_ = new QPushButton(QStringLiteral("返回"), this);
  back_->setObjectName(QStringLiteral("regionBack"));
  back_->setAutoDefault(false);
  top->addWidget(back_);
  layout->addLayout(top);
  auto* instruction = new QLabel(import::regionSelectionIntro(pageNo), this);
  instruction->setWordWrap(true);
  instruction->setStyleSheet(QStringLiteral("color: #4b5563;"));
  layout->addWidget(instruction);

  // The page widget works in fractions; boxMm turns them into millimetres with pageMm_.
  box_ = new PageBoxWidget(thumbnail, this);
  layout->addWidget(box_, 1);
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("regionStatus"));
  layout->addWidget(status_);
  hint_ = new QLabel(import::regionSelectionHint(), this);
  hint_->setWordWrap(true);
  hint_->setStyleSheet(QStringLiteral("color: #6b7280;"));
  layout->addWidget(hint_);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  clear_ = new QPushButton(QStringLiteral("重新框"), this);
  clear_->setObjectName(QStringLiteral("regionClear"));
  clear_->setAutoDefault(false);
  save_ = new QPushButton(QStringLiteral("存入选区"), this);
  save_->setObjectName(QStringLiteral("regionSave"));
  save_->setDefault(true);
  buttons->addWidget(clear_);
  buttons->addWidget(save_);
  layout->addLayout(buttons);

  // A single watcher for renders; the save handler refuses while it runs, so at most one render is
  // in flight.
  watcher_ = new QFutureWatcher<host::Result<QImage>>(this);
  connect(box_, &PageBoxWidget::boxChanged, this, &RegionSelectionView::update);
  connect(clear_, &QPushButton::clicked, box_, &PageBoxWidget::clearBox);
  connect(back_, &QPushButton::clicked, this, &RegionSelectionView::backRequested);
  // Usability and the running state are checked again at the click; the worker captures the shared
  // document, page number and region by value, which keeps the document alive while it renders.
  connect(save_, &QPushButton::clicked, this, [this] {
    const auto region = boxMm();
    if (!import::checkRegion(region).usable || watcher_->isRunning()) return;
    watcher_->setFuture(QtConcurrent::run([doc = doc_, pageNo = pageNo_, mm = *region] {
      return import::renderLogoRegion(*doc, pageNo, mm);
    }));
    // Called right after setFuture so save shows the rendering text and is disabled at once.
    update();
  });
  // update runs first, so the buttons leave the busy state before the result or error is handed
  // on.
  connect(watcher_, &QFutureWatcher<host::Result<QImage>>::finished, this, [this] {
    update();
    const auto image = watcher_->result();
    if (!image) {
      emit failed(image.error());
      return;
    }
    emit regionRendered(image.value());
  });
  update();
}

RegionSelectionView::~RegionSelectionView() {
  // Waits for a running render so the worker does not outlive the view.
  watcher_->waitForFinished();
}

void RegionSelectionView::setBox(const QRectF& fractions) {
  box_->setBox(fractions);
}

// No box gives nullopt; otherwise the fractions are converted to millimetres of the page.
std::optional<QRectF> RegionSelectionView::boxMm() const {
  if (!box_->box()) return std::nullopt;
  return import::regionMm(*box_->box(), pageMm_);
}

QString RegionSelectionView::statusText() const {
  return status_->text();
}

// This private update() hides QWidget::update, so every update() call inside this class refreshes
// the status and buttons rather than scheduling a repaint.
void RegionSelectionView::update() {
  const auto region = boxMm();
  const import::RegionCheck check = import::checkRegion(region);
  status_->setText(check.text);
  // Red only when a box exists but fails the check; with no box the status keeps the normal
  // colour.
  status_->setStyleSheet(region && !check.usable ? QStringLiteral("color: #cf1322;")
                                                 : QStringLiteral("color: #374151;"));
  hint_->setVisible(check.usable);
  const bool busy = watcher_->isRunning();
  save_->setText(busy ? QStringLiteral("渲染中…") : QStringLiteral("存入选区"));
  save_->setEnabled(check.usable && !busy);
  // Clear is offered whenever a box exists, usable or not, unless a render runs.
  clear_->setEnabled(region.has_value() && !busy);
}

}  // namespace kestrel::ui::pictures
