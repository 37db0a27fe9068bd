// Primitive shapes of the symbol library as path text.
#include "render/symbol_shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestrel::render {

namespace {

// Left-hand normal (-dy, dx)/len: from (0, 0) to (10, 0) gives (0, 1), pointing down the page. A
// zero-length segment gives (0, 0).
QPointF unitNormal(QPointF a, QPointF b) {
  const QPointF d = b - a;
  const double len = std::hypot(d.x(), d.y());
  if (len == 0) return {0, 0};
  return {-d.y() / len, d.x() / len};
}

double radians(double degrees) {
  return degrees * std::numbers::pi / 180;
}

}  // namespace

// Shoelace sum with the last point joined back to the first; an empty list gives 0. For (0,0),
// (1,0), (1,1), (0,1) the sum is 2, so the area is +1, clockwise.
double polygonArea(const QList<QPointF>& points) {
  double sum = 0;
  for (qsizetype i = 0; i < points.size(); ++i) {
    const QPointF& a = points[i];
    const QPointF& b = points[(i + 1) % points.size()];
    sum += a.x() * b.y() - b.x() * a.y();
  }
  return sum / 2;
}

QString pathNumber(double value) {
  double rounded = std::round(value * 100) / 100;
  // -0.001 rounds to -0, which compares equal to 0; the assignment stores +0, so the text is "0".
  if (rounded == 0) rounded = 0;  // no "-0"
  // Two fixed decimals, then trailing zeros and a bare point are cut: 2.5 gives "2.5", 4 gives
  // "4", 3.14159 gives "3.14".
  QString text = QString::number(rounded, 'f', 2);
  while (text.endsWith(u'0')) text.chop(1);
  if (text.endsWith(u'.')) text.chop(1);
  return text;
}

// Placement applies only to shapes appended after the call; text already built is left as it is.
void SymbolShapes::setPlacement(double dx, double dy, double scale) {
  dx_ = dx;
  dy_ = dy;
  scale_ = scale;
}

QString SymbolShapes::point(double x, double y) const {
  return pathNumber(dx_ + x * scale_) + u' ' + pathNumber(dy_ + y * scale_);
}

// Lengths such as radii are scaled but not moved.
QString SymbolShapes::length(double v) const {
  return pathNumber(v * scale_);
}

void SymbolShapes::append(const QString& piece) {
  if (!text_.isEmpty()) text_ += u' ';
  text_ += piece;
}

// take empties the text but keeps the placement.
QString SymbolShapes::take() {
  QString out;
  out.swap(text_);
  return out;
}

void SymbolShapes::moveTo(double x, double y) {
  append(QStringLiteral("M") + point(x, y));
}
void SymbolShapes::lineTo(double x, double y) {
  append(QStringLiteral("L") + point(x, y));
}
// Arcs are always circular with zero rotation.
void SymbolShapes::arcTo(double r, bool largeArc, bool sweep, double x, double y) {
  append(QStringLiteral("A") + length(r) + u' ' + length(r) + QStringLiteral(" 0 ") +
         (largeArc ? u'1' : u'0') + u' ' + (sweep ? u'1' : u'0') + u' ' + point(x, y));
}
void SymbolShapes::close() {
  append(QStringLiteral("Z"));
}

// Drawn as two half arcs, left point to right and back, since one arc back to its own start would
// append nothing. sweep = 1 runs clockwise; reversed flips it.
void SymbolShapes::circle(double cx, double cy, double r, bool reversed) {
  moveTo(cx - r, cy);
  arcTo(r, false, !reversed, cx + r, cy);
  arcTo(r, false, !reversed, cx - r, cy);
  close();
}

void SymbolShapes::ring(double cx, double cy, double r, double t) {
  circle(cx, cy, r);
  // The hole is wound the other way and its radius never drops below 0.4: r = 3, t = 1 gives a
  // hole of radius 2, and t ≥ r still leaves a 0.4 hole.
  circle(cx, cy, std::max(0.4, r - t), true);
}

