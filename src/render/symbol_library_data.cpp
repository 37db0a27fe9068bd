// Compound shapes and the symbol maker used by the symbol table files.
#include "render/symbol_library_data.h"

#include <cmath>
#include <numbers>

namespace kestrel::render::symbol_data {

// Keeps only a reference to the output table, which must outlive the maker; the symbol reaches the
// table only when the maker is destroyed.
SymbolMaker::SymbolMaker(QList<SymbolDef>& out, const char* id, const char* category,
                         const char* name, double vbW, double vbH, double heightMm,
                         std::initializer_list<const char*> aliases)
    : out_(out) {
  def_.id = QString::fromUtf8(id);
  def_.category = QString::fromUtf8(category);
  def_.name = QString::fromUtf8(name);
  def_.vbW = vbW;
  def_.vbH = vbH;
  def_.h = heightMm;
  for (const char* alias : aliases) def_.aliases.append(QString::fromUtf8(alias));
}

// Flushes first so that shapes drawn after the last part() still count. The table order is the
// order in which makers go out of scope.
SymbolMaker::~SymbolMaker() {
  part();
  out_.append(def_);
}

void SymbolMaker::part(bool evenOdd, bool red) {
  // With nothing pending no part is added, so empty parts never reach the symbol.
  if (s.isEmpty()) return;
  SymbolPart p;
  p.d = s.take();
  p.evenOdd = evenOdd;
  p.red = red;
  def_.parts.append(p);
}

void SymbolMaker::setBox(double vbW, double vbH) {
  def_.vbW = vbW;
  def_.vbH = vbH;
}

void outline(SymbolShapes& s, const QList<QPointF>& points, double t) {
  const qsizetype n = points.size();
  if (n < 3) return;
  // Offset every corner along the bisector of its edges' normals with the stroke's mitre
  // limit; an outer polygon and a reversed inner one make a band with no seam.
  auto normal = [](QPointF a, QPointF b) {
    const QPointF d = b - a;
    const double len = std::hypot(d.x(), d.y());
    // Left-hand unit normal of the edge; a zero-length edge gives a zero normal.
    return len == 0 ? QPointF() : QPointF(-d.y() / len, d.x() / len);
  };
  QList<QPointF> one;
  QList<QPointF> other;
  for (qsizetype i = 0; i < n; ++i) {
    const QPointF before = normal(points[(i + n - 1) % n], points[i]);
    const QPointF after = normal(points[i], points[(i + 1) % n]);
    QPointF dir = before + after;
    const double len = std::hypot(dir.x(), dir.y());
    // Normals that cancel mean the edge doubles back on itself, so the next edge's normal is used
    // instead.
    dir = len > 0 ? dir / len : after;
    const double cosine = dir.x() * after.x() + dir.y() * after.y();
    // cosine is that of half the corner's turn, so each edge moves t/2. A square corner gives
    // cosine 0.707 and factor 1.414, so with t = 8 the corner moves 5.66. The factor stops at 2.2.
    const QPointF offset = dir * (std::min(2.2, 1 / std::max(0.35, cosine)) * t / 2);
    one.append(points[i] + offset);
    other.append(points[i] - offset);
  }
  // The larger polygon is the outer edge, whichever way the points run.
  if (std::abs(polygonArea(one)) < std::abs(polygonArea(other))) std::swap(one, other);
  solid(s, one);
  // Passing the opposite flag to the one solid would pass winds the inner polygon against the
  // outer one.
  s.polygon(other, polygonArea(other) > 0);
}

void solid(SymbolShapes& s, QList<QPointF> points) {
  const bool counter = polygonArea(points) < 0;
  s.polygon(std::move(points), counter);
}

// Both arcs share the radius and the sweep flag, so going a to b and then back makes them bulge to
// opposite sides of ab.
void lens(SymbolShapes& s, QPointF a, QPointF b, double r) {
  s.moveTo(a.x(), a.y());
  s.arcTo(r, false, true, b.x(), b.y());
  s.arcTo(r, false, true, a.x(), a.y());
  s.close();
}

namespace {

struct ArcChoice {
  bool large = false;
  bool sweep = true;
};

// The arc of circle (c, r) from `from` to `to` whose middle satisfies `keep`.
template <typename Keep>
ArcChoice chooseArc(QPointF c, double r, QPointF from, QPointF to, Keep keep) {
  const double a0 = std::atan2(from.y() - c.y(), from.x() - c.x());
  const double a1 = std::atan2(to.y() - c.y(), to.x() - c.x());
  // The turn from `from` to `to` by increasing angle, in [0, 2π). Adding 4π keeps the argument to
  // fmod non-negative.
  double cw = std::fmod(a1 - a0 + 4 * std::numbers::pi, 2 * std::numbers::pi);
  const double mid = a0 + cw / 2;
  const QPointF m(c.x() + r * std::cos(mid), c.y() + r * std::sin(mid));
  // If the midpoint passes, this arc is used, marked large when it spans more than π. Otherwise
  // the rest of the circle is used, with the sweep reversed.
  if (keep(m)) return {cw > std::numbers::pi, true};
  return {2 * std::numbers::pi - cw > std::numbers::pi, false};
}

double distance(QPointF a, QPointF b) {
  return std::hypot(a.x() - b.x(), a.y() - b.y());
}

}  // namespace

void crescent(SymbolShapes& s, QPointF p, double bigR, QPointF q, double r) {
  const double d = distance(p, q);
  // a runs from p to the common chord and h is half that chord, clamped to 0 when the circles
  // miss. The biohazard parts give d = 9, a = 246/18 ≈ 13.67 and h ≈ 13.2.
  const double a = (bigR * bigR - r * r + d * d) / (2 * d);
  const double h = std::sqrt(std::max(0.0, bigR * bigR - a * a));
  const QPointF u = (q - p) / d;
  const QPointF m = p + u * a;
  const QPointF perp(-u.y(), u.x());
  QPointF x1 = m + perp * h;
  QPointF x2 = m - perp * h;
  auto outside = [&](QPointF pt) { return distance(pt, q) > r; };
  ArcChoice outer = chooseArc(p, bigR, x1, x2, outside);
  if (!outer.sweep) {
    // Start from the other end so the outline runs clockwise like every other shape.
    std::swap(x1, x2);
    outer = chooseArc(p, bigR, x1, x2, outside);
  }
  const ArcChoice inner =
      chooseArc(q, r, x2, x1, [&](QPointF pt) { return distance(pt, p) < bigR; });
  s.moveTo(x1.x(), x1.y());
  s.arcTo(bigR, outer.large, outer.sweep, x2.x(), x2.y());
  s.arcTo(r, inner.large, inner.sweep, x1.x(), x1.y());
  s.close();
}

void crossBars(SymbolShapes& s, double x1, double y1, double x2, double y2, double t) {
  s.bar(x1, y1, x2, y2, t);
  s.bar(x2, y1, x1, y2, t);
}

void weeeBin(SymbolShapes& s) {
  s.rect(40, 6, 20, 6);
  s.rect(16, 14, 68, 8);
  s.polygon({{22, 26}, {78, 26}, {70, 70}, {30, 70}});
  s.polygon({{30, 32}, {70, 32}, {64, 64}, {36, 64}}, true);
  s.ring(36, 80, 8, 4);
  s.ring(64, 80, 8, 4);
  s.bar(24, 22, 76, 74, 7);
  s.bar(76, 22, 24, 74, 7);
}

void marginText(SymbolMaker& m, const QString& text, double size) {
  // Size 100 gives n = 14 and a box 128 high, 78 gives 11 and 100, and 62 gives 9 and 80, matching
  // the heights the makers pass. The widths the makers pass are replaced here.
  const double n = std::round(0.14 * size);
  blockText(m.s, text, n, n, size);
  m.setBox(blockTextWidth(text, size) + 2 * n, size + 2 * n);
}

void boxedText(SymbolMaker& m, const QString& text) {
  const double size = 62;
  const double w = blockTextWidth(text, size) + 36;
  const double h = size + 36;
  m.s.frame(0, 0, w, h, 7);
  blockText(m.s, text, 18, 16, size);
  m.setBox(w, h);
}

}  // namespace kestrel::render::symbol_data
