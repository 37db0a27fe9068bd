// Handle sets, frame resizing and rotation, and the end-of-transform patch.
#include "ui/canvas/transform_math.h"

#include "document/arrange.h"
#include "ui/canvas/snapping.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestrel::ui::canvas {

using document::ElementType;
using document::LabelElement;

namespace {

// Both minimums are in screen pixels, the unit frames use.
constexpr double kMinFrameWidth = 4;
constexpr double kMinFrameHeight = 1;
// Rotation snaps to multiples of 45° when within 5° of one.
constexpr double kRotationSnapStep = 45;
constexpr double kRotationSnapTolerance = 5;

// Returns a value in [0, 360). For example, −30 gives 330 and 720 gives 0.
double normalisedDegrees(double degrees) {
  double d = std::fmod(degrees, 360.0);
  if (d < 0) d += 360;
  // fmod can leave a value a hair below 360 that rounds to 360 at 0.01.
  return d >= 360 - 1e-9 ? 0 : d;
}

// Standard rotation. In y-down screen coordinates a positive angle turns clockwise; for example,
// (1,0) at 90° becomes (0,1).
QPointF rotated(const QPointF& p, double degrees) {
  const double r = degrees * std::numbers::pi / 180;
  const double c = std::cos(r), s = std::sin(r);
  return {p.x() * c - p.y() * s, p.x() * s + p.y() * c};
}

bool movesLeft(Handle h) {
  return h == Handle::TopLeft || h == Handle::MiddleLeft || h == Handle::BottomLeft;
}
bool movesRight(Handle h) {
  return h == Handle::TopRight || h == Handle::MiddleRight || h == Handle::BottomRight;
}
bool movesTop(Handle h) {
  return h == Handle::TopLeft || h == Handle::TopCenter || h == Handle::TopRight;
}
bool movesBottom(Handle h) {
  return h == Handle::BottomLeft || h == Handle::BottomCenter || h == Handle::BottomRight;
}
// A corner handle moves on both axes; the four middle handles each move on one axis.
bool isCorner(Handle h) {
  return (movesLeft(h) || movesRight(h)) && (movesTop(h) || movesBottom(h));
}

bool isSquareCode(const LabelElement& e) {
  const auto* b = e.barcode();
  return b && (b->kind == u"qrcode" || b->kind == u"datamatrix" || b->kind == u"azteccode");
}

bool isCircle(const LabelElement& e) {
  return e.ellipse() && e.ellipse()->circle;
}

// Text and rectangles take their new size directly; the other kinds are stretched by scale
// factors.
bool absorbsScale(const LabelElement& e) {
  return e.type() == ElementType::Text || e.type() == ElementType::Rect;
}

// The one factor a circle scales by: the dragged side's, or at a corner the larger of the two.
double circleFactor(double sx, double sy, std::optional<Handle> handle) {
  // A left or right handle uses the horizontal factor and a top or bottom handle the vertical one.
  // A corner, or no handle at all, uses the larger factor; for example, sx 1.2 and sy 0.9 give
  // 1.2.
  if (handle && !isCorner(*handle)) return movesLeft(*handle) || movesRight(*handle) ? sx : sy;
  return std::max(sx, sy);
}

// Keeps divisions away from zero. Any magnitude at or below 1e-9, negative or not, becomes +1e-9.
double safeSize(double v) {
  return std::abs(v) > 1e-9 ? v : 1e-9;
}

}  // namespace

QString handleName(Handle handle) {
  switch (handle) {
    case Handle::TopLeft:
      return QStringLiteral("top-left");
    case Handle::TopCenter:
      return QStringLiteral("top-center");
    case Handle::TopRight:
      return QStringLiteral("top-right");
    case Handle::MiddleLeft:
      return QStringLiteral("middle-left");
    case Handle::MiddleRight:
      return QStringLiteral("middle-right");
    case Handle::BottomLeft:
      return QStringLiteral("bottom-left");
    case Handle::BottomCenter:
      return QStringLiteral("bottom-center");
    case Handle::BottomRight:
      return QStringLiteral("bottom-right");
  }
  // Reached only for a value outside the enumerators.
  return {};
}

