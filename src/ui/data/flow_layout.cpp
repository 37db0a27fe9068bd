// Wrapping left-to-right layout.
#include "ui/data/flow_layout.h"

#include <QWidget>

namespace kestrel::ui {

// `gap_` serves both as the horizontal gap between items and as the vertical gap between lines.
FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent), gap_(spacing) {
  setContentsMargins(0, 0, 0, 0);
}

// Deletes only the layout items. `takeAt(0)` returns nullptr once the list is empty, which ends
// the loop.
FlowLayout::~FlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) {
  items_.append(item);
}

QLayoutItem* FlowLayout::itemAt(int index) const {
  return index >= 0 && index < items_.size() ? items_[index] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
  return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int FlowLayout::heightForWidth(int width) const {
  // Runs the same arrangement without moving anything, to measure the height the given width
  // needs.
  return arrange(QRect(0, 0, width, 0), false);
}

// Uses the largest single item minimum plus margins, because any item may end up alone on a line.
QSize FlowLayout::minimumSize() const {
  QSize size;
  for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
  // Equal to the minimum size; the real height comes from `heightForWidth`.
  return minimumSize();
}

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

void FlowLayout::clear() {
  while (QLayoutItem* item = takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      // Hidden first so the widget vanishes at once; `deleteLater` then removes it safely from the
      // event loop.
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
  invalidate();
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  int x = area.x();
  int y = area.y();
  int lineHeight = 0;
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const QSize hint = item->sizeHint();
    // An item wider than the area is squeezed to the area width, and the width used is never below
    // 1.
    const int width = std::min(hint.width(), std::max(area.width(), 1));
    // Wraps only when the item is not first on its line. For example, with area x 0, width 100 and
    // gap 4, items of width 60 and 50 go to x 0 and then x 64. Since 64 + 50 > 100, the second
    // item moves to a new line at y = 0 + its line height + 4.
    if (x > area.x() && x + width > area.right() + 1) {
      x = area.x();
      y += lineHeight + gap_;
      lineHeight = 0;
    }
    if (apply) item->setGeometry(QRect(QPoint(x, y), QSize(width, hint.height())));
    x += width + gap_;
    lineHeight = std::max(lineHeight, hint.height());
  }
  const QMargins m = contentsMargins();
  // Returns the height from the rect's top edge; this includes the top margin, through where
  // `area` starts, and the bottom margin added here.
  return y + lineHeight - rect.y() + m.bottom();
}

}  // namespace kestrel::ui
