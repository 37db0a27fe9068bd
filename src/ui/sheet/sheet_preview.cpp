// Painting and hit-testing of the sheet preview.
#include "ui/sheet/sheet_preview.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace kestrel::ui {

namespace {

// The page sits one unit in from the top left and casts a shadow this far to the bottom right.
constexpr double kShadow = 2;

// Colours shared by every preview.
const QColor kShadowColour(0, 0, 0, 40);
const QColor kPageBorder(0x9c, 0xa3, 0xaf);
const QColor kCellBorder(0xc7, 0xcd, 0xd4);
const QColor kFilledFill(0xdb, 0xea, 0xfe);
const QColor kFilledBorder(0x3b, 0x82, 0xf6);
const QColor kStartBorder(0x1d, 0x4e, 0xd8);
const QColor kSkippedFill(0xf3, 0xf4, 0xf6);
const QColor kSkippedText(0x9c, 0xa3, 0xaf);

}  // namespace

SheetPreview::SheetPreview(QWidget* parent) : QWidget(parent) {
  // With a fixed vertical policy, the height is exactly the sizeHint, which is derived from the
  // page's aspect ratio and the box.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SheetPreview::setSheetGeometry(const document::SheetGeometry& geometry) {
  geometry_ = geometry;
  // Re-clamps the start cell to the new grid, so a cell beyond a shrunk page is not drawn.
  startCell_ = std::clamp(startCell_, 1, std::max(1, geometry_.perPage));
  updateGeometry();
  update();
}

void SheetPreview::setBox(QSize box) {
  box_ = box;
  updateGeometry();
  update();
}

void SheetPreview::setJob(int labels, int startCell) {
  labels_ = std::max(0, labels);
  // Clamped against the geometry already held, so a new grid has to be set before the job that
  // refers to it.
  startCell_ = std::clamp(startCell, 1, std::max(1, geometry_.perPage));
  update();
}

void SheetPreview::setInteractive(bool interactive) {
  interactive_ = interactive;
  // The hand cursor follows the pointer over the cells only.
  setMouseTracking(interactive);
  if (!interactive) unsetCursor();
}

void SheetPreview::setTexts(const QString& skipped, const QString& cellToolTip) {
  skippedText_ = skipped;
  cellToolTip_ = cellToolTip;
  update();
}

void SheetPreview::setCellPictures(const QHash<int, QImage>& pictures) {
  cellPictures_ = pictures;
  update();
}

void SheetPreview::setJobPicture(const QImage& picture) {
  jobPicture_ = picture;
  update();
}

// The largest factor at which the page fits the box. For example, 210 × 297 mm in 280 × 360 gives
// min(1.333, 1.212), so 1.212 px per mm. A zero, negative or NaN size gives 1.
double SheetPreview::scale() const {
  const double w = geometry_.sheet.sheetWidthMm;
  const double h = geometry_.sheet.sheetHeightMm;
  if (!(w > 0) || !(h > 0)) return 1;
  return std::min(box_.width() / w, box_.height() / h);
}

QSize SheetPreview::sizeHint() const {
  const double s = scale();
  // One pixel for the page's top-left inset plus the shadow's 2. A 210 mm width at 1.212 becomes
  // ceil(254.5) = 255, plus 3, giving 258.
  const int room = 1 + int(kShadow);
  return {int(std::ceil(geometry_.sheet.sheetWidthMm * s)) + room,
          int(std::ceil(geometry_.sheet.sheetHeightMm * s)) + room};
}

QRectF SheetPreview::pageRect() const {
  const double s = scale();
  const QSizeF page(geometry_.sheet.sheetWidthMm * s, geometry_.sheet.sheetHeightMm * s);
  // Centred across the width the layout gives; at the top when taller than the hint.
  return QRectF(QPointF(std::max(1.0, (width() - page.width() - kShadow) / 2), 1), page);
}

QRectF SheetPreview::cellRect(int cell) const {
  const double s = scale();
  // slot() gives the cell's offset in mm from the page's top-left corner; it is scaled and then
  // placed relative to the page rectangle.
  const document::SheetCell c = geometry_.slot(cell);
  return QRectF(pageRect().topLeft() + QPointF(c.x * s, c.y * s),
                QSizeF(geometry_.cellW * s, geometry_.cellH * s));
}

