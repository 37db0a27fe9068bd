// Hit areas of the element kinds, the band and select-all rules, and the preview contents and
// opacities the canvas draws with.
#include "document/element_factory.h"
#include "ui/canvas/element_hits.h"
#include "ui/canvas/preview_looks.h"

#include <gtest/gtest.h>

namespace kestrel::ui::canvas {
namespace {

using document::ElementType;
using document::Json;
using document::LabelElement;

// Builds the element through the factory with the overrides applied, then sets its box in
// millimetres, so these four values replace any box the overrides gave.
LabelElement at(ElementType type, double x, double y, double w, double h,
                const Json& overrides = Json::object()) {
  LabelElement e = document::makeElement(type, overrides);
  e.x = x;
  e.y = y;
  e.w = w;
  e.h = h;
  return e;
}

// Points are in pixels at 5 px per millimetre. The cases mark the reach: up to 12 px beyond the
// line's 1.5 px stroke or its end still hits, 12.1 px does not, and an unfilled rectangle answers
// only near its outline, not in its middle.
TEST(CanvasHits, EachKindAnswersWhereItShould) {
  // At S = 5. The line is 200 px long with a 1.5 px stroke centred 0.75 px below its top.
  const LabelElement line = at(ElementType::Line, 0, 0, 40, 0.3);
  // 150 × 75 px, transparent, 1.5 px outline.
  const LabelElement frame = at(ElementType::Rect, 0, 0, 30, 15);
  const LabelElement filled = at(ElementType::Rect, 0, 0, 30, 15, {{"fill", "#eeeeee"}});
  const LabelElement ring = at(ElementType::Ellipse, 0, 0, 10, 10);
  const LabelElement code = at(ElementType::Barcode, 0, 0, 10, 10, {{"kind", "qrcode"}});
  const LabelElement symbol = at(ElementType::Symbol, 0, 0, 10, 10);
  LabelElement turned = at(ElementType::Text, 10, 10, 20, 5);
  // The turn is about the top-left corner (50, 50) px: the 100 px width then runs down the y axis
  // and the 25 px height to the left.
  turned.rotation = 90;  // covers x 25…50 px and y 50…150 px
  struct Case {
    const char* what;
    const LabelElement& e;
    QPointF point;
    bool hit;
  };
  const Case cases[] = {
      {"line: 12 px beyond its stroke", line, {100, 13.5}, true},
      {"line: further", line, {100, 13.6}, false},
      {"line: past its end", line, {212, 0.75}, true},
      {"line: further past its end", line, {213, 0.75}, false},
      {"frame: middle of a transparent rectangle", frame, {75, 37}, false},
      {"frame: 10 px inside its outline", frame, {75, 10.75}, true},
      {"frame: 11 px inside", frame, {75, 11.8}, false},
      {"frame: outside near the outline", frame, {-10, 30}, true},
      {"filled rectangle: anywhere inside", filled, {75, 37}, true},
      {"ellipse: the corner of its box", ring, {1, 1}, true},
      {"code: anywhere in its box", code, {49, 1}, true},
      {"symbol: anywhere in its box", symbol, {1, 49}, true},
      {"symbol: outside", symbol, {51, 20}, false},
      {"turned text: inside its turned box", turned, {40, 140}, true},
      {"turned text: inside its unturned box only", turned, {140, 55}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(hitsElement(c.e, c.point, 5), c.hit) << c.what;
}

TEST(CanvasHits, TopmostVisibleElementWinsAndBandsTakeVisibleUnlockedOnes) {
  document::LabelTemplate t = document::newTemplate(60, 40);
  const LabelElement below = at(ElementType::Text, 0, 0, 20, 10);
  LabelElement above = at(ElementType::Text, 5, 5, 20, 10);
  LabelElement hidden = at(ElementType::Text, 0, 0, 30, 30);
  hidden.visible = false;
  LabelElement locked = at(ElementType::Text, 40, 0, 10, 10);
  locked.locked = true;
  LabelElement turned = at(ElementType::Text, 40, 20, 10, 5);
  turned.rotation = 90;
  // List order is stacking order: later entries lie above earlier ones where boxes overlap.
  t.elements = {below, above, hidden, locked, turned};

  // (30, 30) px is (6, 6) mm, inside both below and above, and the later one wins; (2, 2) mm lies
  // in below and hidden, and hidden is skipped.
  EXPECT_EQ(elementAt(t, {30, 30}, 5)->id, above.id);
  EXPECT_EQ(elementAt(t, {10, 10}, 5)->id, below.id);
  EXPECT_EQ(elementAt(t, {140, 140}, 5), nullptr);  // only the invisible one is there
  // (42, 2) mm is inside the locked element: a point lookup still returns locked elements.
  EXPECT_EQ(elementAt(t, {210, 10}, 5)->id, locked.id);

  struct Band {
    const char* what;
    QRectF rect;
    QStringList ids;
  };
  // The first band has its corners reversed yet covers 2…18 by 2…8 mm. The second starts exactly
  // at below's right edge, 100 px, and ends at y 20 px, short of above's top at 25 px.
  const Band bands[] = {
      {"overlapping two", {QPointF(90, 40), QPointF(10, 10)}, {below.id, above.id}},
      {"touching an edge is no overlap", {100, 0, 20, 20}, {}},
      {"locked and hidden are left out", {0, 0, 300, 200}, {below.id, above.id, turned.id}},
      // The band sees the unturned box (200…250, 100…125).
      {"the unturned box counts", {210, 110, 5, 5}, {turned.id}},
      {"not where it shows turned", {180, 140, 10, 10}, {}},
  };
  // Ids come in template order.
  for (const Band& b : bands) EXPECT_EQ(elementsInBand(t, b.rect, 5), b.ids) << b.what;
  EXPECT_EQ(selectableElements(t), (QStringList{below.id, above.id, turned.id}));
}

TEST(CanvasPreviewLooks, ContentsOfThePreviewRowAndOpacities) {
  document::LabelTemplate t = document::newTemplate(60, 40);
  LabelElement name = at(ElementType::Text, 0, 0, 20, 5, {{"text", "品名：{{品名}}"}});
  LabelElement code = at(ElementType::Barcode, 0, 10, 20, 10, {{"value", "{{编码}}"}});
  LabelElement conditional = at(ElementType::Text, 0, 0, 20, 5, {{"text", "促销"}});
  conditional.showIf = QStringLiteral("数量 > 5");
  LabelElement invisible = at(ElementType::Rect, 0, 0, 5, 5);
  invisible.visible = false;
  t.elements = {name, code, conditional, invisible};
  t.variableDefaults = {{QStringLiteral("品名"), QStringLiteral("默认")},
                        {QStringLiteral("编码"), QStringLiteral("000")},
                        {QStringLiteral("数量"), QStringLiteral("9")}};

  // Without a data source, placeholders are filled from variableDefaults and the condition is
  // tested against the default 9, so it stays opaque. The hidden element still gets an entry, at
  // kInvisibleOpacity.
  auto looks = previewLooks(t, std::nullopt, 0, Json::object());
  EXPECT_EQ(looks[name.id].content, QStringLiteral("品名：默认"));
  EXPECT_EQ(looks[code.id].content, QStringLiteral("000"));
  EXPECT_EQ(looks[name.id].opacity, 1);
  EXPECT_EQ(looks[conditional.id].opacity, 1);
  EXPECT_EQ(looks[invisible.id].opacity, kInvisibleOpacity);

  data::DataSource data;
  data.columns = {QStringLiteral("品名"), QStringLiteral("编码"), QStringLiteral("数量")};
  data.rows = {{{QStringLiteral("品名"), QStringLiteral("苹果")},
                {QStringLiteral("编码"), QStringLiteral("111")},
                {QStringLiteral("数量"), QStringLiteral("9")}},
               {{QStringLiteral("品名"), QStringLiteral("梨")},
                {QStringLiteral("编码"), QStringLiteral("222")},
                {QStringLiteral("数量"), QStringLiteral("2")}}};
  // Mapping each column to the variable of the same name lets row values reach the placeholders.
  for (const QString& column : data.columns) t.mapping.set(column, column);
  looks = previewLooks(t, data, 1, Json::object());
  EXPECT_EQ(looks[name.id].content, QStringLiteral("品名：梨"));
  EXPECT_EQ(looks[code.id].content, QStringLiteral("222"));
  // Row 1's 数量 of 2 fails the condition, so the element is dimmed, not dropped; row 0, with 9,
  // keeps full opacity.
  EXPECT_EQ(looks[conditional.id].opacity, kHiddenByConditionOpacity);
  EXPECT_EQ(previewLooks(t, data, 0, Json::object())[conditional.id].opacity, 1);
}

}  // namespace
}  // namespace kestrel::ui::canvas
