// Mouse gestures on the canvas: selecting, the rubber band, moving with snapping, resizing and
// rotating. Nothing is written while the mouse is down: a gesture writes its result once, at the
// end, as one undo step, and a gesture that ends where it started, or is cut short by a zoom
// or an outside change, leaves no step at all.
#include "ui/canvas/canvas_view.h"

#include "document/arrange.h"
#include "document/template_codec.h"
#include "render/symbol_library.h"
#include "ui/canvas/element_hits.h"

#include <QMouseEvent>

#include <cmath>

namespace kestrel::ui {

using namespace canvas;
using document::Json;
using document::LabelElement;

namespace {

// A press turns into a drag once the mouse has moved this far, so a slightly shaky click
// neither moves nor snaps the element.
constexpr double kDragStartDistance = 3;
// How far from a handle's centre a press still takes the handle.
constexpr double kHandleReach = kHandleSize / 2 + 2;

// Used for both the drag threshold and the handle reach, in label pixels.
double distance(const QPointF& a, const QPointF& b) {
  return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Opposite corners share a diagonal cursor. The return after the switch covers values outside the
// enum.
Qt::CursorShape cursorFor(Handle h) {
  switch (h) {
    case Handle::TopLeft:
    case Handle::BottomRight:
      return Qt::SizeFDiagCursor;
    case Handle::TopRight:
    case Handle::BottomLeft:
      return Qt::SizeBDiagCursor;
    case Handle::TopCenter:
    case Handle::BottomCenter:
      return Qt::SizeVerCursor;
    case Handle::MiddleLeft:
    case Handle::MiddleRight:
      return Qt::SizeHorCursor;
  }
  return Qt::ArrowCursor;
}

}  // namespace

// The rotation handle is tested before the resize handles, so it wins wherever the two overlap. On
// false, neither output is touched.
bool CanvasView::handleAt(const QPointF& labelPos, Handle* handle, bool* rotation) const {
  const QList<LabelElement> targets = transformTargets();
  if (targets.isEmpty()) return false;
  const Frame frame = frameFor(targets, scale_);
  if (distance(labelPos, frame.map(rotationHandlePoint(frame, kRotationHandleDistance))) <=
      kHandleReach) {
    *rotation = true;
    return true;
  }
  for (Handle h : handlesFor(targets).handles) {
    if (distance(labelPos, frame.map(handlePoint(frame, h))) <= kHandleReach) {
      *handle = h;
      *rotation = false;
      return true;
    }
  }
  return false;
}

// A press picks its target in a fixed order: a handle first, then an element, then the empty
// surface, which starts a band. Any leftover gesture is dropped first.
void CanvasView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  event->accept();
  setFocus(Qt::MouseFocusReason);
  cancelGesture();
  const QPointF p = toLabel(event->position());
  Handle handle = Handle::BottomRight;
  bool rotation = false;
  if (handleAt(p, &handle, &rotation)) {
    startTransform(p, handle, rotation);
  } else if (const LabelElement* e = elementAt(store_.current(), p, scale_)) {
    startPress(p, *e, event->modifiers());
  } else {
    startBand(p, event->modifiers());
  }
  viewport()->update();
}

// A double click on an element selects only that element and asks for its text to be focused. On
// empty surface it acts as a fresh press.
void CanvasView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mouseDoubleClickEvent(event);
    return;
  }
  const QPointF p = toLabel(event->position());
  if (const LabelElement* e = elementAt(store_.current(), p, scale_)) {
    event->accept();
    cancelGesture();
    const QString id = e->id;
    store_.select({id});
    emit events_.focusElementText(id);
    return;
  }
  mousePressEvent(event);
}

void CanvasView::mouseMoveEvent(QMouseEvent* event) {
  const QPointF p = toLabel(event->position());
  switch (gesture_.kind) {
    case GestureKind::None:
      updateCursor(p);
      return;
    case GestureKind::Press:
      // A press stays a Press until the pointer moves kDragStartDistance. The unlocked selected
      // elements are then copied as they are at that moment. If none are movable, the gesture
      // stays a Press and writes nothing.
      if (distance(p, gesture_.press) < kDragStartDistance) return;
      for (const LabelElement& e : transformTargets()) gesture_.moving.append(e);
      if (gesture_.moving.isEmpty()) return;
      gesture_.kind = GestureKind::Drag;
      moveDrag(p);
      break;
    case GestureKind::Drag:
      moveDrag(p);
      break;
    case GestureKind::Resize:
    case GestureKind::Rotate:
      moveTransform(p);
      break;
    case GestureKind::Band:
      gesture_.pointer = p;
      break;
  }
  viewport()->update();
}

