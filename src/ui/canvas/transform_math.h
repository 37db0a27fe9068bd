// Resizing and rotating on the canvas: which handles a selection gets, how a handle drag
// reshapes the transform frame, how each element follows the frame while the gesture lasts,
// and the patch written when it ends. Pure functions in screen pixels measured from the
// label's top-left corner; only the final patch is in millimetres.
#pragma once

#include "document/label_template.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <optional>

namespace kestrel::ui::canvas {

enum class Handle {
  TopLeft,
  TopCenter,
  TopRight,
  MiddleLeft,
  MiddleRight,
  BottomLeft,
  BottomCenter,
  BottomRight
};

// "top-left", "top-center", … "bottom-right".
QString handleName(Handle handle);

// How a frame keeps its proportions while a handle moves.
enum class AspectRule {
  Free,
  Kept,    // corner handles move along the frame's diagonal
  Circle,  // both sides scale by one factor (the dragged side's, or the larger at a corner)
};

struct HandleSet {
  QList<Handle> handles;
  AspectRule aspect = AspectRule::Free;
};

// The handles for the elements a transform acts on (the selected, unlocked ones): a line gets
// its two side handles; a QR code, Data Matrix, Aztec code, a picture that keeps its aspect or
// a symbol gets the four corners with the aspect kept; anything else, and every selection of
// several, all eight. A circle alone keeps round. Nothing for no elements.
HandleSet handlesFor(const QList<document::LabelElement>& targets);

// The transform frame: a box turned by `rotation` degrees about its top-left corner.
struct Frame {
  QPointF origin;
  double width = 0;
  double height = 0;
  double rotation = 0;

  QPointF map(const QPointF& local) const;  // frame coordinates to label pixels
  QPointF centre() const { return map(QPointF(width / 2, height / 2)); }
};

// The point of the frame a handle sits on, in frame coordinates.
QPointF handlePoint(const Frame& frame, Handle handle);
// Where the rotation handle sits, `distance` pixels above the top edge's middle.
QPointF rotationHandlePoint(const Frame& frame, double distance);

// One element alone: its own box. Several: the upright bounds of their turned boxes.
Frame frameFor(const QList<document::LabelElement>& targets, double scale);

// The frame after the handle moved by `delta` label pixels; nothing when the move would make
// it narrower than 4 px or lower than 1 px (the frame then stays as it was). A side already
// below its minimum (a thin line at a low zoom) may keep its size.
std::optional<Frame> resizeFrame(const Frame& start, Handle handle, const QPointF& delta,
                                 AspectRule aspect);

// The rotation for a pointer at `pointer`: the direction from the centre, the rotation handle
// pointing up at 0°; snapped to multiples of 45° within 5°. In [0, 360).
double pointerRotation(const Frame& frame, const QPointF& pointer);
double snapRotation(double degrees);

// The frame turned about its centre to `rotation`.
Frame rotateFrame(const Frame& start, double rotation);

// How an element shows during a transform: its top-left (the rotation origin), its box before
// scaling, its rotation and the scale drawn on top. Text and rectangles take a new box
// instead of a scale (their text and strokes do not stretch); circles scale evenly.
struct ElementView {
  QPointF position;
  double width = 0;
  double height = 0;
  double rotation = 0;
  double scaleX = 1;
  double scaleY = 1;
};

ElementView restingView(const document::LabelElement& element, double scale);

// Each target carried along when the frame goes from `from` to `to`; `handle` is the handle
// being dragged (nothing while rotating), which decides a circle's one factor.
QList<ElementView> followFrame(const QList<document::LabelElement>& targets, const Frame& from,
                               const Frame& to, double scale,
                               std::optional<Handle> handle = std::nullopt);

// The element fields written when the transform ends: x, y, w, h, rotation in millimetres and
// degrees rounded to 0.01, with each kind's size rules. `symbolAspect` is the width / height
// of a symbol's drawing (ignored for other kinds).
document::Json transformEndPatch(const document::LabelElement& element, const ElementView& view,
                                 double scale, double symbolAspect);

}  // namespace kestrel::ui::canvas
