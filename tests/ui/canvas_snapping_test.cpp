// Snapping of a dragged element: guide candidates and the per-axis rule.
#include "document/element_factory.h"
#include "ui/canvas/snapping.h"

#include <gtest/gtest.h>

namespace kestrel::ui::canvas {
namespace {

using document::ElementType;
using document::LabelElement;

// Builds a rectangle from the factory and overwrites only its geometry and rotation, so every
// other field keeps the factory default; rotation defaults to 0.
LabelElement box(double x, double y, double w, double h, double rotation = 0) {
  LabelElement e = document::makeElement(ElementType::Rect);
  e.x = x;
  e.y = y;
  e.w = w;
  e.h = h;
  e.rotation = rotation;
  return e;
}

// Candidates come out in pixels at the scale passed in: at 5 px per millimetre the 60 × 40 label
// gives 0, 150, 300 across and 0, 100, 200 down, and other gives 200, 225, 250 and 20, 35, 50.
TEST(CanvasSnapping, CandidatesAreTheLabelThenOtherVisibleElementsInOrder) {
  document::LabelTemplate t = document::newTemplate(60, 40);
  LabelElement selected = box(1, 1, 10, 10);
  LabelElement other = box(40, 4, 10, 6);
  LabelElement hidden = box(2, 2, 2, 2);
  hidden.visible = false;
  // Turned a quarter about its top-left corner: it covers x 16…20 and y 5…15 on screen.
  LabelElement turned = box(20, 5, 10, 4, 90);
  t.elements = {selected, other, hidden, turned};

  const SnapCandidates c = snapCandidates(t, {selected.id}, 5);
  // The label comes first, then the other elements in list order. The selected box is left out and
  // the hidden one adds nothing. The turned one counts by its on-screen extent: 16…20 × 5…15 mm
  // gives 80, 90, 100 and 25, 50, 75.
  const QList<double> vertical = {0, 150, 300, 200, 225, 250, 80, 90, 100};
  const QList<double> horizontal = {0, 100, 200, 20, 35, 50, 25, 50, 75};
  ASSERT_EQ(c.vertical.size(), vertical.size());
  ASSERT_EQ(c.horizontal.size(), horizontal.size());
  for (qsizetype i = 0; i < vertical.size(); ++i) {
    EXPECT_NEAR(c.vertical[i], vertical[i], 1e-9) << i;
    EXPECT_NEAR(c.horizontal[i], horizontal[i], 1e-9) << i;
  }
}

TEST(CanvasSnapping, AxisRule) {
  struct Case {
    const char* what;
    double position;
    double size;
    QList<double> candidates;
    double step;
    double expected;
    std::optional<double> guide;
  };
  // Each candidate is tried against the left edge, the centre and the right edge, within 6 px
  // inclusive. For example, size 95 at 50 puts the right edge at 145, 5 px from 150, so the
  // position becomes 55. With no match the position rounds to the step: 143.5 / 5 = 28.7 gives
  // 145, and 33 / 12.5 = 2.64 gives 37.5.
  const Case cases[] = {
      {"a guide exactly 6 px away snaps", 144, 100, {150}, 5, 150, 150},
      {"6.5 px away falls back to the grid", 143.5, 100, {150}, 5, 145, std::nullopt},
      {"the right edge snaps", 50, 95, {150}, 5, 55, 150},
      {"the centre snaps", 100, 96, {150}, 5, 102, 150},
      {"equal distances: the first candidate wins", 105, 200, {100, 110}, 5, 100, 100},
      {"equal distances: left edge before right edge", 3, 300, {0, 300}, 5, 0, 0},
      {"candidate order decides, not the edge order", 3, 300, {300, 0}, 5, 0, 300},
      {"a nearer later candidate wins", 106, 200, {100, 104}, 5, 104, 104},
      {"no candidate: the grid", 12.4, 20, {}, 5, 10, std::nullopt},
      {"grid at a zoomed step", 33, 20, {}, 12.5, 37.5, std::nullopt},
  };
  for (const Case& c : cases) {
    const AxisSnap s = snapAxis(c.position, c.size, c.candidates, c.step);
    EXPECT_DOUBLE_EQ(s.position, c.expected) << c.what;
    EXPECT_EQ(s.guide, c.guide) << c.what;
  }
}

// 51.5 and 57.5 differ by 6 only up to rounding, so the threshold must accept a hair above 6 for
// the guide to be taken.
TEST(CanvasSnapping, GuideDistancesFromMillimetresStillCountAtTheThreshold) {
  // 10.3 mm and 11.5 mm at zoom 1 are 6 px apart give or take floating-point noise.
  const AxisSnap s = snapAxis(10.3 * 5, 0, {11.5 * 5}, 5);
  ASSERT_TRUE(s.guide.has_value());
  EXPECT_DOUBLE_EQ(s.position, 11.5 * 5);
}

}  // namespace
}  // namespace kestrel::ui::canvas