// Press and None write nothing, so a click without a drag leaves no undo step. cancelGesture runs
// after every finish to reset the state.
void CanvasView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mouseReleaseEvent(event);
    return;
  }
  event->accept();
  switch (gesture_.kind) {
    case GestureKind::Drag:
      finishDrag();
      break;
    case GestureKind::Resize:
    case GestureKind::Rotate:
      finishTransform();
      break;
    case GestureKind::Band:
      // The release point is the band's final corner, because the last move event may lag behind
      // it.
      gesture_.pointer = toLabel(event->position());
      finishBand();
      break;
    case GestureKind::None:
    case GestureKind::Press:
      break;
  }
  cancelGesture();
  updateCursor(toLabel(event->position()));
}

// --- starting ---

void CanvasView::startTransform(const QPointF& labelPos, Handle handle, bool rotation) {
  // The starting frame and the target copies are fixed here. Every later move is computed from
  // them, not from the previous move, so rounding does not build up.
  gesture_.kind = rotation ? GestureKind::Rotate : GestureKind::Resize;
  gesture_.press = gesture_.pointer = labelPos;
  gesture_.handle = handle;
  gesture_.targets = transformTargets();
  gesture_.aspect = handlesFor(gesture_.targets).aspect;
  gesture_.startFrame = gesture_.frame = frameFor(gesture_.targets, scale_);
  // Start with resting views, so the targets can be drawn before the first move.
  for (const LabelElement& e : gesture_.targets) gesture_.views.append(restingView(e, scale_));
}

void CanvasView::startPress(const QPointF& labelPos, const LabelElement& element,
                            Qt::KeyboardModifiers modifiers) {
  const QString id = element.id;
  const bool locked = element.locked;
  QStringList selection = store_.selection();
  // Shift or Ctrl toggles the element. A plain click on an already selected element keeps the
  // whole selection, so a group can be dragged by any member.
  if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier)) {
    if (selection.contains(id))
      selection.removeAll(id);
    else
      selection.append(id);
    store_.select(selection);
  } else if (!selection.contains(id)) {
    store_.select({id});
  }
  // Locked elements can be selected but not moved; an element just toggled off stays put.
  if (locked || !store_.selection().contains(id)) return;
  gesture_.kind = GestureKind::Press;
  gesture_.press = gesture_.pointer = labelPos;
  gesture_.leadId = id;
}

void CanvasView::startBand(const QPointF& labelPos, Qt::KeyboardModifiers modifiers) {
  // Without Shift the selection clears at once. A band larger than 3 px then replaces the
  // selection either way, so Shift only keeps it for a click.
  if (!(modifiers & Qt::ShiftModifier)) store_.select({});
  gesture_.kind = GestureKind::Band;
  gesture_.press = gesture_.pointer = labelPos;
}

// --- moving ---

void CanvasView::moveDrag(const QPointF& labelPos) {
  gesture_.pointer = labelPos;
  // The total offset since the press, in label pixels.
  QPointF delta = labelPos - gesture_.press;
  guides_.clear();
  // Snapping runs only with snap on and exactly one unrotated element selected and moving.
  const bool snapping = store_.snap() && store_.selection().size() == 1 &&
                        gesture_.moving.size() == 1 && gesture_.moving.first().rotation == 0;
  if (snapping) {
    const LabelElement& e = gesture_.moving.first();
    const SnapCandidates& candidates = snapCandidates();
    const double step = store_.gridMm() * scale_;
    // Snap the moved position, then derive the offset back from it. Example: x 10 mm at scale 5 is
    // 50 px; with a delta of 13, 63 snaps to 65 and the delta becomes 15.
    const QPointF start(e.x * scale_, e.y * scale_);
    const AxisSnap x = snapAxis(start.x() + delta.x(), e.w * scale_, candidates.vertical, step);
    const AxisSnap y = snapAxis(start.y() + delta.y(), e.h * scale_, candidates.horizontal, step);
    delta = QPointF(x.position, y.position) - start;
    if (x.guide) guides_.append({true, *x.guide});
    if (y.guide) guides_.append({false, *y.guide});
  }
  // Only the offset is stored. Elements are written at release.
  gesture_.offset = delta;
}