// The first cell containing the point wins. Points in gaps, margins or outside the page give -1.
int SheetPreview::cellAt(QPointF point) const {
  for (int i = 0; i < geometry_.perPage; ++i)
    if (cellRect(i).contains(point)) return i;
  return -1;
}

void SheetPreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF page = pageRect();
  // The shadow is painted first and the white page over it, so only the offset strip stays
  // visible.
  painter.fillRect(page.translated(kShadow, kShadow), kShadowColour);
  painter.setPen(kPageBorder);
  painter.setBrush(Qt::white);
  // The half-pixel inset keeps the 1 px antialiased border inside the page rectangle.
  painter.drawRect(page.adjusted(0.5, 0.5, -0.5, -0.5));

  const int perPage = geometry_.perPage;
  // For example, 24 per page with start cell 5 leaves 20 free; a job of 30 labels then fills 20
  // cells on this first page.
  const int freeOnFirst = perPage - (startCell_ - 1);
  const int filled = std::min(labels_, freeOnFirst);
  // A passive preview with no job and start cell 1 draws no start outline.
  const bool showStart = interactive_ || labels_ > 0 || startCell_ > 1;
  QFont small = font();
  small.setPixelSize(10);
  painter.setFont(small);
  for (int i = 0; i < perPage; ++i) {
    const QRectF r = cellRect(i).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool skipped = i < startCell_ - 1;
    // The label index is negative in skipped cells; isFilled excludes them through the skipped
    // check.
    const int label = i - (startCell_ - 1);  // 0-based label number in this cell
    const bool isFilled = !skipped && label < filled;
    painter.setBrush(skipped ? kSkippedFill : (isFilled ? kFilledFill : QColor(Qt::white)));
    QPen pen(isFilled ? kFilledBorder : kCellBorder);
    if (skipped) pen.setStyle(Qt::DashLine);
    painter.setPen(pen);
    painter.drawRect(r);

    const bool roomForText =
        r.width() >= kMinTextCell.width() && r.height() >= kMinTextCell.height();
    if (isFilled) {
      // A per-cell picture wins. The single job picture is used only for the first label, and only
      // when that cell has no picture of its own.
      QImage picture = cellPictures_.value(i);
      if (picture.isNull() && label == 0) picture = jobPicture_;
      if (!picture.isNull()) {
        painter.drawImage(r.adjusted(1, 1, -1, -1), picture);
      } else if (roomForText) {
        painter.setPen(kStartBorder);
        painter.drawText(r, Qt::AlignCenter, QString::number(label + 1));
      }
    } else if (skipped && roomForText) {
      painter.setPen(kSkippedText);
      painter.drawText(r, Qt::AlignCenter, skippedText_);
    }
  }
  // Last, so a label's picture does not hide where the job starts.
  if (showStart && perPage > 0) {
    painter.setPen(QPen(kStartBorder, 2));
    painter.setBrush(Qt::NoBrush);
    // startCell_ is always at least 1, so the index is never negative; perPage > 0 guarantees the
    // cell exists.
    painter.drawRect(cellRect(startCell_ - 1).adjusted(1, 1, -1, -1));
  }
}

void SheetPreview::mouseReleaseEvent(QMouseEvent* event) {
  // Other buttons, and every click while not interactive, go to the base class.
  if (!interactive_ || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  const int cell = cellAt(event->position());
  // The 0-based cell index becomes the 1-based start cell.
  if (cell >= 0) emit startCellChosen(cell + 1);
}

void SheetPreview::mouseMoveEvent(QMouseEvent* event) {
  if (interactive_)
    setCursor(cellAt(event->position()) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
  QWidget::mouseMoveEvent(event);
}

bool SheetPreview::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    // The tool tip shows only over a cell, only when interactive, and only when text is set.
    // Otherwise any open tip is hidden. The event counts as handled either way.
    if (interactive_ && cellAt(help->pos()) >= 0 && !cellToolTip_.isEmpty()) {
      QToolTip::showText(help->globalPos(), cellToolTip_, this);
    } else {
      QToolTip::hideText();
      event->ignore();
    }
    return true;
  }
  return QWidget::event(event);
}

}  // namespace kestrel::ui
