// The built-in pictures drawn after the published pictograms: the GHS hazard diamonds (red
// border, white ground, near-black pictogram), the limited-quantity mark and the lithium
// battery marks. Shapes are built as symbol path text with the symbol library's primitives,
// parsed once, and filled layer by layer in their fixed colours.
#include "render/builtin_picture_drawings.h"

#include "render/symbol_library_data.h"
#include "render/symbol_path.h"
#include "render/symbol_shapes.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>
#include <mutex>
#include <numbers>

namespace kestrel::render::builtin_drawings {
namespace {

using symbol_data::solid;

struct Layer {
  QPainterPath path;
  QColor colour;
};
using Drawing = QList<Layer>;

// Collects shapes and ends them as one filled layer of a colour.
class Builder {
 public:
  SymbolShapes s;

  void fill(const char* colour) {
    if (s.isEmpty()) return;
    const SymbolPathParse parsed = parseSymbolPath(s.take());
    if (!parsed.path) return;
    // Shapes of one layer join under the non-zero rule, as in the symbol library: reversed
    // shapes punch holes, overlapping ones add up.
    QPainterPath path = *parsed.path;
    path.setFillRule(Qt::WindingFill);
    layers_.append({path, QColor(QString::fromLatin1(colour))});
  }
  void fillPath(const QPainterPath& path, const char* colour) {
    layers_.append({path, QColor(QString::fromLatin1(colour))});
  }
  Drawing take() { return std::move(layers_); }

 private:
  Drawing layers_;
};

constexpr double kPi = std::numbers::pi;

QPointF polar(QPointF centre, double r, double degrees) {
  const double a = degrees * kPi / 180;
  return centre + QPointF(std::cos(a) * r, std::sin(a) * r);
}

QPointF rotated(QPointF p, QPointF centre, double degrees) {
  const double a = degrees * kPi / 180;
  const QPointF d = p - centre;
  return centre + QPointF(d.x() * std::cos(a) - d.y() * std::sin(a),
                          d.x() * std::sin(a) + d.y() * std::cos(a));
}

QList<QPointF> rotated(const QList<QPointF>& points, QPointF centre, double degrees) {
  QList<QPointF> out;
  for (const QPointF& p : points) out.append(rotated(p, centre, degrees));
  return out;
}

// A smooth outline traced as points: cubic curves sampled finely enough that, at six times the
// drawing size, no facet shows.
class Trace {
 public:
  explicit Trace(QPointF start) { points_.append(start); }
  Trace& line(QPointF p) {
    points_.append(p);
    return *this;
  }
  Trace& curve(QPointF c1, QPointF c2, QPointF p, int steps = 24) {
    const QPointF p0 = points_.last();
    for (int i = 1; i <= steps; ++i) {
      const double t = double(i) / steps, u = 1 - t;
      points_.append(u * u * u * p0 + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * p);
    }
    return *this;
  }
  const QList<QPointF>& points() const { return points_; }