void SymbolShapes::rect(double x, double y, double w, double h, bool reversed) {
  // Negative sizes are flipped to keep the corner list clockwise before polygon applies reversed.
  if (w < 0) x += w, w = -w;
  if (h < 0) y += h, h = -h;
  QList<QPointF> points{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
  polygon(points, reversed);
}

void SymbolShapes::roundRect(double x, double y, double w, double h, double r) {
  if (w < 0) x += w, w = -w;
  if (h < 0) y += h, h = -h;
  // The radius is capped at half the shorter side: w = 10, h = 4, r = 3 gives r = 2. Corners are
  // then drawn clockwise from the top edge.
  r = std::min({r, w / 2, h / 2});
  moveTo(x + r, y);
  lineTo(x + w - r, y);
  arcTo(r, false, true, x + w, y + r);
  lineTo(x + w, y + h - r);
  arcTo(r, false, true, x + w - r, y + h);
  lineTo(x + r, y + h);
  arcTo(r, false, true, x, y + h - r);
  lineTo(x, y + r);
  arcTo(r, false, true, x + r, y);
  close();
}

void SymbolShapes::polygon(QList<QPointF> points, bool reversed) {
  // Fewer than three points append nothing.
  if (points.size() < 3) return;
  if (reversed) std::reverse(points.begin(), points.end());
  moveTo(points[0].x(), points[0].y());
  for (qsizetype i = 1; i < points.size(); ++i) lineTo(points[i].x(), points[i].y());
  close();
}

void SymbolShapes::bar(double x1, double y1, double x2, double y2, double t) {
  const QPointF a(x1, y1);
  const QPointF b(x2, y2);
  const QPointF n = unitNormal(a, b) * (t / 2);
  QList<QPointF> quad{a + n, b + n, b - n, a - n};
  // The quad is reversed when its area is negative, so it ends up clockwise whichever way a→b
  // runs; the round caps then join it under the non-zero rule.
  polygon(quad, polygonArea(quad) < 0);
  circle(x1, y1, t / 2);
  circle(x2, y2, t / 2);
}

void SymbolShapes::stroke(const QList<QPointF>& points, double t) {
  if (points.size() < 2) return;
  const qsizetype n = points.size();
  QList<QPointF> left;
  QList<QPointF> right;
  for (qsizetype i = 0; i < n; ++i) {
    QPointF offset;
    if (i == 0) {
      offset = unitNormal(points[0], points[1]);
    } else if (i == n - 1) {
      offset = unitNormal(points[n - 2], points[n - 1]);
    } else {
      // Interior points offset along the normalized sum of the two segment normals; a full U-turn
      // sums to zero and falls back to the outgoing normal.
      const QPointF before = unitNormal(points[i - 1], points[i]);
      const QPointF after = unitNormal(points[i], points[i + 1]);
      QPointF sum = before + after;
      const double len = std::hypot(sum.x(), sum.y());
      sum = len > 0 ? sum / len : after;
      // Sharp turns would send a mitre far out; the limit keeps joins compact.
      const double cosine = sum.x() * after.x() + sum.y() * after.y();
      // The mitre grows as 1/cos between the joined normal and the outgoing one, capped at 2.2: a
      // straight run gives 1 and a right angle gives about 1.41.
      offset = sum * std::min(2.2, 1 / std::max(0.35, cosine));
    }
    left.append(points[i] + offset * (t / 2));
    right.append(points[i] - offset * (t / 2));
  }
  QList<QPointF> outline = left;
  // The outline runs forward along the left side and back along the right, giving one closed
  // polygon.
  for (qsizetype i = n - 1; i >= 0; --i) outline.append(right[i]);
  polygon(outline, polygonArea(outline) < 0);
  circle(points.first().x(), points.first().y(), t / 2);
  circle(points.last().x(), points.last().y(), t / 2);
}

void SymbolShapes::arcBand(double cx, double cy, double outerR, double innerR, double start,
                           double sweep) {
  // A negative sweep becomes the same band drawn forward from its other end.
  if (sweep < 0) {
    start += sweep;
    sweep = -sweep;
  }
  const double a0 = radians(start);
  const double a1 = radians(start + sweep);
  const bool large = sweep > 180;
  moveTo(cx + outerR * std::cos(a0), cy + outerR * std::sin(a0));
  arcTo(outerR, large, true, cx + outerR * std::cos(a1), cy + outerR * std::sin(a1));
  lineTo(cx + innerR * std::cos(a1), cy + innerR * std::sin(a1));
  // The inner arc runs back with the opposite sweep, closing the band into one loop.
  arcTo(innerR, large, false, cx + innerR * std::cos(a0), cy + innerR * std::sin(a0));
  close();
}

void SymbolShapes::frame(double x, double y, double w, double h, double t) {
  rect(x, y, w, h);
  // The inner rectangle is inset by t and reversed, punching the frame's hole.
  rect(x + t, y + t, w - 2 * t, h - 2 * t, true);
}

void SymbolShapes::wave(double x, double y, double w, double amplitude, double t) {
  // 29 samples over one full sine period; y is subtracted, so a positive amplitude rises first on
  // the y-down page.
  QList<QPointF> points;
  for (int i = 0; i <= 28; ++i)
    points.append({x + i / 28.0 * w, y - std::sin(2 * std::numbers::pi * i / 28.0) * amplitude});
  stroke(points, t);
}

}  // namespace kestrel::render
