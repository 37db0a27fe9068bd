/*
 * Draws the photo scaled to fit the widget without distortion and centred in it, and maps the
 * quadrilateral from source pixels to widget pixels through one scale factor and offset. A press
 * picks the handle nearest the pointer. A drag maps the pointer back into photo pixels, clamps it
 * to the photo and emits quadChanged on each move. A release ends the drag.
 */
#include "ui/import/quad_editor.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>

namespace kestrel::ui {

QuadEditor::QuadEditor(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("photoQuadEditor"));
  setMinimumSize(kBox);
  setMouseTracking(true);
}

QString QuadEditor::cornerName(int corner) {
  static const QString names[] = {QStringLiteral("左上角"), QStringLiteral("右上角"),
                                  QStringLiteral("右下角"), QStringLiteral("左下角")};
  // An out-of-range corner is clamped to a valid name rather than indexing past the array.
  return names[std::clamp(corner, 0, 3)];
}

void QuadEditor::setPhoto(const QImage& photo) {
  photo_ = photo;
  update();
}

void QuadEditor::setQuad(const import::Quad& quad) {
  quad_ = quad;
  update();
}

double QuadEditor::scale() const {
  if (photo_.isNull()) return 1;
  // The smaller ratio keeps the whole photo inside: a 1160×440 photo in the 580×440 box gives
  // min(0.5, 1.0) = 0.5.
  return std::min(double(width()) / photo_.width(), double(height()) / photo_.height());
}

QRectF QuadEditor::photoRect() const {
  const double s = scale();
  const QSizeF size(photo_.width() * s, photo_.height() * s);
  // Centres the fitted photo; in that example the drawn size is 580×220, so it starts 110 pixels
  // down.
  return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

QPointF QuadEditor::handleCentre(int corner) const {
  const QRectF r = photoRect();
  return r.topLeft() + quad_[size_t(corner)] * scale();
}

void QuadEditor::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0x1f, 0x29, 0x37));
  if (photo_.isNull()) return;
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(photoRect(), photo_);
  p.setRenderHint(QPainter::Antialiasing);
  QPolygonF outline;
  for (int i = 0; i < 4; ++i) outline << handleCentre(i);
  p.setPen(QPen(QColor(0x25, 0x63, 0xeb), 2));
  p.setBrush(QColor(37, 99, 235, 40));
  p.drawPolygon(outline);
  for (int i = 0; i < 4; ++i) {
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(i == dragging_ ? QColor(0xf5, 0x9e, 0x0b) : QColor(0x25, 0x63, 0xeb));
    p.drawEllipse(handleCentre(i), kHandleRadius, kHandleRadius);
  }
}

void QuadEditor::mousePressEvent(QMouseEvent* event) {
  dragging_ = -1;
  // A press counts only within 13 pixels of a handle centre. With `<=`, a later corner wins a tie,
  // and a miss leaves no corner dragged.
  double best = kHandleRadius + 4;
  for (int i = 0; i < 4; ++i) {
    const double d = QLineF(event->position(), handleCentre(i)).length();
    if (d <= best) {
      best = d;
      dragging_ = i;
    }
  }
  update();
}

void QuadEditor::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_ < 0 || photo_.isNull()) return;
  // The inverse of handleCentre: the photo's offset is removed, then the result is divided by the
  // scale.
  const QPointF inPhoto = (event->position() - photoRect().topLeft()) / scale();
  quad_[size_t(dragging_)] = QPointF(std::clamp(inPhoto.x(), 0.0, double(photo_.width())),
                                     std::clamp(inPhoto.y(), 0.0, double(photo_.height())));
  update();
  emit quadChanged();
}

void QuadEditor::mouseReleaseEvent(QMouseEvent*) {
  dragging_ = -1;
  update();
}

}  // namespace kestrel::ui
