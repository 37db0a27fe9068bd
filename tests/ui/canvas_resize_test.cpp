// Resizing and rotating with the handles: the aspect rules of codes, symbols and pictures,
// round circles, lines that keep their thickness, the minimum box, rotation snapping, and
// each gesture as one undo step.
#include "canvas_fixture.h"

#include "document/arrange.h"
#include "render/symbol_library.h"

#include <cmath>
#include <numbers>

namespace kestrel::ui::testing {
namespace {

using document::ElementType;
using document::Json;
using document::LabelElement;
using document::roundMm;

class CanvasResizeTest : public CanvasFixture {};

TEST_F(CanvasResizeTest, HandlesResizeByTheAspectRuleOfEachKind) {
  LabelElement keptImage = elementAt(ElementType::Image, 10, 10, 20, 10);
  keptImage.image()->keepAspect = true;
  LabelElement symbol = elementAt(ElementType::Symbol, 10, 10, 21.4, 10);
  symbol.symbol()->symbolId = QStringLiteral("ce");
  const double ceAspect = render::symbolAspect(QStringLiteral("ce"));
  ASSERT_DOUBLE_EQ(ceAspect, 2.14);
  // Corner drags of kept-aspect boxes move along the diagonal: the scale is the projection of
  // the moved corner (relative to the fixed one) on the diagonal.
  const double qrScale = (95.0 * 75 + 80 * 75) / (75.0 * 75 * 2);
  const double symbolScale = (107.0 * 107 + 80 * 50) / (107.0 * 107 + 50 * 50);

  struct Case {
    const char* what;
    LabelElement e;
    QPointF handleMm;
    QPoint by;
    double x, y, w, h;
  };
  const Case cases[] = {
      {"qr code keeps its square",
       elementAt(ElementType::Barcode, 10, 10, 15, 15, {{"kind", "qrcode"}}),
       {25, 25},
       {20, 5},
       10,
       10,
       roundMm(15 * qrScale),
       roundMm(15 * qrScale)},
      {"symbol keeps its drawing's aspect from its height",
       symbol,
       {31.4, 20},
       {0, 30},
       10,
       10,
       roundMm(10 * symbolScale * ceAspect),
       roundMm(10 * symbolScale)},
      {"picture keeping its aspect", keptImage, {30, 20}, {20, 0}, 10, 10, 23.2, 11.6},
      {"text is free",
       elementAt(ElementType::Text, 10, 10, 10, 5),
       {20, 15},
       {20, 10},
       10,
       10,
       14,
       7},
      {"text from the top-left corner",
       elementAt(ElementType::Text, 10, 10, 10, 5),
       {10, 10},
       {10, -5},
       12,
       9,
       8,
       6},
      {"circle grows round from a side handle",
       elementAt(ElementType::Ellipse, 10, 10, 10, 10),
       {20, 15},
       {25, 7},
       10,
       10,
       15,
       15},
      {"circle shrinks round from a side handle",
       elementAt(ElementType::Ellipse, 10, 10, 10, 10),
       {20, 15},
       {-20, 0},
       10,
       10,
       6,
       6},
      {"line keeps its thickness",
       elementAt(ElementType::Line, 10, 20, 40, 0.3),
       {50, 20.15},
       {-50, 30},
       10,
       20,
       30,
       0.3},
  };
  for (const Case& c : cases) {
    showCanvas({c.e});
    const LabelElement before = element(c.e.id);
    store->select({c.e.id});
    drag(at(c.handleMm.x(), c.handleMm.y()), c.by);
    const LabelElement& e = element(c.e.id);
    EXPECT_DOUBLE_EQ(e.x, c.x) << c.what;
    EXPECT_DOUBLE_EQ(e.y, c.y) << c.what;
    EXPECT_DOUBLE_EQ(e.w, c.w) << c.what;
    EXPECT_DOUBLE_EQ(e.h, c.h) << c.what;
    EXPECT_EQ(store->past().size(), 1) << c.what;
    store->undo();
    EXPECT_EQ(element(c.e.id), before) << c.what;
  }
}

TEST_F(CanvasResizeTest, CodesHaveNoSideHandles) {
  const LabelElement qr = elementAt(ElementType::Barcode, 10, 10, 15, 15, {{"kind", "qrcode"}});
  showCanvas({qr});
  store->select({qr.id});
  // Where a side handle would be, the press grabs the code itself and moves it.
  drag(at(25, 17.5), QPoint(-10, 0));
  EXPECT_DOUBLE_EQ(element(qr.id).x, 8);
  EXPECT_DOUBLE_EQ(element(qr.id).w, 15);
}

TEST_F(CanvasResizeTest, TooSmallABoxKeepsTheLastGoodOne) {
  const LabelElement text = elementAt(ElementType::Text, 10, 10, 10, 5);
  showCanvas({text});
  store->select({text.id});
  // 50 px wide: 30 px narrower is 20 px; 48 px narrower would be 2 px, under the 4 px minimum.
  const QPoint handle = at(20, 15);
  drag(handle, {handle + QPoint(-30, 0), handle + QPoint(-48, 0)});
  EXPECT_DOUBLE_EQ(element(text.id).w, 4);
  EXPECT_DOUBLE_EQ(element(text.id).h, 5);
}

TEST_F(CanvasResizeTest, SeveralElementsScaleWithTheirCommonFrame) {
  const LabelElement a = elementAt(ElementType::Rect, 10, 10, 10, 10);
  const LabelElement b = elementAt(ElementType::Barcode, 30, 20, 10, 10);
  showCanvas({a, b});
  store->select({a.id, b.id});
  // The frame runs from (10, 10) to (40, 30) mm; its right side moves 30 mm.
  drag(at(40, 20), QPoint(150, 0));
  EXPECT_DOUBLE_EQ(element(a.id).x, 10);
  EXPECT_DOUBLE_EQ(element(a.id).w, 20);
  EXPECT_DOUBLE_EQ(element(b.id).x, 50);
  EXPECT_DOUBLE_EQ(element(b.id).w, 20);
  EXPECT_DOUBLE_EQ(element(b.id).h, 10);
  EXPECT_EQ(store->past().size(), 1);
}

TEST_F(CanvasResizeTest, RotationSnapsAndTurnsAboutTheCentre) {
  const LabelElement text = elementAt(ElementType::Text, 10, 10, 20, 10);
  // The box is 100 × 50 px from (50, 50) px: its centre is at (100, 75) px, the rotation
  // handle 28 px above the top edge's middle, at (100, 22) px.
  const QPointF centre(100, 75);
  struct Case {
    const char* what;
    QPoint pointer;  // relative to the centre
    double rotation;
  };
  const double free = std::atan2(-50.0, 87.0) * 180 / std::numbers::pi + 90;
  const Case cases[] = {
      {"1.7° past a quarter turn snaps to it", {100, 3}, 90},
      {"3° short of straight down snaps", {5, 100}, 180},
      {"60° stays", {87, -50}, roundMm(free)},
  };
  for (const Case& c : cases) {
    showCanvas({text});
    store->select({text.id});
    const QPoint handle = at(20, 4.4);
    drag(handle,
         {handle + QPoint(3, 0), (view->viewportPoint({0, 0}) + centre).toPoint() + c.pointer});
    const LabelElement& e = element(text.id);
    EXPECT_DOUBLE_EQ(e.rotation, c.rotation) << c.what;
    EXPECT_DOUBLE_EQ(e.w, 20) << c.what;
    EXPECT_DOUBLE_EQ(e.h, 10) << c.what;
    // The centre stays where it was (to the 0.01 mm of the stored position).
    const double r = e.rotation * std::numbers::pi / 180;
    const double cx = e.x + 10 * std::cos(r) - 5 * std::sin(r);
    const double cy = e.y + 10 * std::sin(r) + 5 * std::cos(r);
    EXPECT_NEAR(cx, 20, 0.01) << c.what;
    EXPECT_NEAR(cy, 15, 0.01) << c.what;
    EXPECT_EQ(store->past().size(), 1) << c.what;
  }
}

}  // namespace
}  // namespace kestrel::ui::testing
