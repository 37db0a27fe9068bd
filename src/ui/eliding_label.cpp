// Eliding label.
#include "ui/eliding_label.h"

namespace kestrel::ui {

namespace {
// Width, in pixels, of the minimum size hint and of a Nothing claim, so a layout can squeeze the
// label to almost nothing.
constexpr int kSmallest = 8;
}

ElidingLabel::ElidingLabel(Claim claim, QWidget* parent) : QLabel(parent), claim_(claim) {
  setTextInteractionFlags(Qt::NoTextInteraction);
}

void ElidingLabel::setFullText(const QString& text) {
  full_ = text;
  setToolTip(text);
  refit();
  // sizeHint depends on the full text, so the layout must ask again.
  updateGeometry();
}

QSize ElidingLabel::sizeHint() const {
  const int height = QLabel::sizeHint().height();
  if (claim_ == Claim::Nothing) return {kSmallest, height};
  const QMargins margins = contentsMargins();
  // A TextWidth claim asks for the full text's width plus the contents margins and margin() on
  // both sides.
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

void ElidingLabel::setItemSeparator(const QString& separator) {
  separator_ = separator;
  refit();
}

void ElidingLabel::refit() {
  // Without a separator, or when the text fits, plain right elision applies. With one, trailing
  // items are dropped one at a time: "a · b · c" in room for "a · b" shows "a · b".
  const int room = contentsRect().width();
  const QFontMetrics metrics = fontMetrics();
  if (!separator_.isEmpty() && metrics.horizontalAdvance(full_) > room) {
    QStringList items = full_.split(separator_);
    while (items.size() > 1) {
      items.removeLast();
      const QString shown = items.join(separator_);
      if (metrics.horizontalAdvance(shown) <= room) {
        setText(shown);
        return;
      }
    }
    setText(QString());  // half an item reads as nonsense; the tool tip keeps the whole text
    return;
  }
  setText(metrics.elidedText(full_, Qt::ElideRight, room));
}

}  // namespace kestrel::ui
