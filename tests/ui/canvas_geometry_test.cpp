// Canvas measurements: surface size and label origin, fit zoom, code preview resolution,
// ruler ticks and grid lines.
#include "ui/canvas/canvas_geometry.h"

#include <gtest/gtest.h>

namespace kestrel::ui::canvas {
namespace {

TEST(CanvasGeometry, SurfaceScrollsOnlyWhenTheLabelNeedsMoreThanTwoPixelsExtra) {
  struct Case {
    QSizeF labelMm;
    double scale;
    QSize viewport;
    QSize surface;
    QPointF origin;
  };
  const Case cases[] = {
      // 300 × 200 px label centred in a roomy viewport.
      {{60, 40}, 5, {800, 600}, {800, 600}, {250, 200}},
      // Needs 418 × 318: wider than 400 + 2 and taller than 300 + 2, so both scroll.
      {{60, 40}, 5, {400, 300}, {418, 318}, {70, 70}},
      // 418 is not more than 416 + 2: no scrolling, and the origin keeps its 70 px.
      {{60, 40}, 5, {416, 316}, {416, 316}, {70, 70}},
      // A fractional need (419.5) is rounded up.
      {{60.3, 40}, 5, {400, 600}, {420, 600}, {70, 200}},
      // At zoom 2 the label alone is 600 × 400.
      {{60, 40}, 10, {1000, 500}, {1000, 518}, {200, 70}},
  };
  for (const Case& c : cases) {
    const SurfaceLayout layout = layoutSurface(c.labelMm, c.scale, c.viewport);
    EXPECT_EQ(layout.surface, c.surface) << c.viewport.width() << "x" << c.viewport.height();
    EXPECT_DOUBLE_EQ(layout.origin.x(), c.origin.x());
    EXPECT_DOUBLE_EQ(layout.origin.y(), c.origin.y());
  }
}

TEST(CanvasGeometry, FitZoomRoundsToFiveHundredthsWithinItsLimits) {
  struct Case {
    QSizeF labelMm;
    QSize viewport;
    double zoom;
  };
  const Case cases[] = {
      // 0.9 × min(882 / 300, 582 / 200) = 2.619 → 2.6
      {{60, 40}, {1000, 700}, 2.6},
      // 0.9 × min(382 / 500, 282 / 500) = 0.5076 → 0.5
      {{100, 100}, {500, 400}, 0.5},
      {{1000, 1000}, {1000, 700}, 0.3},
      {{5, 5}, {1000, 700}, 4},
      // A viewport smaller than the margins still gives the smallest fit.
      {{60, 40}, {100, 100}, 0.3},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(fitZoom(c.labelMm, c.viewport), c.zoom);
}

TEST(CanvasGeometry, CodePreviewResolutionFollowsTheScreenDensity) {
  struct Case {
    double scale;
    double ratio;
    double dpi;
  };
  const Case cases[] = {
      {5, 1, 203},    // 127 dpi on screen, raised to the minimum
      {12, 1, 325},   // 304.8 → 325
      {10, 2, 525},   // 508 → 525
      {5, 4, 400},    // ratio capped at 3: 381 → 400
      {40, 3, 600},   // capped
      {0.5, 1, 203},  // tiny zoom
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(codePreviewDpi(c.scale, c.ratio), c.dpi) << c.scale << " " << c.ratio;
  EXPECT_DOUBLE_EQ(cappedPixelRatio(2), 2);
  EXPECT_DOUBLE_EQ(cappedPixelRatio(3.5), 3);
  EXPECT_DOUBLE_EQ(cappedPixelRatio(0), 1);
}

TEST(CanvasGeometry, RulerTicksFollowTheScale) {
  struct Expect {
    int mm;
    double length;
    bool numbered;
  };
  struct Case {
    double lengthMm;
    double scale;
    qsizetype count;
    QList<Expect> samples;
  };
  const Case cases[] = {
      // S ≥ 8: every millimetre, numbers every 10.
      {30, 8, 31, {{0, 10, true}, {1, 3, false}, {5, 6, false}, {10, 10, true}, {30, 10, true}}},
      // 3 ≤ S < 8: every 2 mm, numbers every 10.
      {60, 5, 31, {{0, 10, true}, {2, 3, false}, {4, 3, false}, {10, 10, true}, {60, 10, true}}},
      // S < 3: every 5 mm, numbers every 20.
      {60, 2, 13, {{5, 6, false}, {10, 6, false}, {20, 10, true}, {40, 10, true}}},
      // The end is inclusive within 0.01 mm...
      {59.995, 5, 31, {{60, 10, true}}},
      // ...and not beyond.
      {59.98, 5, 30, {{58, 3, false}}},
  };
  for (const Case& c : cases) {
    const QList<RulerTick> ticks = rulerTicks(c.lengthMm, c.scale);
    ASSERT_EQ(ticks.size(), c.count) << c.lengthMm << " at " << c.scale;
    for (const Expect& e : c.samples) {
      const auto it = std::find_if(ticks.begin(), ticks.end(),
                                   [&](const RulerTick& t) { return t.mm == e.mm; });
      ASSERT_NE(it, ticks.end()) << e.mm;
      EXPECT_EQ(it->length, e.length) << e.mm;
      EXPECT_EQ(it->numbered, e.numbered) << e.mm;
    }
  }
}

TEST(CanvasGeometry, GridLinesEveryStepWithEveryFifthStrong) {
  const QList<GridLine> lines = gridLines(300, 5);
  ASSERT_EQ(lines.size(), 61);
  EXPECT_TRUE(lines[0].strong);
  EXPECT_FALSE(lines[1].strong);
  EXPECT_TRUE(lines[5].strong);
  EXPECT_DOUBLE_EQ(lines[60].offset, 300);
  EXPECT_EQ(gridLines(299.995, 5).size(), 61);  // 0.01 px tolerance
  EXPECT_EQ(gridLines(299.98, 5).size(), 60);
  EXPECT_EQ(gridLines(8, 4).size(), 3);
  EXPECT_TRUE(gridLines(300, 3.9).isEmpty());  // too dense to draw
}

}  // namespace
}  // namespace kestrel::ui::canvas
