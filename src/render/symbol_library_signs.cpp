// Symbol table: electrical and battery marks, transport handling marks, safety and
// everyday signs.
#include "render/symbol_library_data.h"

#include <cmath>
#include <numbers>

namespace kestrel::render::symbol_data {

namespace {

QPointF polar(QPointF c, double r, double degrees) {
  const double a = degrees * std::numbers::pi / 180;
  return {c.x() + r * std::cos(a), c.y() + r * std::sin(a)};
}

// A bar along the ray at `degrees`, from radius `from` to radius `to`.
void radialBar(SymbolShapes& s, QPointF c, double from, double to, double degrees, double t) {
  const QPointF a = polar(c, from, degrees);
  const QPointF b = polar(c, to, degrees);
  s.bar(a.x(), a.y(), b.x(), b.y(), t);
}

// The triangle of the warning sign; its opening holds a pictogram around (50, 64).
void warningTriangle(SymbolShapes& s) {
  s.polygon({{50, 6}, {6, 94}, {94, 94}});
  s.polygon({{50, 24}, {20, 84}, {80, 84}}, true);
}

void prohibitionRing(SymbolShapes& s) {
  s.ring(50, 50, 46, 7);
}

void prohibitionSlash(SymbolShapes& s) {
  s.bar(22, 78, 78, 22, 7);
}

void verticalWave(SymbolShapes& s, double x, double top, double bottom, double amplitude,
                  double t) {
  QList<QPointF> points;
  // 21 points cover two full sine periods from top to bottom. In the hot mark, x = 40 puts point 2
  // at (42.85, 48.6) and point 5 back on the axis at y 52.5.
  for (int i = 0; i <= 20; ++i)
    points.append({x + std::sin(2 * std::numbers::pi * i / 10.0) * amplitude,
                   top + (bottom - top) * i / 20.0});
  s.stroke(points, t);
}

}  // namespace

void appendElectricalSymbols(QList<SymbolDef>& out) {
  {
    SymbolMaker m(out, "ac", "elec", "交流", 100, 70, 6, {"AC"});
    m.s.wave(6, 35, 88, 26, 10);
  }
  {
    SymbolMaker m(out, "dc", "elec", "直流", 100, 70, 6, {"DC"});
    m.s.rect(4, 14, 92, 12);
    // Dashes at x = 4, 38 and 72, each 24 wide, so the last one ends at 96 like the bar above.
    for (int i = 0; i < 3; ++i) m.s.rect(4 + 34 * i, 44, 24, 12);
  }
  {
    SymbolMaker m(out, "earth", "elec", "保护接地", 100, 100, 8);
    m.s.ring(50, 50, 46, 6);
    m.s.rect(46, 14, 8, 38);
    // Bars 56, 38 and 20 wide, each centred on x = 50 like the 8-wide stem that starts at y 14.
    m.s.rect(22, 52, 56, 8);
    m.s.rect(31, 64, 38, 8);
    m.s.rect(40, 76, 20, 8);
  }
  {
    SymbolMaker m(out, "class2", "elec", "双重绝缘", 100, 100, 8);
    m.s.frame(4, 4, 92, 92, 8);
    m.s.frame(26, 26, 48, 48, 8);
  }
  {
    SymbolMaker m(out, "hot", "elec", "热表面", 100, 100, 8);
    warningTriangle(m.s);
    for (double x : {40.0, 50.0, 60.0}) verticalWave(m.s, x, 46, 72, 3, 4.5);
    m.s.rect(32, 74, 36, 5);
  }
  {
    // A house with a thing inside it.
    SymbolMaker m(out, "indoor", "elec", "仅室内使用", 100, 100, 8);
    outline(m.s, {{50, 6}, {94, 42}, {94, 94}, {6, 94}, {6, 42}}, 8);
    m.s.rect(34, 52, 32, 30);
  }
  {
    SymbolMaker m(out, "voltage", "elec", "危险电压", 100, 100, 8);
    warningTriangle(m.s);
    solid(m.s, {{53, 40}, {40, 64}, {50, 64}, {44, 81}, {62, 55}, {52, 55}, {58, 41}});
  }
  {
    // A hand struck through inside the warning triangle.
    SymbolMaker m(out, "esd", "elec", "静电敏感", 100, 100, 8, {"ESD"});
    warningTriangle(m.s);
    m.s.roundRect(40, 58, 20, 18, 4);
    m.s.rect(40, 46, 4, 14);
    m.s.rect(45.3, 42, 4, 18);
    m.s.rect(50.6, 43, 4, 17);
    m.s.rect(56, 48, 4, 12);
    m.s.bar(41, 68, 33, 58, 4);
    m.s.bar(30, 80, 70, 42, 4);
  }
  {
    // The bin takes 86 of the 112-unit height; the bar below runs from y 96 to 102.
    SymbolMaker m(out, "battery", "elec", "电池单独回收", 100, 112, 10, {"电池"});
    weeeBin(m.s);
    m.s.rect(20, 96, 60, 6);
  }
  {
    SymbolMaker m(out, "battery-pb", "elec", "含铅电池", 100, 130, 11);
    weeeBin(m.s);
    m.s.rect(18, 94, 64, 6);
    // "Pb": the block font has no lower-case b, so the b is drawn here in font units.
    const double size = 26;
    // The text is 142 font units wide, which at size 26 is 36.92, so x = 31.54. The b is placed 74
    // font units past x, at 50.78, with scale 0.26.
    const double width = (62 + 12 + 68) * size / 100;
    const double x = (100 - width) / 2;
    const double y = 103;
    blockText(m.s, QStringLiteral("P"), x, y, size);
    m.s.setPlacement(x + (62 + 12) * size / 100, y, size / 100);
    m.s.rect(0, 0, 18, 100);
    m.s.ring(38, 70, 30, 18);
    // Ends the font-unit placement that was begun for the b.
    m.s.resetPlacement();
  }
  {
    SymbolMaker m(out, "laser", "elec", "激光警告", 100, 100, 10);
    warningTriangle(m.s);
    const QPointF c(46, 68);
    m.s.circle(c.x(), c.y(), 5);
    // Twelve rays every 30° from 15°, from radius 8 out to 14 on even i and to 11 on odd i, so
    // long and short rays alternate.
    for (int i = 0; i < 12; ++i) radialBar(m.s, c, 8, i % 2 == 0 ? 14 : 11, 15 + 30 * i, 2.5);
    // The beam is 3 high, centred on y = 68, and runs right from the centre to x 68.
    m.s.rect(46, 66.5, 22, 3);
  }
}

void appendShippingSymbols(QList<SymbolDef>& out) {
  {
    // A wine glass cracked in two.
    SymbolMaker m(out, "fragile", "ship", "易碎", 80, 100, 10, {"玻璃"});
    const QPointF c(40, 4);
    const QList<QPointF> crack{{38, 4}, {44, 14}, {36, 22}, {42, 30}, {40, 38}};
    QList<QPointF> left{{6, 4}};
    for (const QPointF& p : crack) left.append(p - QPointF(2, 0));
    // Each half of the bowl is a run of points on a radius-34 circle around (40, 4) joined to the
    // crack. The left run steps 8.6° from 93.4° to 179.4°, eleven points ending near (6, 4.4); the
    // right run starts at 0°.
    for (double a = 93.4; a <= 180; a += 8.6) left.append(polar(c, 34, a));
    QList<QPointF> right{{74, 4}};
    for (double a = 0; a <= 86.6; a += 8.66) right.append(polar(c, 34, a));
    for (qsizetype i = crack.size() - 1; i >= 0; --i) right.append(crack[i] + QPointF(2, 0));
    // The crack is shifted 2 left for one half and 2 right for the other, leaving a gap 4 wide,
    // and solid fixes each half's winding.
    solid(m.s, left);
    solid(m.s, right);
    m.s.rect(37, 36, 6, 54);
    m.s.roundRect(14, 88, 52, 9, 3);
  }
  {
    SymbolMaker m(out, "this-way-up", "ship", "向上", 100, 100, 10, {"此面向上"});
    for (double x : {30.0, 70.0}) {
      m.s.polygon({{x, 4}, {x + 18, 32}, {x - 18, 32}});
      m.s.rect(x - 5, 32, 10, 52);
    }
    m.s.rect(6, 88, 88, 8);
  }
  {
    // An umbrella in the rain.
    SymbolMaker m(out, "keep-dry", "ship", "防潮", 100, 100, 10, {"保持干燥", "雨伞"});
    m.s.moveTo(14, 52);
    // The canopy's chord of 72 equals 2 × 36, so it is a half circle. The three return arcs each
    // span 24 = 2 × 12 with the sweep reversed, which gives half-circle scallops.
    m.s.arcTo(36, false, true, 86, 52);
    m.s.arcTo(12, false, false, 62, 52);
    m.s.arcTo(12, false, false, 38, 52);
    m.s.arcTo(12, false, false, 14, 52);
    m.s.close();
    m.s.rect(47, 52, 6, 32);
    m.s.arcBand(40, 84, 13, 7, 0, 180);
    m.s.bar(16, 6, 12, 14, 4);
    m.s.bar(34, 4, 30, 12, 4);
    m.s.bar(70, 4, 66, 12, 4);
    m.s.bar(88, 6, 84, 14, 4);
  }
  {
    SymbolMaker m(out, "no-sun", "ship", "避光", 100, 100, 9);
    prohibitionRing(m.s);
    m.s.circle(50, 50, 12);
    // Eight rays 45° apart from 22.5°, running from radius 18 to 29 around a sun disc of radius
    // 12.
    for (int i = 0; i < 8; ++i) radialBar(m.s, {50, 50}, 18, 29, 22.5 + 45 * i, 5);
    prohibitionSlash(m.s);
  }
  {
    SymbolMaker m(out, "no-stack", "ship", "禁止堆码", 100, 100, 9);
    m.s.rect(14, 56, 72, 38);
    m.s.frame(22, 6, 56, 40, 6);
    crossBars(m.s, 16, 4, 84, 48, 6);
  }
  {
    SymbolMaker m(out, "stack-limit", "ship", "限堆层数", 100, 100, 9);
    m.s.rect(10, 6, 80, 8);
    // Crates 24 high at y 20, 46 and 72 leave gaps of 2 between them.
    for (int i = 0; i < 3; ++i) m.s.frame(26, 20 + 26 * i, 48, 24, 5);
  }
  {
    SymbolMaker m(out, "no-hook", "ship", "禁用手钩", 100, 100, 9);
    // A cargo hook: cross handle, shank and the curve with its point.
    m.s.rect(36, 4, 42, 10);
    m.s.rect(52, 14, 10, 44);
    m.s.arcBand(40, 58, 22, 12, 0, 180);
    // The hook's point, at x = 23, rises from the middle of the left end of the half ring, whose
    // band spans radii 12 to 22.
    m.s.bar(23, 58, 23, 44, 10);
    crossBars(m.s, 10, 14, 90, 94, 6);
  }
  {
    SymbolMaker m(out, "cog", "ship", "重心", 100, 100, 9);
    m.s.stroke({{6, 28}, {6, 6}, {28, 6}}, 6);
    m.s.stroke({{72, 6}, {94, 6}, {94, 28}}, 6);
    m.s.stroke({{94, 72}, {94, 94}, {72, 94}}, 6);
    m.s.stroke({{28, 94}, {6, 94}, {6, 72}}, 6);
    m.s.ring(50, 50, 30, 5);
    // Two quarter sectors of radius 30, one from the centre rightwards and one leftwards, fill
    // opposite quadrants inside the ring.
    m.s.moveTo(50, 50);
    m.s.lineTo(80, 50);
    m.s.arcTo(30, false, true, 50, 80);
    m.s.close();
    m.s.moveTo(50, 50);
    m.s.lineTo(20, 50);
    m.s.arcTo(30, false, true, 50, 20);
    m.s.close();
  }
  {
    // An arrow down to a tear line on top of a box.
    SymbolMaker m(out, "open-here", "ship", "由此开启", 100, 100, 8);
    m.s.rect(45, 2, 10, 12);
    m.s.polygon({{50, 30}, {34, 14}, {66, 14}});
    for (int i = 0; i < 5; ++i) m.s.rect(6 + 19 * i, 34, 12, 5);
    m.s.frame(8, 46, 84, 48, 6);
  }
}

void appendSafetySymbols(QList<SymbolDef>& out) {
  {
    SymbolMaker m(out, "warning", "safe", "警告", 100, 100, 9, {"注意", "三角"});
    warningTriangle(m.s);
    m.s.rect(46, 36, 8, 28);
    m.s.circle(50, 74, 5);
  }
  {
    SymbolMaker m(out, "no-flame", "safe", "禁止明火", 100, 100, 9);
    prohibitionRing(m.s);
    prohibitionSlash(m.s);
    // The ring and the slash are flushed as their own default part, so the flame becomes a
    // separate path.
    m.part();
    // A flame: round at the foot, its tip curling up to the right, a small tongue beside.
    m.s.moveTo(32, 66);
    m.s.arcTo(46, false, true, 62, 12);
    m.s.arcTo(56, false, false, 68, 66);
    m.s.arcTo(18, false, true, 32, 66);
    m.s.close();
    lens(m.s, {30, 62}, {36, 36}, 18);
  }
  {
    SymbolMaker m(out, "radiation", "safe", "电离辐射", 100, 100, 9);
    m.s.circle(50, 50, 9);
    // Three 60° blades 120° apart, with 60° gaps between them, around a disc of radius 9.
    for (double start : {240.0, 0.0, 120.0}) m.s.arcBand(50, 50, 46, 14, start, 60);
  }
  {
    SymbolMaker m(out, "check", "safe", "勾", 100, 100, 8);
    m.s.stroke({{8, 50}, {38, 84}, {92, 14}}, 14);
  }
  {
    SymbolMaker m(out, "cross", "safe", "叉", 100, 100, 8);
    crossBars(m.s, 14, 14, 86, 86, 14);
  }
  {
    SymbolMaker m(out, "scissors", "safe", "剪刀", 100, 100, 8, {"裁切"});
    m.s.ring(26, 78, 17, 6);
    m.s.ring(74, 78, 17, 6);
    m.s.bar(34, 62, 74, 6, 8);
    m.s.bar(66, 62, 26, 6, 8);
  }
  {
    SymbolMaker m(out, "phone", "safe", "电话", 100, 100, 8);
    m.s.arcBand(50, 56, 44, 30, 200, 140);
    m.s.roundRect(2, 40, 32, 16, 6);
    m.s.roundRect(66, 40, 32, 16, 6);
    m.s.polygon({{28, 58}, {72, 58}, {94, 96}, {6, 96}});
    m.s.circle(50, 77, 10, true);
  }
  {
    SymbolMaker m(out, "snow", "safe", "雪花", 100, 100, 8);
    const QPointF c(50, 50);
    for (int i = 0; i < 6; ++i) {
      // Six arms every 60° from 90°. Each arm forks at radius 26 into two branches 14 long, turned
      // 45° to either side.
      const double arm = 90 + 60 * i;
      radialBar(m.s, c, 0, 44, arm, 7);
      const QPointF fork = polar(c, 26, arm);
      for (double turn : {-45.0, 45.0}) {
        const QPointF tip = polar(fork, 14, arm + turn);
        m.s.bar(fork.x(), fork.y(), tip.x(), tip.y(), 6);
      }
    }
  }
  {
    SymbolMaker m(out, "arrow-up", "safe", "箭头向上", 64, 100, 8);
    // The head spans x 2–62 down to y 38, and the 20-wide shaft is centred at x = 32, the middle
    // of the 64-wide box.
    m.s.polygon({{32, 2}, {62, 38}, {42, 38}, {42, 98}, {22, 98}, {22, 38}, {2, 38}});
  }
}

}  // namespace kestrel::render::symbol_data