 private:
  QList<QPointF> points_;
};

// An ellipse as a polygon.
QList<QPointF> ellipse(QPointF centre, double rx, double ry, double rotationDeg = 0) {
  QList<QPointF> out;
  for (int i = 0; i < 96; ++i) {
    const double a = 2 * kPi * i / 96;
    out.append(rotated(centre + QPointF(std::cos(a) * rx, std::sin(a) * ry), centre, rotationDeg));
  }
  return out;
}

// The flame shared by the flammable, oxidising and battery pictures: a tall main tongue
// leaning a little right, a lower tongue each side, a round foot. Designed 56 wide and 92 high
// with its foot at the origin; placed by the foot's centre, width and height.
QList<QPointF> flame(QPointF foot, double w, double h) {
  const auto at = [&](double x, double y) {
    return QPointF(foot.x() + x / 56.0 * w, foot.y() + y / 92.0 * h);
  };
  Trace t(at(0, 0));
  t.curve(at(-16, 0), at(-28, -9), at(-28, -26))
      .curve(at(-28, -42), at(-26, -56), at(-21, -68))
      .curve(at(-18, -58), at(-15, -51), at(-10, -45))
      .curve(at(-11, -64), at(-5, -82), at(6, -92))
      .curve(at(4, -76), at(15, -62), at(20, -50))
      .curve(at(21, -56), at(23, -60), at(26, -64))
      .curve(at(31, -48), at(29, -38), at(28, -26))
      .curve(at(28, -9), at(16, 0), at(0, 0));
  return t.points();
}

void ghsFrame(Builder& b) {
  b.s.polygon({{100, 4}, {196, 100}, {100, 196}, {4, 100}});
  b.fill(kGhsRed);
  b.s.polygon({{100, 18}, {182, 100}, {100, 182}, {18, 100}});
  b.fill("#ffffff");
}

void explodingBomb(Builder& b) {
  // The bomb low on the left, its fuse towards the burst, fragments flying up and right.
  b.s.circle(82, 124, 20);
  b.s.polygon(rotated(QList<QPointF>{{93, 100}, {101, 100}, {101, 112}, {93, 112}}, {97, 106}, 45));
  const QPointF centre(114, 88);
  // Fragments: wedges from the burst's centre outwards, kept within the white diamond.
  const double angles[] = {-175, -150, -122, -96, -70, -44, -18, 8, 34, 62};
  const double reach[] = {40, 44, 48, 50, 50, 48, 46, 44, 40, 32};
  for (int i = 0; i < 10; ++i) {
    double r = reach[i];
    QPointF tip = polar(centre, r, angles[i]);
    while (std::abs(tip.x() - 100) + std::abs(tip.y() - 100) > 72 && r > 20)
      tip = polar(centre, r -= 1, angles[i]);
    const QPointF left = polar(centre, 14, angles[i] - 9);
    const QPointF right = polar(centre, 14, angles[i] + 9);
    solid(b.s, {left, tip, right});
  }
  // Small pieces between the fragments.
  for (double a : {-136.0, -83.0, -31.0, 21.0}) {
    const QPointF p = polar(centre, 28, a);
    solid(b.s,
          {polar(p, 4.5, a - 90), polar(p, 5, a), polar(p, 4.5, a + 90), polar(p, 3, a + 180)});
  }
  b.fill(kNearBlack);
}

void flameOnBar(Builder& b) {
  solid(b.s, flame({100, 132}, 56, 90));
  b.s.rect(70, 138, 60, 9);
  b.fill(kNearBlack);
}

void flameOverCircle(Builder& b) {
  b.s.ring(100, 116, 21, 9);
  b.fill(kNearBlack);
  // The flame stands on the ring: its foot covers the ring's top, the ring stays open.
  solid(b.s, flame({100, 100}, 46, 62));
  b.s.rect(72, 141, 56, 9);
  b.fill(kNearBlack);
}

void gasCylinder(Builder& b) {
  // A cylinder lying on its side, valve to the left, tilted a little; a light stripe along the
  // body gives it its roundness. Drawn long, then scaled and turned into place.
  const QPointF centre(102, 109);
  const auto place = [&](const QList<QPointF>& points) {
    QList<QPointF> out;
    for (const QPointF& p : points) out.append(centre + (p - centre) * 0.84);
    return rotated(out, centre, -14);
  };
  Trace body({72, 90});
  body.line({132, 90})
      .curve({145, 90}, {152, 99}, {152, 109})
      .curve({152, 119}, {145, 128}, {132, 128})
      .line({72, 128})
      .curve({64, 128}, {60, 122}, {59, 116})
      .line({52, 116})
      .line({52, 102})
      .line({59, 102})
      .curve({60, 96}, {64, 90}, {72, 90});
  solid(b.s, place(body.points()));
  solid(b.s, place({{40, 96}, {52, 96}, {52, 122}, {40, 122}}));
  solid(b.s, place({{43, 89}, {49, 89}, {49, 96}, {43, 96}}));
  b.fill(kNearBlack);
  solid(b.s, place({{76, 97}, {134, 97}, {134, 101}, {76, 101}}));
  b.fill("#ffffff");
}

// A test tube as an outline: closed round end at `bottom`, open mouth at `mouth`.
void testTube(SymbolShapes& s, QPointF bottom, QPointF mouth, double width, double t) {
  const QPointF d = mouth - bottom;
  const double len = std::hypot(d.x(), d.y());
  const QPointF u = d / len;
  const QPointF n(-u.y(), u.x());
  const double r = width / 2;
  QList<QPointF> centreLine;
  centreLine.append(mouth + n * r);
  for (int i = 0; i <= 16; ++i) {
    const double a = kPi * i / 16;
    centreLine.append(bottom + n * (r * std::cos(a)) - u * (r * std::sin(a)));
  }
  centreLine.append(mouth - n * r);
  s.stroke(centreLine, t);
  // The lip.
  s.bar((mouth + n * (r + 3)).x(), (mouth + n * (r + 3)).y(), (mouth - n * (r + 3)).x(),
        (mouth - n * (r + 3)).y(), t);
}

void drop(SymbolShapes& s, QPointF centre, double r) {
  s.circle(centre.x(), centre.y(), r);
  solid(s, {centre + QPointF(-r * 0.86, -r * 0.5), centre + QPointF(0, -r * 2.4),
            centre + QPointF(r * 0.86, -r * 0.5)});
}

void corrosion(Builder& b) {
  // Two tubes pouring: on the left onto a surface, on the right onto a hand, both eaten away.
  testTube(b.s, {74, 54}, {89, 78}, 10, 3.5);
  b.fill(kNearBlack);
  testTube(b.s, {126, 54}, {111, 78}, 10, 3.5);
  b.fill(kNearBlack);
  drop(b.s, {89, 92}, 3);
  drop(b.s, {89, 104}, 2.4);
  drop(b.s, {111, 92}, 3);
  drop(b.s, {111, 104}, 2.4);
  // The surface with a pit where the drops land.
  Trace surface({58, 116});
  surface.line({84, 116})
      .curve({85, 124}, {93, 124}, {94, 116})
      .line({97, 116})
      .line({97, 131})
      .line({58, 131});
  solid(b.s, surface.points());
  // The hand, seen from the side with the fingers to the right, eaten where the drops land.
  Trace palm({101, 116});
  palm.line({106, 116})
      .curve({107, 123}, {115, 123}, {116, 116})
      .line({126, 116})
      .line({126, 134})
      .line({101, 134});
  solid(b.s, palm.points());
  b.s.bar(124, 118.5, 139, 118.5, 4.6);
  b.s.bar(124, 123.3, 141, 123.3, 4.6);
  b.s.bar(124, 128.1, 139, 128.1, 4.6);
  b.s.bar(124, 132.2, 135, 132.2, 4);
  b.s.bar(121, 117, 128, 109, 5);
  b.fill(kNearBlack);
}

void skull(Builder& b) {
  // Crossed bones behind, with two knobs at every end.
  const QPointF ends[4] = {{75, 114}, {125, 142}, {125, 114}, {75, 142}};
  for (int i = 0; i < 4; i += 2) {
    b.s.bar(ends[i].x(), ends[i].y(), ends[i + 1].x(), ends[i + 1].y(), 8);
    for (int e = 0; e < 2; ++e) {
      const QPointF p = ends[i + e], q = ends[i + 1 - e];
      const QPointF d = (p - q) / std::hypot((p - q).x(), (p - q).y());
      const QPointF n(-d.y(), d.x());
      const QPointF a = p + d * 2 + n * 4.6, c = p + d * 2 - n * 4.6;
      b.s.circle(a.x(), a.y(), 5);
      b.s.circle(c.x(), c.y(), 5);
    }
  }
  // The skull: cranium, cheekbones narrowing to the jaw, with eyes, nose and teeth cut out.
  Trace head({100, 50});
  head.curve({116, 50}, {126, 62}, {126, 76})
      .curve({126, 86}, {121, 92}, {116, 95})
      .line({115, 108})
      .curve({115, 112}, {112, 114}, {108, 114})
      .line({92, 114})
      .curve({88, 114}, {85, 112}, {85, 108})
      .line({84, 95})
      .curve({79, 92}, {74, 86}, {74, 76})
      .curve({74, 62}, {84, 50}, {100, 50});
  solid(b.s, head.points());
  b.fill(kNearBlack);
  b.s.polygon(ellipse({90, 78}, 7.5, 8));
  b.s.polygon(ellipse({110, 78}, 7.5, 8));
  b.s.polygon({{100, 88}, {104.5, 96}, {95.5, 96}});
  for (double x : {94.5, 100.0, 105.5}) b.s.rect(x - 1.2, 103, 2.4, 11);
  b.fill("#ffffff");
}

void exclamation(Builder& b) {
  b.s.polygon({{90.5, 50}, {109.5, 50}, {105, 124}, {95, 124}});
  b.s.circle(100, 140, 9.5);
  b.fill(kNearBlack);
}

void healthHazard(Builder& b) {
  b.s.circle(100, 62, 14);
  Trace torso({91, 80});
  torso.line({109, 80})
      .curve({122, 80}, {134, 86}, {137, 100})
      .line({139, 116})
      .line({122, 152})
      .line({78, 152})
      .line({61, 116})
      .line({63, 100})
      .curve({66, 86}, {78, 80}, {91, 80});
  solid(b.s, torso.points());
  b.fill(kNearBlack);
  // The burst on the chest: eight long rays and eight short ones.
  QList<QPointF> star;
  const QPointF centre(100, 120);
  for (int i = 0; i < 32; ++i) {
    const double a = -90 + i * 11.25;
    const double r = i % 2 ? 6 : (i % 4 == 0 ? 22 : 13);
    star.append(polar(centre, r, a));
  }
  solid(b.s, star);
  b.fill("#ffffff");
}

void environment(Builder& b) {
  // A dead tree on the left, bare branches; a dead fish on its back on the right; the ground.
  b.s.polygon({{70, 132}, {81, 132}, {78, 58}, {74.5, 58}});
  b.fill(kNearBlack);
  b.s.stroke({{76.5, 100}, {62, 86}, {57, 74}}, 4.2);
  b.fill(kNearBlack);
  b.s.stroke({{77.5, 88}, {91, 73}, {94, 61}}, 4.2);
  b.fill(kNearBlack);
  b.s.stroke({{76.5, 76}, {66, 64}}, 3.6);
  b.fill(kNearBlack);
  b.s.stroke({{78.5, 112}, {92, 103}, {97, 94}}, 4);
  b.fill(kNearBlack);
  b.s.stroke({{62, 86}, {52, 84}}, 3.2);
  b.fill(kNearBlack);
  b.s.rect(60, 132, 80, 5);
  // The fish: body, tail and a fin pointing down.
  Trace fish({98, 116});
  fish.curve({104, 103}, {124, 103}, {136, 116})
      .line({147, 106})
      .line({143.5, 117})
      .line({147, 128})
      .line({136, 117})
      .curve({124, 129}, {104, 129}, {98, 116});
  solid(b.s, fish.points());
  solid(b.s, {{112, 124}, {117, 131}, {124, 124}});
  b.fill(kNearBlack);
  // The eye crossed out, the gill line.
  b.s.bar(102.5, 111.5, 107.5, 116.5, 1.8);
  b.s.bar(107.5, 111.5, 102.5, 116.5, 1.8);
  b.fill("#ffffff");
}

void limitedQuantity(Builder& b) {
  b.s.polygon({{100, 4}, {196, 100}, {100, 196}, {4, 100}});
  b.fill("#ffffff");
  // Black top and bottom, a white band across the middle, inside an outline of width 8.
  b.s.polygon({{100, 4}, {158, 62}, {42, 62}});
  b.s.polygon({{42, 138}, {158, 138}, {100, 196}});
  b.fill(kNearBlack);
  symbol_data::outline(b.s, {{100, 8}, {192, 100}, {100, 192}, {8, 100}}, 8);
  b.fill(kNearBlack);
}

// A battery seen from the side: outline with the positive terminal at the right.
void battery(SymbolShapes& s, QPointF origin, double angle) {
  const QPointF c = origin + QPointF(26, 12);
  symbol_data::outline(s,
                       rotated(QList<QPointF>{origin, origin + QPointF(52, 0),
                                              origin + QPointF(52, 24), origin + QPointF(0, 24)},
                               c, angle),
                       4);
}

void batteryDetails(SymbolShapes& s, QPointF origin, double angle) {
  const QPointF c = origin + QPointF(26, 12);
  solid(s, rotated(QList<QPointF>{origin + QPointF(50, 7), origin + QPointF(58, 7),
                                  origin + QPointF(58, 17), origin + QPointF(50, 17)},
                   c, angle));
  // The plus sign near the terminal.
  solid(s, rotated(QList<QPointF>{origin + QPointF(38, 10.5), origin + QPointF(46, 10.5),
                                  origin + QPointF(46, 13.5), origin + QPointF(38, 13.5)},
                   c, angle));
  solid(s, rotated(QList<QPointF>{origin + QPointF(40.5, 8), origin + QPointF(43.5, 8),
                                  origin + QPointF(43.5, 16), origin + QPointF(40.5, 16)},
                   c, angle));
}

void lithiumMark(Builder& b, const QString& unNumber) {
  b.s.rect(0, 0, 240, 180);
  b.fill("#ffffff");
  b.s.frame(0, 0, 240, 180, 10);
  b.fill(kGhsRed);
  // Batteries in a heap, one of them burning.
  battery(b.s, {36, 42}, -8);
  b.fill(kNearBlack);
  // The front battery hides what lies behind it.
  solid(b.s, rotated(QList<QPointF>{{82, 66}, {134, 66}, {134, 90}, {82, 90}}, {108, 78}, 12));
  b.fill("#ffffff");
  battery(b.s, {82, 66}, 12);
  b.fill(kNearBlack);
  batteryDetails(b.s, {36, 42}, -8);
  batteryDetails(b.s, {82, 66}, 12);
  solid(b.s, flame({166, 98}, 40, 66));
  // Small fragments flying off the burning cell.
  solid(b.s, {{140, 52}, {148, 56}, {142, 60}});
  solid(b.s, {{188, 50}, {196, 44}, {194, 54}});
  b.fill(kNearBlack);
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(28);
  font.setBold(true);
  font.setHintingPreference(QFont::PreferNoHinting);
  QPainterPath text;
  text.addText(0, 0, font, unNumber);
  const QRectF bounds = text.boundingRect();
  text.translate(120 - bounds.center().x(), 156 - bounds.bottom());
  b.fillPath(text, kNearBlack);
}

Drawing build(const QString& id) {
  Builder b;
  if (id.startsWith(u"ghs-")) {
    ghsFrame(b);
    static const QHash<QString, std::function<void(Builder&)>> pictograms{
        {QStringLiteral("ghs-explode"), explodingBomb},
        {QStringLiteral("ghs-flame"), flameOnBar},
        {QStringLiteral("ghs-oxidizer"), flameOverCircle},
        {QStringLiteral("ghs-gas"), gasCylinder},
        {QStringLiteral("ghs-corrosive"), corrosion},
        {QStringLiteral("ghs-toxic"), skull},
        {QStringLiteral("ghs-irritant"), exclamation},
        {QStringLiteral("ghs-health"), healthHazard},
        {QStringLiteral("ghs-environment"), environment},
    };
    if (const auto it = pictograms.constFind(id); it != pictograms.constEnd()) (*it)(b);
  } else if (id == u"lq") {
    limitedQuantity(b);
  } else if (id.startsWith(u"li-")) {
    lithiumMark(b, QStringLiteral("UN") + id.mid(3));
  }
  return b.take();
}

}  // namespace

void paint(QPainter& painter, const BuiltinPicture& picture) {
  // Built once per picture and shared: the drawings are constant for the process.
  static std::mutex mutex;
  static QHash<QString, Drawing> drawings;
  Drawing drawing;
  {
    std::lock_guard lock(mutex);
    auto it = drawings.find(picture.id);
    if (it == drawings.end()) it = drawings.insert(picture.id, build(picture.id));
    drawing = *it;
  }
  for (const Layer& layer : drawing) painter.fillPath(layer.path, layer.colour);
}

}  // namespace kestrel::render::builtin_drawings
