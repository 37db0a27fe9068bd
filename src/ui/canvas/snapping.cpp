// Snap candidates and the per-axis snapping rule.
#include "ui/canvas/snapping.h"

#include <QTransform>

#include <cmath>

namespace kestrel::ui::canvas {

namespace {

// Distances computed from millimetre positions carry rounding noise; a guide exactly at the
// threshold must still win.
constexpr double kTolerance = 1e-9;

// Appends the start, the centre and the end of a span, in that order.
void addEdges(QList<double>& list, double start, double size) {
  list.append(start);
  list.append(start + size / 2);
  list.append(start + size);
}

}  // namespace

// The box is turned about its top-left corner and then moved to the element's position. mapRect
// returns the upright bounding box. For example, a 10×20 box at 90° spans x from −20 to 0 and y
// from 0 to 10, before the offset.
QRectF screenBounds(const document::LabelElement& element, double scale) {
  const QRectF box(0, 0, element.w * scale, element.h * scale);
  QTransform t;
  t.translate(element.x * scale, element.y * scale);
  t.rotate(element.rotation);
  return t.mapRect(box);
}

SnapCandidates snapCandidates(const document::LabelTemplate& tpl, const QStringList& selection,
                              double scale) {
  SnapCandidates c;
  addEdges(c.vertical, 0, tpl.label.widthMm * scale);
  addEdges(c.horizontal, 0, tpl.label.heightMm * scale);
  for (const auto& e : tpl.elements) {
    // Selected elements are left out, so a dragged selection never snaps to itself.
    if (!e.visible || selection.contains(e.id)) continue;
    const QRectF r = screenBounds(e, scale);
    addEdges(c.vertical, r.x(), r.width());
    addEdges(c.horizontal, r.y(), r.height());
  }
  return c;
}

// Each candidate is tried against the box's start, centre and end. Because the comparison is
// strict (<), the first pair found keeps a tie. For example, position 100, size 40 and candidate
// 118 match the centre (120) at 2 px, so the box moves to 98.
AxisSnap snapAxis(double position, double size, const QList<double>& candidates, double gridStep) {
  const double offsets[] = {0, size / 2, size};
  double best = kSnapPick;
  std::optional<double> guide;
  double offset = 0;
  for (double candidate : candidates) {
    for (double edge : offsets) {
      const double distance = std::abs(candidate - (position + edge));
      if (distance < best) {
        best = distance;
        guide = candidate;
        offset = edge;
      }
    }
  }
  // A pick between 6 and 7 px is still found above but rejected here, so the grid decides instead.
  if (guide && best <= kSnapThreshold + kTolerance) return {*guide - offset, guide};
  // The negated test also catches zero, negative and NaN grid steps, which leave the position
  // unchanged.
  if (!(gridStep > 0)) return {position, std::nullopt};
  // Rounds to the nearest multiple of the step. For example, 13 with a step of 4 gives 12.
  return {std::round(position / gridStep) * gridStep, std::nullopt};
}

}  // namespace kestrel::ui::canvas
