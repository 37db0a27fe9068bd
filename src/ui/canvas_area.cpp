// Canvas hosting and arrange bar placement.
#include "ui/canvas_area.h"

#include "ui/arrange_bar/arrange_bar.h"

#include <QVBoxLayout>

namespace kestrel::ui {

CanvasArea::CanvasArea(QWidget* canvas, ArrangeBar* bar, QWidget* parent)
    : QWidget(parent), bar_(bar) {
  setObjectName(QStringLiteral("canvasArea"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The bar is a plain child, not in the layout, so it floats over the canvas and placeBar alone
  // decides where it sits.
  bar_->setParent(this);
  // Showing or hiding the bar can change its size hint, so it is centred again each time.
  connect(bar_, &ArrangeBar::visibilityChanged, this, &CanvasArea::placeBar);
  setCanvas(canvas);
}

void CanvasArea::setCanvas(QWidget* canvas) {
  // Passing the current canvas again would otherwise remove it from the layout and delete it.
  if (canvas == canvas_) return;
  if (canvas_) {
    layout()->removeWidget(canvas_);
    // Deletion is deferred to the event loop, so the old canvas still exists until control returns
    // there.
    canvas_->deleteLater();
  }
  canvas_ = canvas;
  if (canvas_) layout()->addWidget(canvas_);
  placeBar();
}

void CanvasArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeBar();
}

void CanvasArea::placeBar() {
  bar_->adjustSize();
  const QSize size = bar_->sizeHint();
  // Centred horizontally, kBarGap above the bottom: an 800×600 area with a 300×36 bar puts it at
  // (250, 524).
  bar_->setGeometry((width() - size.width()) / 2, height() - kBarGap - size.height(), size.width(),
                    size.height());
  // The canvas joins the layout after the bar became a child, so the bar is raised to stay on top.
  bar_->raise();
}

}  // namespace kestrel::ui
