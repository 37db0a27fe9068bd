// Hit areas of the element kinds and the selection rules of the band and "select all".
#include "ui/canvas/element_hits.h"

#include <QColor>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace kestrel::ui::canvas {

using document::ElementType;
using document::LabelElement;

namespace {

// Distance from p to the segment a–b. t projects p onto the segment's line and is clamped to [0,
// 1], so a point beyond either end measures to that end, and a zero-length segment measures to a.
// For example, a=(0,0), b=(10,0) and p=(15,3) give t=1.5, clamped to 1, so the nearest point is
// (10,0) and the distance is hypot(5,3), about 5.83.
double distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b) {
  const QPointF ab = b - a;
  const double length2 = QPointF::dotProduct(ab, ab);
  const double t =
      length2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / length2, 0.0, 1.0) : 0.0;
  const QPointF nearest = a + t * ab;
  return std::hypot(p.x() - nearest.x(), p.y() - nearest.y());
}

// Distance from a point to the outline of the box (0, 0, w, h), inside or out.
double distanceToOutline(const QPointF& p, double w, double h) {
  const QPointF corners[] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  // Starts with the closing side (bottom-left to top-left), so the loop only has to cover the
  // three sides between consecutive corners.
  double best = distanceToSegment(p, corners[3], corners[0]);
  for (int i = 0; i < 3; ++i)
    best = std::min(best, distanceToSegment(p, corners[i], corners[i + 1]));
  return best;
}

bool isFilled(const QString& fill) {
  // A fill counts only when it is not the literal "transparent", parses as a colour and has
  // non-zero alpha; an unparsable string counts as unfilled.
  return fill != u"transparent" && QColor(fill).isValid() && QColor(fill).alpha() > 0;
}

}  // namespace

// The transform subtracts the element's scaled origin and then turns by minus its rotation,
// undoing screenBounds' turn about the top-left corner. p is therefore in the element's unrotated
// box, in pixels.
bool hitsElement(const LabelElement& e, const QPointF& point, double scale) {
  QTransform toLocal;
  toLocal.rotate(-e.rotation);
  toLocal.translate(-e.x * scale, -e.y * scale);
  const QPointF p = toLocal.map(point);
  const double w = e.w * scale, h = e.h * scale;
  switch (e.type()) {
    case ElementType::Line: {
      // Drawn as a stroke along the top of its box, as thick as the painter makes it.
      const double t = std::max(0.5, e.line()->strokeWidth * scale);
      return distanceToSegment(p, QPointF(0, t / 2), QPointF(w, t / 2)) <= kLineHitReach + t / 2;
    }
    case ElementType::Rect: {
      // Only a filled rectangle takes clicks inside its box. An unfilled one answers near its
      // outline only, so elementAt keeps looking for elements beneath it.
      if (isFilled(e.rect()->fill) && QRectF(0, 0, w, h).contains(p)) return true;
      const double stroke = std::max(0.0, e.rect()->strokeWidth * scale);
      return distanceToOutline(p, w, h) <= kRectHitReach + stroke / 2;
    }
    default:
      // Edges are inclusive, so a point exactly on the box's border hits.
      return p.x() >= 0 && p.y() >= 0 && p.x() <= w && p.y() <= h;
  }
}

const LabelElement* elementAt(const document::LabelTemplate& tpl, const QPointF& point,
                              double scale) {
  // Walks from the last element to the first, so later elements win over earlier ones. Locked
  // elements are still found here; only invisible ones are skipped.
  for (auto it = tpl.elements.crbegin(); it != tpl.elements.crend(); ++it)
    if (it->visible && hitsElement(*it, point, scale)) return &*it;
  return nullptr;
}

QStringList elementsInBand(const document::LabelTemplate& tpl, const QRectF& band, double scale) {
  // Normalised so that a band dragged up or left still has a positive width and height.
  const QRectF b = band.normalized();
  QStringList ids;
  for (const auto& e : tpl.elements) {
    if (!e.visible || e.locked) continue;
    const QRectF box(e.x * scale, e.y * scale, e.w * scale, e.h * scale);
    const QRectF overlap = box.intersected(b);
    // A strictly positive overlap is required, so a box that only touches the band's edge is not
    // taken. The test uses the unrotated box.
    if (overlap.width() > 0 && overlap.height() > 0) ids.append(e.id);
  }
  return ids;
}

QStringList selectableElements(const document::LabelTemplate& tpl) {
  QStringList ids;
  for (const auto& e : tpl.elements)
    if (e.visible && !e.locked) ids.append(e.id);
  return ids;
}

}  // namespace kestrel::ui::canvas
