// The canvas's own drawing: everything that is not an element.
#include "ui/canvas/surface_painter.h"

#include "ui/canvas/canvas_geometry.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace kestrel::ui::canvas {

namespace {

// One-pixel lines look sharp only on pixel centres.
double crisp(double v) {
  // For example, 10.7 becomes 10.5, so a one-pixel line is centred on a pixel and fills exactly
  // one column.
  return std::floor(v) + 0.5;
}

QPen hairline(const QColor& colour) {
  // A cosmetic pen stays one device pixel wide whatever scale or rotation the painter carries.
  QPen pen(colour, 1);
  pen.setCosmetic(true);
  return pen;
}

QFont rulerFont() {
  QFont font;
  font.setPixelSize(9);
  return font;
}

// The painter is moved to the frame origin and turned by its rotation, so the box is drawn at 0,0
// in the frame's own axes. save/restore hands the caller's state back unchanged.
void paintFrameBox(QPainter& painter, const Frame& frame) {
  painter.save();
  painter.translate(frame.origin);
  painter.rotate(frame.rotation);
  painter.setPen(hairline(kSelectionColour));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRectF(0, 0, frame.width, frame.height));
  painter.restore();
}

// Each handle is centred on its mapped point and turned with the frame, so the small squares stay
// aligned with the rotated box.
void paintHandle(QPainter& painter, const Frame& frame, const QPointF& local) {
  painter.save();
  painter.translate(frame.map(local));
  painter.rotate(frame.rotation);
  painter.setPen(hairline(kSelectionColour));
  painter.setBrush(Qt::white);
  const double half = kHandleSize / 2;
  painter.drawRoundedRect(QRectF(-half, -half, kHandleSize, kHandleSize), kHandleRadius,
                          kHandleRadius);
  painter.restore();
}

}  // namespace

// The face is filled first; then the outline is inset by half a pixel, so the 1 px line falls
// inside the face's edge.
void paintLabelFace(QPainter& painter, const QRectF& face, double radius) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(face, radius, radius);
  painter.setPen(hairline(kFaceOutlineColour));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(face.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  painter.restore();
}

void paintGrid(QPainter& painter, const QRectF& face, double step) {
  // If there are no columns, nothing is drawn and the rows are never computed.
  const QList<GridLine> columns = gridLines(face.width(), step);
  if (columns.isEmpty()) return;
  const QList<GridLine> rows = gridLines(face.height(), step);
  painter.save();
  // Antialiasing is off and the positions below are floored, so each grid line lands on a whole
  // pixel.
  painter.setRenderHint(QPainter::Antialiasing, false);
  // IntersectClip narrows any clip the caller already set rather than replacing it.
  painter.setClipRect(face, Qt::IntersectClip);
  // Faint lines first so the strong ones stay unbroken where they cross.
  for (bool strong : {false, true}) {
    painter.setPen(hairline(strong ? kGridStrongColour : kGridColour));
    for (const GridLine& c : columns)
      if (c.strong == strong) {
        const double x = std::floor(face.left() + c.offset);
        painter.drawLine(QPointF(x, face.top()), QPointF(x, face.bottom()));
      }
    for (const GridLine& r : rows)
      if (r.strong == strong) {
        const double y = std::floor(face.top() + r.offset);
        painter.drawLine(QPointF(face.left(), y), QPointF(face.right(), y));
      }
  }
  painter.restore();
}

void paintSelectionOutline(QPainter& painter, const Frame& frame) {
  painter.save();
  // Antialiasing is turned on only for a rotated frame; an upright outline stays pixel-sharp
  // without it.
  painter.setRenderHint(QPainter::Antialiasing, frame.rotation != 0);
  paintFrameBox(painter, frame);
  painter.restore();
}

// The drawing order is the box, then the stem from the top centre to the rotation knob, then the
// handles, then the knob. The knob sits kRotationHandleDistance above the top centre in frame
// coordinates, so it turns with the frame.
void paintTransformer(QPainter& painter, const Frame& frame, const QList<Handle>& handles) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  paintFrameBox(painter, frame);
  const QPointF top = frame.map(QPointF(frame.width / 2, 0));
  const QPointF knob = frame.map(rotationHandlePoint(frame, kRotationHandleDistance));
  painter.setPen(hairline(kSelectionColour));
  painter.drawLine(top, knob);
  for (Handle h : handles) paintHandle(painter, frame, handlePoint(frame, h));
  // The white brush is set again here because each paintHandle call restores the painter state it
  // changed.
  painter.setBrush(Qt::white);
  painter.drawEllipse(knob, kHandleSize / 2, kHandleSize / 2);
  painter.restore();
}