HandleSet handlesFor(const QList<LabelElement>& targets) {
  static const QList<Handle> all = {Handle::TopLeft,      Handle::TopCenter,   Handle::TopRight,
                                    Handle::MiddleLeft,   Handle::MiddleRight, Handle::BottomLeft,
                                    Handle::BottomCenter, Handle::BottomRight};
  static const QList<Handle> corners = {Handle::TopLeft, Handle::TopRight, Handle::BottomLeft,
                                        Handle::BottomRight};
  // Multiple targets get all eight handles with a free aspect. A line gets only its two ends.
  // Square codes, images that keep their aspect, and symbols get corners only with the aspect
  // kept. Circles get all handles with the circle rule.
  if (targets.isEmpty()) return {};
  if (targets.size() > 1) return {all, AspectRule::Free};
  const LabelElement& e = targets.first();
  if (e.type() == ElementType::Line)
    return {{Handle::MiddleLeft, Handle::MiddleRight}, AspectRule::Free};
  const bool keptImage = e.image() && e.image()->keepAspect;
  if (isSquareCode(e) || keptImage || e.type() == ElementType::Symbol)
    return {corners, AspectRule::Kept};
  if (isCircle(e)) return {all, AspectRule::Circle};
  return {all, AspectRule::Free};
}

QPointF Frame::map(const QPointF& local) const {
  // Local frame coordinates are turned by the frame's rotation about its origin, then offset by
  // the origin.
  return origin + rotated(local, rotation);
}

QPointF handlePoint(const Frame& frame, Handle handle) {
  // The handle's position is given in the frame's unrotated local coordinates; Frame::map converts
  // it to the screen.
  const double x = movesLeft(handle) ? 0 : movesRight(handle) ? frame.width : frame.width / 2;
  const double y = movesTop(handle) ? 0 : movesBottom(handle) ? frame.height : frame.height / 2;
  return {x, y};
}

QPointF rotationHandlePoint(const Frame& frame, double distance) {
  // A negative y puts the knob above the top edge, in local coordinates.
  return {frame.width / 2, -distance};
}

Frame frameFor(const QList<LabelElement>& targets, double scale) {
  if (targets.isEmpty()) return {};
  // A single element's frame is its own box with its own rotation. Several elements get the
  // upright union of their rotated bounds, with rotation 0.
  if (targets.size() == 1) {
    const LabelElement& e = targets.first();
    return {QPointF(e.x * scale, e.y * scale), e.w * scale, e.h * scale, e.rotation};
  }
  QRectF bounds = screenBounds(targets.first(), scale);
  for (const auto& e : targets) bounds = bounds.united(screenBounds(e, scale));
  return {bounds.topLeft(), bounds.width(), bounds.height(), 0};
}

std::optional<Frame> resizeFrame(const Frame& start, Handle handle, const QPointF& delta,
                                 AspectRule aspect) {
  // The drag is turned into the frame's own axes, so a rotated handle moves along its sides. All
  // the edges below are local, running from 0,0 to w,h.
  const QPointF d = rotated(delta, -start.rotation);
  const double w = safeSize(start.width), h = safeSize(start.height);
  double left = 0, top = 0, right = w, bottom = h;
  if (movesLeft(handle)) left += d.x();
  if (movesRight(handle)) right += d.x();
  if (movesTop(handle)) top += d.y();
  if (movesBottom(handle)) bottom += d.y();
  double newW = right - left, newH = bottom - top;

  // Only corner handles keep the aspect. handlesFor offers kept-aspect targets no edge handles.
  if (aspect == AspectRule::Kept && isCorner(handle)) {
    // Project the moved corner onto the diagonal through the fixed one.
    const QPointF fixed(movesLeft(handle) ? w : 0, movesTop(handle) ? h : 0);
    const QPointF corner(movesLeft(handle) ? 0 : w, movesTop(handle) ? 0 : h);
    const QPointF diagonal = corner - fixed;
    const QPointF moved = corner + d - fixed;
    // s is the moved corner's projection onto the diagonal. For example, w=100, h=50, the
    // bottom-right handle and d=(20,0) give moved=(120,50) and s = 14500/12500 = 1.16, so the
    // result is 116×58.
    const double s = QPointF::dotProduct(moved, diagonal) / QPointF::dotProduct(diagonal, diagonal);
    newW = w * s;
    newH = h * s;
  } else if (aspect == AspectRule::Circle) {
    const double s = circleFactor(newW / w, newH / h, handle);
    newW = w * s;
    newH = h * s;
  }
  // Refused only when the gesture makes a side too small: a thin line at a low zoom is lower
  // than 1 px from the start and must still be resizable along its length.
  const bool tooNarrow = !(newW >= kMinFrameWidth) && !(newW >= start.width);
  const bool tooLow = !(newH >= kMinFrameHeight) && !(newH >= start.height);
  if (tooNarrow || tooLow || !(newW > 0) || !(newH > 0)) return std::nullopt;
  // The side opposite the moved one stays put; an unmoved axis keeps its start edge.
  left = movesLeft(handle) ? w - newW : 0;
  top = movesTop(handle) ? h - newH : 0;
  // The new local top-left is mapped through the starting frame, so the rotation is kept.
  return Frame{start.map(QPointF(left, top)), newW, newH, start.rotation};
}

