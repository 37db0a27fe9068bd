// Symbol table: food contact and material marks, textile care symbols.
#include "render/symbol_library_data.h"

#include <cmath>
#include <numbers>

namespace kestrel::render::symbol_data {

namespace {

QString qs(const char* text) {
  return QString::fromUtf8(text);
}

// Point at `degrees` from the +x axis towards +y: polar({50, 50}, 48, 0) is (98, 50).
QPointF polar(QPointF c, double r, double degrees) {
  const double a = degrees * std::numbers::pi / 180;
  return {c.x() + r * std::cos(a), c.y() + r * std::sin(a)};
}

void resinTriangle(SymbolShapes& s, const char* digit) {
  const QPointF corners[3] = {{50, 8}, {92, 86}, {8, 86}};
  for (int i = 0; i < 3; ++i) {
    const QPointF a = corners[i];
    const QPointF b = corners[(i + 1) % 3];
    const QPointF along = b - a;
    const double len = std::hypot(along.x(), along.y());
    const QPointF dir = along / len;
    // Each edge carries a bar over its middle 22–78 %. The first edge, from (50, 8) to (92, 86),
    // gets a bar from (59.24, 25.16) to (82.76, 68.84).
    const QPointF from = a + along * 0.22;
    const QPointF to = a + along * 0.78;
    s.bar(from.x(), from.y(), to.x(), to.y(), 8);
    // Arrowhead with its tip on the next corner, its base 18 back along the edge and 12 to either
    // side; solid makes the point order irrelevant.
    const QPointF base = b - dir * 18;
    const QPointF side(-dir.y() * 12, dir.x() * 12);
    solid(s, {b, base + side, base - side});
  }
  centredBlockText(s, qs(digit), 100, 100, 28, 6);
}

void washTub(SymbolShapes& s) {
  s.polygon({{14, 26}, {86, 26}, {74, 68}, {26, 68}});
  s.polygon({{24, 34}, {76, 34}, {68, 60}, {32, 60}}, true);
  s.bar(30, 46, 42, 50, 6);
  s.bar(46, 44, 58, 50, 6);
  s.bar(62, 46, 74, 50, 6);
}

void wash(QList<SymbolDef>& out, const char* id, const char* name, const char* digits) {
  SymbolMaker m(out, id, "care", name, 100, 118, 9);
  washTub(m.s);
  const QString text = qs(digits);
  // Centres the digits horizontally at x = (100 − width) / 2, at y 76 in the 118-high box.
  blockText(m.s, text, (100 - blockTextWidth(text, 32)) / 2, 76, 32);
}

// The deeper tub of the hand-wash and no-wash symbols, with a water line.
void deepTub(SymbolShapes& s) {
  s.polygon({{8, 40}, {92, 40}, {80, 94}, {20, 94}});
  s.polygon({{17, 48}, {83, 48}, {73, 86}, {27, 86}}, true);
  s.wave(24, 62, 52, 5, 6);
}

void squareFrame(SymbolShapes& s) {
  s.frame(6, 6, 88, 88, 7);
}

void bleachTriangle(SymbolShapes& s) {
  outline(s, {{50, 10}, {92, 88}, {8, 88}}, 8);
}

void iron(SymbolShapes& s, int dots) {
  outline(s, {{10, 86}, {92, 86}, {92, 46}, {40, 46}, {26, 52}, {16, 66}}, 7);
  s.stroke({{44, 46}, {48, 18}, {88, 18}, {88, 46}}, 7);
  // Dots spread over 36 units from x = 38: two dots land at 38 and 74, three at 38, 56 and 74, and
  // one dot sits alone at 56. Zero dots give a negative step, but the loop never runs.
  const double step = dots == 1 ? 0 : 36.0 / (dots - 1);
  const double first = dots == 1 ? 56 : 38;
  for (int i = 0; i < dots; ++i) s.circle(first + i * step, 67, 6.5);
}

}  // namespace

// Each block holds one maker, so its closing brace appends that symbol; the block order is the
// table order.
void appendFoodSymbols(QList<SymbolDef>& out) {
  {
    // A wine glass and a fork.
    SymbolMaker m(out, "food-contact", "food", "食品接触", 156, 72, 8, {"酒杯叉子"});
    m.s.moveTo(14, 2);
    m.s.lineTo(74, 2);
    // The chord from (14, 2) to (74, 2) is 60 = 2 × 30 long, so this arc is a half circle.
    m.s.arcTo(30, false, true, 14, 2);
    m.s.close();
    m.s.rect(41, 30, 6, 30);
    m.s.roundRect(22, 60, 44, 10, 3);
    // Four tines at x = 98, 110, 122 and 134.
    for (int i = 0; i < 4; ++i) m.s.rect(98 + 12 * i, 2, 6, 26);
    m.s.roundRect(98, 20, 42, 16, 8);
    m.s.bar(119, 34, 119, 66, 8);
  }
  {
    // The estimated sign: an open e with a long bar.
    SymbolMaker m(out, "estimate", "food", "定量 e 标志", 80, 100, 7, {"℮", "平均净含量"});
    m.s.arcBand(40, 50, 40, 31, 180, 180);
    m.s.rect(9, 46, 71, 8);
    m.s.arcBand(40, 50, 40, 31, 35, 125);
  }
  // resinNames, resinIds and digits are read by the same index, so all three must keep seven
  // entries in step.
  const char* resinNames[7] = {"塑料 1 PET", "塑料 2 HDPE", "塑料 3 PVC", "塑料 4 LDPE",
                               "塑料 5 PP",  "塑料 6 PS",   "塑料 7 其他"};
  const char* resinIds[7] = {"resin-1", "resin-2", "resin-3", "resin-4",
                             "resin-5", "resin-6", "resin-7"};
  const char* digits[7] = {"1", "2", "3", "4", "5", "6", "7"};
  for (int i = 0; i < 7; ++i) {
    SymbolMaker m(out, resinIds[i], "food", resinNames[i], 100, 100, 8);
    if (i == 0) m.addAlias("PET");
    resinTriangle(m.s, digits[i]);
  }
  {
    // Three arrows chasing round a circle.
    SymbolMaker m(out, "mobius", "food", "可回收", 100, 100, 8, {"循环"});
    const QPointF c(50, 50);
    for (int k = 0; k < 3; ++k) {
      // Three 84° bands start at −78°, 42° and 162°. Each arrowhead's tip sits 20° past its band's
      // end at radius 35, the middle of the 28–42 band, and its base spans radii 48 to 22.
      const double start = -78 + 120 * k;
      m.s.arcBand(50, 50, 42, 28, start, 84);
      const double end = start + 84;
      solid(m.s, {polar(c, 48, end), polar(c, 35, end + 20), polar(c, 22, end)});
    }
  }
  {
    // A plant under a circle broken at the top.
    SymbolMaker m(out, "radura", "food", "辐照", 100, 100, 9);
    m.s.arcBand(50, 50, 46, 38, 0, 180);
    // Five 24° dashes every 36° from 186° cover 186° to 354°, breaking up the top half of the
    // ring.
    for (int i = 0; i < 5; ++i) m.s.arcBand(50, 50, 46, 40, 186 + 36 * i, 24);
    lens(m.s, {50, 80}, {22, 58}, 24);
    lens(m.s, {78, 58}, {50, 80}, 24);
    m.s.circle(50, 46, 9);
  }
}

void appendCareSymbols(QList<SymbolDef>& out) {
  wash(out, "wash-30", "水洗 30℃", "30");
  wash(out, "wash-40", "水洗 40℃", "40");
  wash(out, "wash-60", "水洗 60℃", "60");
  {
    SymbolMaker m(out, "wash-hand", "care", "手洗", 100, 100, 9);
    deepTub(m.s);
    // A hand reaching down into the water: arm, palm, thumb and four fingers.
    m.s.bar(88, 7, 70, 22, 14);
    m.s.roundRect(46, 18, 30, 22, 9);
    m.s.bar(48, 26, 38, 36, 7);
    // Fingers at x = 50, 57.3, 64.6 and 71.9 end at y = 54, 52, 50 and 54 through i % 3.
    for (int i = 0; i < 4; ++i) m.s.bar(50 + 7.3 * i, 36, 50 + 7.3 * i, 54 - 2 * (i % 3), 6);
  }
  {
    SymbolMaker m(out, "wash-no", "care", "不可水洗", 100, 100, 9);
    deepTub(m.s);
    crossBars(m.s, 10, 10, 90, 94, 7);
  }
  {
    SymbolMaker m(out, "bleach", "care", "可漂白", 100, 100, 8);
    bleachTriangle(m.s);
  }
  {
    SymbolMaker m(out, "bleach-no", "care", "不可漂白", 100, 100, 8);
    bleachTriangle(m.s);
    crossBars(m.s, 16, 22, 84, 94, 7);
  }
  {
    SymbolMaker m(out, "tumble", "care", "可转笼干燥", 100, 100, 8);
    squareFrame(m.s);
    m.s.ring(50, 50, 30, 7);
  }
  {
    SymbolMaker m(out, "tumble-no", "care", "不可转笼", 100, 100, 8);
    squareFrame(m.s);
    m.s.ring(50, 50, 30, 7);
    crossBars(m.s, 8, 8, 92, 92, 7);
  }
  {
    SymbolMaker m(out, "dry-line", "care", "悬挂晾干", 100, 100, 8);
    squareFrame(m.s);
    // The arc is centred above the box at y = −30 and is symmetric about 90° (63.3 + 26.7). Its
    // outer edge reaches down to y = 56, and its ends lie near (11.4, 46.8) and (88.6, 46.8),
    // inside the frame.
    m.s.arcBand(50, -30, 86, 79, 63.3, 53.4);
  }
  {
    SymbolMaker m(out, "iron-1", "care", "低温熨烫", 100, 100, 8);
    iron(m.s, 1);
  }
  {
    SymbolMaker m(out, "iron-2", "care", "中温熨烫", 100, 100, 8);
    iron(m.s, 2);
  }
  {
    SymbolMaker m(out, "iron-3", "care", "高温熨烫", 100, 100, 8);
    iron(m.s, 3);
  }
  {
    SymbolMaker m(out, "iron-no", "care", "不可熨烫", 100, 100, 8);
    iron(m.s, 0);
    crossBars(m.s, 8, 8, 92, 92, 7);
  }
  {
    SymbolMaker m(out, "dryclean", "care", "可干洗", 100, 100, 8);
    m.s.ring(50, 50, 44, 8);
  }
  {
    SymbolMaker m(out, "dryclean-no", "care", "不可干洗", 100, 100, 8);
    m.s.ring(50, 50, 44, 8);
    crossBars(m.s, 14, 14, 86, 86, 8);
  }
}

}  // namespace kestrel::render::symbol_data