void paintGuides(QPainter& painter, const QList<Guide>& guides, const QPointF& origin,
                 const QSizeF& labelPx) {
  if (guides.isEmpty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  QPen pen = hairline(kGuideColour);
  // The dash pattern is 4 units on and 3 off, measured in pen widths (here 1 px).
  pen.setDashPattern({4, 3});
  painter.setPen(pen);
  for (const Guide& g : guides) {
    if (g.vertical) {
      // Guide positions are measured from the label origin, so adding the origin converts them to
      // viewport pixels before crisp centres them.
      const double x = crisp(origin.x() + g.position);
      painter.drawLine(QPointF(x, origin.y() - kGuideOvershoot),
                       QPointF(x, origin.y() + labelPx.height() + kGuideOvershoot));
    } else {
      const double y = crisp(origin.y() + g.position);
      painter.drawLine(QPointF(origin.x() - kGuideOvershoot, y),
                       QPointF(origin.x() + labelPx.width() + kGuideOvershoot, y));
    }
  }
  painter.restore();
}

void paintRubberBand(QPainter& painter, const QRectF& band) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(hairline(kSelectionColour));
  painter.setBrush(kBandFill);
  // Normalised so that a band dragged in any direction draws the same rectangle.
  painter.drawRect(band.normalized());
  painter.restore();
}

void paintRulers(QPainter& painter, const QSize& viewport, const QPointF& origin,
                 const QSizeF& labelMm, double scale) {
  const double band = kRulerSize;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.setFont(rulerFont());
  // Both ruler strips run the full viewport length; the corner square is repainted at the end.
  painter.fillRect(QRectF(0, 0, viewport.width(), band), kRulerColour);
  painter.fillRect(QRectF(0, 0, band, viewport.height()), kRulerColour);

  // Top ruler: ticks grow up from the bottom edge, numbers to the right of their tick.
  painter.save();
  // The clip starts past the left ruler, so ticks and numbers never spill into the corner square.
  painter.setClipRect(QRectF(band, 0, viewport.width() - band, band));
  for (const RulerTick& t : rulerTicks(labelMm.width(), scale)) {
    const double x = crisp(origin.x() + t.mm * scale);
    painter.setPen(hairline(kTickColour));
    // Tick lengths come from rulerTicks; each tick rises from the ruler's bottom edge.
    painter.drawLine(QPointF(x, band), QPointF(x, band - t.length));
    if (t.numbered) {
      painter.setPen(kRulerNumberColour);
      // The number sits in a 40×11 px box starting 2 px right of its tick.
      painter.drawText(QRectF(x + 2, 1, 40, 11), Qt::AlignLeft | Qt::AlignTop,
                       QString::number(t.mm));
    }
  }
  painter.restore();

  // Left ruler: ticks grow left from the right edge, numbers below their tick.
  painter.save();
  painter.setClipRect(QRectF(0, band, band, viewport.height() - band));
  for (const RulerTick& t : rulerTicks(labelMm.height(), scale)) {
    const double y = crisp(origin.y() + t.mm * scale);
    painter.setPen(hairline(kTickColour));
    painter.drawLine(QPointF(band, y), QPointF(band - t.length, y));
    if (t.numbered) {
      painter.setPen(kRulerNumberColour);
      // The number is clipped to the ruler's width and sits 2 px below its tick.
      painter.drawText(QRectF(1, y + 2, band - 2, 11), Qt::AlignLeft | Qt::AlignTop,
                       QString::number(t.mm));
    }
  }
  painter.restore();

  painter.setPen(hairline(kRulerBorderColour));
  // Placing the border lines at band − 0.5 puts each one on the last pixel row or column of its
  // ruler.
  painter.drawLine(QPointF(0, band - 0.5), QPointF(viewport.width(), band - 0.5));
  painter.drawLine(QPointF(band - 0.5, 0), QPointF(band - 0.5, viewport.height()));
  // The corner is filled last, one pixel short of the band, so it covers the rulers' ends but
  // leaves both border lines visible.
  painter.fillRect(QRectF(0, 0, band - 1, band - 1), kRulerColour);
  painter.setPen(kCornerTextColour);
  painter.drawText(QRectF(0, 0, band - 1, band - 1), Qt::AlignCenter, QStringLiteral("mm"));
  painter.restore();
}

}  // namespace kestrel::ui::canvas