double snapRotation(double degrees) {
  const double d = normalisedDegrees(degrees);
  // For example, 48 snaps to 45, while 39 stays 39 (6° from 45). 358 rounds to 360, which
  // normalises to 0.
  const double nearest = std::round(d / kRotationSnapStep) * kRotationSnapStep;
  if (std::abs(d - nearest) <= kRotationSnapTolerance + 1e-9) return normalisedDegrees(nearest);
  return d;
}

double pointerRotation(const Frame& frame, const QPointF& pointer) {
  const QPointF v = pointer - frame.centre();
  // A pointer exactly on the centre has no direction, so the current rotation is kept.
  if (v.isNull()) return normalisedDegrees(frame.rotation);
  const double angle = std::atan2(v.y(), v.x()) * 180 / std::numbers::pi;
  // atan2 gives 0 pointing right; adding 90 makes a pointer straight above the centre (atan2 −90)
  // mean 0°.
  return snapRotation(angle + 90);
}

Frame rotateFrame(const Frame& start, double rotation) {
  const QPointF centre = start.centre();
  Frame f = start;
  f.rotation = rotation;
  // The origin is placed so that the frame's centre stays fixed while it turns to the new angle.
  f.origin = centre - rotated(QPointF(start.width / 2, start.height / 2), rotation);
  return f;
}

ElementView restingView(const LabelElement& e, double scale) {
  return {QPointF(e.x * scale, e.y * scale), e.w * scale, e.h * scale, e.rotation, 1, 1};
}

QList<ElementView> followFrame(const QList<LabelElement>& targets, const Frame& from,
                               const Frame& to, double scale, std::optional<Handle> handle) {
  // Each target's resting position is expressed in the start frame's local axes, scaled by sx and
  // sy, and mapped through the end frame. Its rotation gains the frame's turn. For a single target
  // the local position is (0,0).
  const double sx = to.width / safeSize(from.width);
  const double sy = to.height / safeSize(from.height);
  const double turn = to.rotation - from.rotation;
  QList<ElementView> views;
  for (const LabelElement& e : targets) {
    ElementView v = restingView(e, scale);
    const QPointF local = rotated(v.position - from.origin, -from.rotation);
    v.position = to.map(QPointF(local.x() * sx, local.y() * sy));
    v.rotation = normalisedDegrees(e.rotation + turn);
    if (absorbsScale(e)) {
      // Text and rectangles change their drawn size, with a floor of 2 px. Circles scale
      // uniformly. Everything else keeps its size and carries the stretch as scale factors.
      v.width = std::max(2.0, v.width * sx);
      v.height = std::max(2.0, v.height * sy);
    } else if (isCircle(e)) {
      v.scaleX = v.scaleY = circleFactor(sx, sy, handle);
    } else {
      v.scaleX = sx;
      v.scaleY = sy;
    }
    views.append(v);
  }
  return views;
}

document::Json transformEndPatch(const LabelElement& e, const ElementView& view, double scale,
                                 double symbolAspect) {
  // Converts the view back to millimetres. Text and rectangles use the view size; other kinds use
  // the element size times the factors. A line keeps its height.
  double w, h;
  if (absorbsScale(e)) {
    w = view.width / scale;
    h = view.height / scale;
  } else {
    w = e.w * view.scaleX;
    h = e.type() == ElementType::Line ? e.h : e.h * view.scaleY;
  }
  if (e.type() == ElementType::Symbol) {
    h = std::max(0.5, h);
    // A symbol's width follows its height times symbolAspect, or times 1 when that is not
    // positive.
    w = h * (symbolAspect > 0 ? symbolAspect : 1);
  }
  if (isCircle(e)) {
    // A circle takes the side that changed more. For example, e.w = e.h = 10, w = 12 and h = 11
    // give 12 × 12.
    const double side = std::abs(w - e.w) >= std::abs(h - e.h) ? w : h;
    w = h = side;
  }
  w = std::max(0.5, w);
  // The floors are 0.5 mm for both sides, except a line's height, which may go down to 0.1 mm.
  h = std::max(e.type() == ElementType::Line ? 0.1 : 0.5, h);
  using document::roundMm;
  // Every field, the rotation included, goes through roundMm.
  return document::Json{{"x", roundMm(view.position.x() / scale)},
                        {"y", roundMm(view.position.y() / scale)},
                        {"w", roundMm(w)},
                        {"h", roundMm(h)},
                        {"rotation", roundMm(view.rotation)}};
}

}  // namespace kestrel::ui::canvas
