// Transform math: handle sets, frame resizing with its aspect rules and minimum, rotation
// snapping, elements following the frame, and the patch written at the end.
#include "document/element_factory.h"
#include "ui/canvas/transform_math.h"

#include <gtest/gtest.h>

namespace kestrel::ui::canvas {
namespace {

using document::ElementType;
using document::Json;
using document::LabelElement;

// Creates an element of the given type with the factory defaults and overrides, then moves it to
// the origin; its size stays as the factory set it.
LabelElement element(ElementType type, const Json& overrides = Json::object()) {
  LabelElement e = document::makeElement(type, overrides);
  e.x = 0;
  e.y = 0;
  return e;
}

// A missing frame means the resize was refused, so presence is asserted first; the frame's
// rotation is not compared.
void expectFrame(const std::optional<Frame>& f, QPointF origin, double w, double h,
                 const char* what) {
  ASSERT_TRUE(f.has_value()) << what;
  EXPECT_NEAR(f->origin.x(), origin.x(), 1e-9) << what;
  EXPECT_NEAR(f->origin.y(), origin.y(), 1e-9) << what;
  EXPECT_NEAR(f->width, w, 1e-9) << what;
  EXPECT_NEAR(f->height, h, 1e-9) << what;
}

// Lines get only their two end handles. Codes that must stay square, aspect-keeping images and
// symbols get the four corners with the aspect kept. Everything else gets eight handles, and an
// ellipse marked as a circle gets the Circle rule.
TEST(CanvasTransform, HandlesPerSelection) {
  const QList<Handle> corners = {Handle::TopLeft, Handle::TopRight, Handle::BottomLeft,
                                 Handle::BottomRight};
  struct Case {
    const char* what;
    LabelElement e;
    qsizetype handles;
    AspectRule aspect;
  };
  // An image straight from the factory is expected to keep its aspect; clearing keepAspect makes
  // it stretch freely.
  LabelElement keptImage = element(ElementType::Image);
  LabelElement freeImage = element(ElementType::Image);
  freeImage.image()->keepAspect = false;
  LabelElement oval = element(ElementType::Ellipse);
  oval.ellipse()->circle = false;
  const Case cases[] = {
      {"line", element(ElementType::Line), 2, AspectRule::Free},
      {"qr", element(ElementType::Barcode, {{"kind", "qrcode"}}), 4, AspectRule::Kept},
      {"data matrix", element(ElementType::Barcode, {{"kind", "datamatrix"}}), 4, AspectRule::Kept},
      {"aztec", element(ElementType::Barcode, {{"kind", "azteccode"}}), 4, AspectRule::Kept},
      {"pdf417", element(ElementType::Barcode, {{"kind", "pdf417"}}), 8, AspectRule::Free},
      {"code128", element(ElementType::Barcode), 8, AspectRule::Free},
      {"image keeping its aspect", keptImage, 4, AspectRule::Kept},
      {"image stretching", freeImage, 8, AspectRule::Free},
      {"symbol", element(ElementType::Symbol), 4, AspectRule::Kept},
      {"circle", element(ElementType::Ellipse), 8, AspectRule::Circle},
      {"ellipse", oval, 8, AspectRule::Free},
      {"text", element(ElementType::Text), 8, AspectRule::Free},
  };
  for (const Case& c : cases) {
    const HandleSet set = handlesFor({c.e});
    EXPECT_EQ(set.handles.size(), c.handles) << c.what;
    EXPECT_EQ(set.aspect, c.aspect) << c.what;
    // A four-handle set must be exactly the corners, in the order top-left, top-right,
    // bottom-left, bottom-right.
    if (c.handles == 4) {
      EXPECT_EQ(set.handles, corners) << c.what;
    }
  }
  const HandleSet line = handlesFor({element(ElementType::Line)});
  EXPECT_EQ(line.handles, (QList<Handle>{Handle::MiddleLeft, Handle::MiddleRight}));
  EXPECT_EQ(handleName(line.handles.first()), QStringLiteral("middle-left"));
  // A mixed selection falls back to all eight handles and a free aspect, although the code alone
  // would keep its aspect.
  const HandleSet several =
      handlesFor({element(ElementType::Barcode, {{"kind", "qrcode"}}), element(ElementType::Line)});
  EXPECT_EQ(several.handles.size(), 8);
  EXPECT_EQ(several.aspect, AspectRule::Free);
  EXPECT_TRUE(handlesFor({}).handles.isEmpty());
}

// Frames are given as origin, width, height and rotation in pixels, and a refused resize returns
// no frame.
TEST(CanvasTransform, ResizingTheFrame) {
  const Frame box{QPointF(0, 0), 100, 50, 0};
  const Frame square{QPointF(0, 0), 100, 100, 0};
  // Turned a quarter: its width runs down the screen.
  const Frame turned{QPointF(100, 0), 100, 50, 90};
  struct Case {
    const char* what;
    Frame start;
    Handle handle;
    QPointF delta;
    AspectRule aspect;
    QPointF origin;
    double w, h;
  };
  // Kept aspect projects the drag on the diagonal: (20, 0) on (100, 50) gives 2000 / 12500 = 0.16,
  // so 116 × 58. At a corner the Circle rule takes the larger factor, 1.3 against 1.1, giving 130.
  // A side handle on a circle resizes both sides, and the top handle moves the origin up by 20.
  const Case cases[] = {
      {"bottom-right free", box, Handle::BottomRight, {20, 10}, AspectRule::Free, {0, 0}, 120, 60},
      {"top-left free", box, Handle::TopLeft, {10, 10}, AspectRule::Free, {10, 10}, 90, 40},
      {"side handle moves one side",
       box,
       Handle::MiddleRight,
       {15, 40},
       AspectRule::Free,
       {0, 0},
       115,
       50},
      {"narrowest allowed", box, Handle::MiddleRight, {-96, 0}, AspectRule::Free, {0, 0}, 4, 50},
      {"kept aspect projects on the diagonal",
       box,
       Handle::BottomRight,
       {20, 0},
       AspectRule::Kept,
       {0, 0},
       116,
       58},
      {"kept aspect from the top-left",
       box,
       Handle::TopLeft,
       {-10, -5},
       AspectRule::Kept,
       {-10, -5},
       110,
       55},
      {"circle shrinks with a side handle",
       square,
       Handle::MiddleRight,
       {-50, 0},
       AspectRule::Circle,
       {0, 0},
       50,
       50},
      {"circle grows upwards from the top handle",
       square,
       Handle::TopCenter,
       {0, -20},
       AspectRule::Circle,
       {0, -20},
       120,
       120},
      {"circle takes the larger factor at a corner",
       square,
       Handle::BottomRight,
       {30, 10},
       AspectRule::Circle,
       {0, 0},
       130,
       130},
      {"turned frame: its width follows the screen's y",
       turned,
       Handle::BottomRight,
       {0, 20},
       AspectRule::Free,
       {100, 0},
       120,
       50},
      {"turned frame: moving its left edge moves the origin",
       turned,
       Handle::TopLeft,
       {0, 10},
       AspectRule::Free,
       {100, 10},
       90,
       50},
  };
  for (const Case& c : cases)
    expectFrame(resizeFrame(c.start, c.handle, c.delta, c.aspect), c.origin, c.w, c.h, c.what);

  // Narrower than 4 px or lower than 1 px is refused, also when flipped over.
  EXPECT_FALSE(resizeFrame(box, Handle::MiddleRight, {-97, 0}, AspectRule::Free));
  // A height of 50 − 49.5 = 0.5 is under the 1 px minimum.
  EXPECT_FALSE(resizeFrame(box, Handle::BottomCenter, {0, -49.5}, AspectRule::Free));
  // Dragging the left edge 150 px right would leave a width of −50, a flip, which is refused
  // rather than mirrored.
  EXPECT_FALSE(resizeFrame(box, Handle::MiddleLeft, {150, 0}, AspectRule::Free));
  // Projected on the diagonal this drag is −12350 / 12500 = −0.988, leaving a 1.2 × 0.6 frame,
  // which is too small.
  EXPECT_FALSE(resizeFrame(box, Handle::BottomRight, {-99, -49}, AspectRule::Kept));
  // A line 0.3 px thick (a thin rule at 20 % zoom) still resizes along its length, but never
  // gets thinner or flips.
  const Frame rule{QPointF(0, 0), 100, 0.3, 0};
  // A height already under the minimum does not block a change that leaves the height as it is.
  expectFrame(resizeFrame(rule, Handle::MiddleRight, {20, 0}, AspectRule::Free), {0, 0}, 120, 0.3,
              "thin rule");
  // 0.3 − 0.1 = 0.2 is thinner than the rule already is, so the change is refused.
  EXPECT_FALSE(resizeFrame(rule, Handle::BottomCenter, {0, -0.1}, AspectRule::Free));
  // A width of 3 is under the 4 px minimum whatever the height.
  EXPECT_FALSE(resizeFrame(rule, Handle::MiddleRight, {-97, 0}, AspectRule::Free));
}

// Angles wrap into 0…360, so −3 and 357 both land near 0 and 400 becomes 40. They then snap to the
// nearest multiple of 45 only within 5 degrees inclusive: 50 and 95 snap, 95.1 and 39.9 do not.
TEST(CanvasTransform, RotationSnapsWithinFiveDegrees) {
  struct Case {
    double in, out;
  };
  for (const Case c :
       {Case{3, 0}, Case{357, 0}, Case{-3, 0}, Case{44, 45}, Case{50, 45}, Case{95, 90},
        Case{95.1, 95.1}, Case{39.9, 39.9}, Case{180, 180}, Case{310.5, 315}, Case{400, 45}})
    EXPECT_NEAR(snapRotation(c.in), c.out, 1e-9) << c.in;

  // Rotation is the pointer's angle clockwise from straight up around the centre (50, 50). At (53,
  // −10) the raw 2.86 degrees snaps to 0, while (80, −10) gives atan(30 / 60) = 26.57 degrees, too
  // far from 45 to snap.
  const Frame f{QPointF(0, 0), 100, 100, 0};
  struct Pointer {
    QPointF at;
    double rotation;
  };
  for (const Pointer p : {Pointer{{50, -10}, 0}, Pointer{{110, 50}, 90}, Pointer{{50, 110}, 180},
                          Pointer{{-10, 50}, 270}, Pointer{{53, -10}, 0}})
    EXPECT_NEAR(pointerRotation(f, p.at), p.rotation, 1e-9) << p.at.x() << "," << p.at.y();
  EXPECT_NEAR(pointerRotation(f, {80, -10}), 26.565051177, 1e-6);
}

// Turning the 100 × 50 frame 90 degrees about its centre (50, 25) carries the origin's offset
// (−50, −25) to (25, −50). The origin lands at (75, −25) and the centre stays put.
TEST(CanvasTransform, RotatingTurnsAboutTheCentre) {
  const Frame f = rotateFrame({QPointF(0, 0), 100, 50, 0}, 90);
  EXPECT_NEAR(f.origin.x(), 75, 1e-9);
  EXPECT_NEAR(f.origin.y(), -25, 1e-9);
  EXPECT_NEAR(f.centre().x(), 50, 1e-9);
  EXPECT_NEAR(f.centre().y(), 25, 1e-9);
}

// Each element is mapped through the change from one frame to the other at 5 px per millimetre.
// Widening 100 to 200 with the right handle doubles x, so text at 10 mm (50 px) moves to 100 px
// while y stays 50.
TEST(CanvasTransform, ElementsFollowTheFrame) {
  LabelElement text = element(ElementType::Text);
  text.x = 10;  // 50 px at S = 5
  text.y = 10;
  text.w = 10;
  text.h = 4;
  LabelElement code = element(ElementType::Barcode);
  code.w = 20;
  code.h = 20;
  LabelElement circle = element(ElementType::Ellipse);
  circle.w = circle.h = 10;
  const QList<LabelElement> targets = {text, code, circle};
  const Frame from{QPointF(0, 0), 100, 100, 0};
  const Frame wider{QPointF(0, 0), 200, 100, 0};

  const QList<ElementView> views = followFrame(targets, from, wider, 5, Handle::MiddleRight);
  ASSERT_EQ(views.size(), 3);
  EXPECT_EQ(views[0].position, QPointF(100, 50));
  EXPECT_DOUBLE_EQ(views[0].width, 100);  // text takes the width, not a scale
  EXPECT_DOUBLE_EQ(views[0].height, 20);
  EXPECT_DOUBLE_EQ(views[0].scaleX, 1);
  // A code stretches instead: only the axis the handle moved is scaled.
  EXPECT_DOUBLE_EQ(views[1].scaleX, 2);
  EXPECT_DOUBLE_EQ(views[1].scaleY, 1);
  EXPECT_DOUBLE_EQ(views[2].scaleX, 2);  // a circle stays round
  EXPECT_DOUBLE_EQ(views[2].scaleY, 2);

  // Halving the width shrinks the circle to 0.5 on both axes, so it stays round.
  const Frame narrower{QPointF(0, 0), 50, 100, 0};
  const QList<ElementView> shrunk = followFrame(targets, from, narrower, 5, Handle::MiddleRight);
  EXPECT_DOUBLE_EQ(shrunk[2].scaleY, 0.5);
  // The text's 50 px width times 1/100 would be 0.5 px; it is held at 2 px instead.
  EXPECT_DOUBLE_EQ(followFrame({text}, from, {QPointF(), 1, 1, 0}, 5)[0].width, 2);  // floor

  // With no handle given, the views follow a pure rotation: each position turns about the frame
  // centre and takes the frame's 90 degrees.
  const QList<ElementView> turned = followFrame(targets, from, rotateFrame(from, 90), 5);
  EXPECT_NEAR(turned[0].position.x(), 50, 1e-9);  // (50, 50) about (50, 50) stays
  EXPECT_NEAR(turned[0].rotation, 90, 1e-9);
  EXPECT_NEAR(turned[1].position.x(), 100, 1e-9);  // (0, 0) goes to (100, 0)
  EXPECT_NEAR(turned[1].position.y(), 0, 1e-9);
}

// The patch turns a pixel view back into millimetres at 5 px per mm and has exactly five keys.
// Each element type has its own rule for whether the view box or the scale sets its size.
TEST(CanvasTransform, EndPatchRules) {
  // The lambda takes the scales before rotation, while ElementView puts rotation before the two
  // scales.
  auto view = [](QPointF pos, double w, double h, double sx, double sy, double rotation = 0) {
    return ElementView{pos, w, h, rotation, sx, sy};
  };
  LabelElement text = element(ElementType::Text);
  LabelElement rect = element(ElementType::Rect);
  LabelElement code = element(ElementType::Barcode);
  code.w = 40;
  code.h = 12;
  LabelElement line = element(ElementType::Line);
  line.w = 40;
  LabelElement thinLine = line;
  thinLine.h = 0.05;
  LabelElement symbol = element(ElementType::Symbol);
  symbol.w = 10;
  symbol.h = 8;
  LabelElement circle = element(ElementType::Ellipse);
  circle.w = circle.h = 10;
  // aspect is width over height. A circle uses whichever scale moved further from 1: 1.5 beats 1.2
  // and gives 15, and the tie 1.2 against 0.8 goes to the width, giving 12. A line keeps its
  // thickness whatever its scaleY, but never below 0.1 mm.
  struct Case {
    const char* what;
    LabelElement e;
    ElementView v;
    double aspect;
    double x, y, w, h, rotation;
  };
  // Text at (15, 25), 150 × 40 px becomes (3, 5), 30 × 8 mm. The code's own 40 × 12 mm times 1.5
  // and 0.5 gives 60 × 6, ignoring the view box. A rect's 2 px is 0.4 mm, raised to 0.5. A symbol
  // takes height 8 × 1.5 = 12 and width 12 × 1.25 = 15. At the 0.5 minimum its width of 0.625
  // comes out as 0.63.
  const Case cases[] = {
      {"text takes its view box", text, view({15, 25}, 150, 40, 1, 1), 1, 3, 5, 30, 8, 0},
      {"rect minimum 0.5 mm", rect, view({0, 0}, 2, 2, 1, 1), 1, 0, 0, 0.5, 0.5, 0},
      {"code scales its box", code, view({0, 0}, 200, 60, 1.5, 0.5), 1, 0, 0, 60, 6, 0},
      {"line keeps its thickness", line, view({0, 0}, 200, 1.5, 0.5, 3), 1, 0, 0, 20, 0.3, 0},
      {"line height at least 0.1", thinLine, view({0, 0}, 200, 0.25, 1, 1), 1, 0, 0, 40, 0.1, 0},
      {"symbol width from height", symbol, view({0, 0}, 50, 40, 1, 1.5), 1.25, 0, 0, 15, 12, 0},
      {"symbol height at least 0.5", symbol, view({0, 0}, 50, 40, 1, 0.01), 1.25, 0, 0, 0.63, 0.5,
       0},
      {"circle grows evenly", circle, view({0, 0}, 50, 50, 1.3, 1.3), 1, 0, 0, 13, 13, 0},
      {"circle: the side that changed more", circle, view({0, 0}, 50, 50, 1.2, 1.5), 1, 0, 0, 15,
       15, 0},
      {"circle: width wins a tie", circle, view({0, 0}, 50, 50, 1.2, 0.8), 1, 0, 0, 12, 12, 0},
      {"rotation rounded to 0.01", code, view({0, 0}, 200, 60, 1, 1, 33.3333), 1, 0, 0, 40, 12,
       33.33},
  };
  for (const Case& c : cases) {
    const Json patch = transformEndPatch(c.e, c.v, 5, c.aspect);
    EXPECT_DOUBLE_EQ(patch["x"].get<double>(), c.x) << c.what;
    EXPECT_DOUBLE_EQ(patch["y"].get<double>(), c.y) << c.what;
    EXPECT_DOUBLE_EQ(patch["w"].get<double>(), c.w) << c.what;
    EXPECT_DOUBLE_EQ(patch["h"].get<double>(), c.h) << c.what;
    EXPECT_DOUBLE_EQ(patch["rotation"].get<double>(), c.rotation) << c.what;
    // Only these five keys are written, and nothing else of the element appears in the patch.
    EXPECT_EQ(patch.size(), 5u) << c.what;
  }
}

}  // namespace
}  // namespace kestrel::ui::canvas