void CanvasView::moveTransform(const QPointF& labelPos) {
  gesture_.pointer = labelPos;
  if (gesture_.kind == GestureKind::Resize) {
    // A box that would get too small keeps the last good one.
    if (const auto frame = resizeFrame(gesture_.startFrame, gesture_.handle,
                                       labelPos - gesture_.press, gesture_.aspect))
      gesture_.frame = *frame;
    gesture_.views =
        followFrame(gesture_.targets, gesture_.startFrame, gesture_.frame, scale_, gesture_.handle);
  } else {
    gesture_.frame =
        rotateFrame(gesture_.startFrame, pointerRotation(gesture_.startFrame, labelPos));
    gesture_.views = followFrame(gesture_.targets, gesture_.startFrame, gesture_.frame, scale_);
  }
}

// --- finishing ---

void CanvasView::finishDrag() {
  QList<QPair<QString, Json>> patches;
  for (const LabelElement& e : gesture_.moving) {
    // Convert the pixel offset back to mm. Example: 15 px at scale 5 adds 3 mm before rounding.
    patches.append({e.id, Json{{"x", document::roundMm(e.x + gesture_.offset.x() / scale_)},
                               {"y", document::roundMm(e.y + gesture_.offset.y() / scale_)}}});
  }
  // The gesture is cleared before the write, so the change notification the write raises finds no
  // gesture in progress.
  gesture_ = {};
  guides_.clear();
  writeGestureResult(patches);
}

void CanvasView::finishTransform() {
  QList<QPair<QString, Json>> patches;
  for (qsizetype i = 0; i < gesture_.targets.size(); ++i) {
    const LabelElement& e = gesture_.targets[i];
    // views[i] belongs to targets[i], since both lists were built in the same order. Symbols pass
    // their own aspect; other elements pass 1.
    const double aspect = e.symbol() ? render::symbolAspect(e.symbol()->symbolId) : 1;
    patches.append({e.id, transformEndPatch(e, gesture_.views[i], scale_, aspect)});
  }
  gesture_ = {};
  writeGestureResult(patches);
}

void CanvasView::writeGestureResult(const QList<QPair<QString, Json>>& patches) {
  // Only patches that change their element count: a drop on the starting place, or a resize
  // that came back to its size, is no edit and no undo step.
  QList<QPair<QString, Json>> changing;
  for (const auto& [id, patch] : patches) {
    const LabelElement* e = store_.current().findElement(id);
    // An element that no longer exists is skipped.
    if (e && document::applyElementPatch(*e, patch) != *e) changing.append({id, patch});
  }
  if (changing.isEmpty()) return;
  // writing_ keeps onTemplateChanged from cancelling a gesture because of this write.
  writing_ = true;
  store_.updateElements(changing, true);
  writing_ = false;
}

void CanvasView::finishBand() {
  // Normalised, so dragging up or left gives the same rectangle.
  const QRectF band = QRectF(gesture_.press, gesture_.pointer).normalized();
  // A band this small is a click on the surface, not a selection.
  if (band.width() > 3 || band.height() > 3)
    store_.select(elementsInBand(store_.current(), band, scale_));
}

// Drops the gesture without writing anything.
void CanvasView::cancelGesture() {
  gesture_ = {};
  if (!guides_.isEmpty()) guides_.clear();
  viewport()->update();
}

// The cursor follows the same order as a press. Locked elements keep the arrow, since they cannot
// be moved. The cursor is only set when its shape changes.
void CanvasView::updateCursor(const QPointF& labelPos) {
  Handle handle = Handle::BottomRight;
  bool rotation = false;
  Qt::CursorShape shape = Qt::ArrowCursor;
  if (handleAt(labelPos, &handle, &rotation)) {
    shape = rotation ? Qt::PointingHandCursor : cursorFor(handle);
  } else if (const LabelElement* e = elementAt(store_.current(), labelPos, scale_);
             e && !e->locked) {
    shape = Qt::SizeAllCursor;
  }
  if (viewport()->cursor().shape() != shape) viewport()->setCursor(shape);
}

}  // namespace kestrel::ui
