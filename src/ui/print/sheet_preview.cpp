// Painting and hit-testing of the sheet preview.
#include "ui/print/sheet_preview.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace kestrel::ui {
namespace {

constexpr double kMargin = 6;  // room for the page shadow
// Numbers and "skip" marks need this much room on screen to stay legible.
constexpr QSizeF kMinTextCell{18, 14};

}  // namespace

// Mouse tracking delivers move events with no button pressed, which event() needs to switch the
// cursor over cells. The fixed policy keeps the widget at sizeHint.
PrintSheetPreview::PrintSheetPreview(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PrintSheetPreview::setSheet(const document::SheetGeometry& geometry) {
  geometry_ = geometry;
  // sizeHint depends on the sheet size, so the layout has to be told about the change.
  updateGeometry();
  update();
}

void PrintSheetPreview::setJob(int labels, int startSlot) {
  labels_ = std::max(0, labels);
  // The clamp uses the current geometry's perPage, so setSheet must come before setJob for a new
  // layout. A perPage of 0 still allows slot 1.
  startSlot_ = std::clamp(startSlot, 1, std::max(1, geometry_.perPage));
  update();
}

void PrintSheetPreview::setImages(const QHash<int, QImage>& images) {
  images_ = images;
  update();
}

void PrintSheetPreview::setTexts(const QString& skipped, const QString& cellTip) {
  skippedText_ = skipped;
  cellTip_ = cellTip;
  update();
}

// Gives pixels per millimetre so the whole sheet fits in kBox. Sides under 1 mm count as 1, which
// prevents division by zero. For example, A4 at 210×297 gives min(280/210, 360/297), which is
// about 1.212.
double PrintSheetPreview::scale() const {
  const double w = std::max(1.0, geometry_.sheet.sheetWidthMm);
  const double h = std::max(1.0, geometry_.sheet.sheetHeightMm);
  return std::min(kBox.width() / w, kBox.height() / h);
}

QSize PrintSheetPreview::sizeHint() const {
  const double s = scale();
  // Adds kMargin on each side around the scaled page, leaving room for the shadow.
  return QSize(int(std::ceil(geometry_.sheet.sheetWidthMm * s + 2 * kMargin)),
               int(std::ceil(geometry_.sheet.sheetHeightMm * s + 2 * kMargin)));
}

QPointF PrintSheetPreview::pageOrigin() const {
  const double s = scale();
  // Centres the page in the actual widget size, which may differ from sizeHint.
  return {(width() - geometry_.sheet.sheetWidthMm * s) / 2,
          (height() - geometry_.sheet.sheetHeightMm * s) / 2};
}

QRectF PrintSheetPreview::cellRect(int index) const {
  const double s = scale();
  const document::SheetCell cell = geometry_.slot(index);
  return QRectF(pageOrigin() + QPointF(cell.x * s, cell.y * s),
                QSizeF(geometry_.cellW * s, geometry_.cellH * s));
}

int PrintSheetPreview::cellAt(const QPointF& point) const {
  // A linear search over the first page's cells; the first rectangle that contains the point wins.
  for (int i = 0; i < geometry_.perPage; ++i)
    if (cellRect(i).contains(point)) return i;
  return -1;
}

void PrintSheetPreview::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const double s = scale();
  const QRectF page(pageOrigin(),
                    QSizeF(geometry_.sheet.sheetWidthMm * s, geometry_.sheet.sheetHeightMm * s));
  // The shadow is offset 2 px and drawn before the white page, so only its right and bottom edges
  // show.
  p.fillRect(page.translated(2, 2), QColor(0, 0, 0, 40));
  p.fillRect(page, Qt::white);
  p.setPen(QPen(QColor(0xb8, 0xbe, 0xc8), 1));
  p.drawRect(page);

  const QColor accent(0x1f, 0x6f, 0xeb);
  // Counts how many job labels land on the first page after the skipped cells. For example,
  // perPage 12, startSlot 4 and 20 labels give min(20, 9) = 9.
  const int firstPageLabels = std::min(labels_, geometry_.perPage - (startSlot_ - 1));
  QFont small = font();
  small.setPixelSize(10);
  p.setFont(small);
  for (int i = 0; i < geometry_.perPage; ++i) {
    // Each side is inset by half a pixel before the 1 px outline is drawn.
    const QRectF r = cellRect(i).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool roomForText =
        r.width() >= kMinTextCell.width() && r.height() >= kMinTextCell.height();
    // For example, with startSlot 4, cell index 3 holds label 1.
    const int labelNumber = i - (startSlot_ - 1) + 1;  // 1-based within the job
    // Cells before the start cell are drawn grey and dashed, with the skip text.
    if (i < startSlot_ - 1) {
      p.fillRect(r, QColor(0xee, 0xef, 0xf2));
      p.setPen(QPen(QColor(0xc4, 0xc8, 0xd0), 1, Qt::DashLine));
      p.drawRect(r);
      if (roomForText) {
        p.setPen(QColor(0x8a, 0x90, 0x9a));
        p.drawText(r, Qt::AlignCenter, skippedText_);
      }
      continue;
    }
    // Cells past the job's first-page labels get only a dashed outline.
    const bool filled = labelNumber <= firstPageLabels;
    if (filled) {
      const auto image = images_.constFind(i);
      // A missing or null image falls back to the label number on a tinted cell.
      if (image != images_.constEnd() && !image->isNull()) {
        p.drawImage(r, *image);
      } else {
        p.fillRect(r, QColor(0xe8, 0xf0, 0xfe));
        if (roomForText) {
          p.setPen(QColor(0x3c, 0x4a, 0x5e));
          p.drawText(r, Qt::AlignCenter, QString::number(labelNumber));
        }
      }
      p.setPen(QPen(QColor(0x9a, 0xb4, 0xe0), 1));
    } else {
      p.setPen(QPen(QColor(0xd0, 0xd4, 0xda), 1, Qt::DashLine));
    }
    p.drawRect(r);
  }
  // The start cell is outlined when the job has labels or starts past cell 1. An empty job at cell
  // 1 shows no highlight.
  if (labels_ > 0 || startSlot_ > 1) {
    p.setPen(QPen(accent, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(cellRect(startSlot_ - 1).adjusted(1, 1, -1, -1));
  }
}

void PrintSheetPreview::mousePressEvent(QMouseEvent* event) {
  // Only the left button is handled; other buttons go to the base class.
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  const int index = cellAt(event->position());
  // Clicks outside every cell emit nothing.
  if (index >= 0) emit cellClicked(index);
}

bool PrintSheetPreview::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    // The tip shows only over a cell and only when a tip text is set. Otherwise any shown tip is
    // hidden and the event is ignored; true is returned in both cases.
    if (cellAt(help->pos()) >= 0 && !cellTip_.isEmpty()) {
      QToolTip::showText(help->globalPos(), cellTip_, this);
    } else {
      QToolTip::hideText();
      event->ignore();
    }
    return true;
  }
  if (event->type() == QEvent::MouseMove) {
    auto* move = static_cast<QMouseEvent*>(event);
    // The cursor is updated on every move, then the event still goes on to the base class below.
    setCursor(cellAt(move->position()) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
  }
  return QWidget::event(event);
}

}  // namespace kestrel::ui
