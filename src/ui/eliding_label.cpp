// Eliding label.
#include "ui/eliding_label.h"

namespace kestrel::ui {

namespace {
constexpr int kSmallest = 8;
}

ElidingLabel::ElidingLabel(Claim claim, QWidget* parent) : QLabel(parent), claim_(claim) {
  setTextInteractionFlags(Qt::NoTextInteraction);
}

void ElidingLabel::setFullText(const QString& text) {
  full_ = text;
  setToolTip(text);
  refit();
  updateGeometry();
}

QSize ElidingLabel::sizeHint() const {
  const int height = QLabel::sizeHint().height();
  if (claim_ == Claim::Nothing) return {kSmallest, height};
  const QMargins margins = contentsMargins();
  return {fontMetrics().horizontalAdvance(full_) + margins.left() + margins.right() + 2 * margin(),
          height};
}

QSize ElidingLabel::minimumSizeHint() const {
  return {kSmallest, QLabel::minimumSizeHint().height()};
}

void ElidingLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  refit();
}

void ElidingLabel::refit() {
  setText(fontMetrics().elidedText(full_, Qt::ElideRight, contentsRect().width()));
}

}  // namespace kestrel::ui
