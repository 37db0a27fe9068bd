// The primitive shapes library symbols are built from, written out as symbol path text.
// Every shape is wound clockwise (on the y-down page) unless asked for reversed, so shapes
// of one part join under the non-zero rule and reversed shapes punch holes.
#pragma once

#include <QList>
#include <QPointF>
#include <QString>

namespace kestrel::render {

class SymbolShapes {
 public:
  // Shapes given after this are scaled by `scale` and moved by (dx, dy): how glyphs of the
  // block font, designed on a cap height of 100, are placed.
  void setPlacement(double dx, double dy, double scale);
  void resetPlacement() { setPlacement(0, 0, 1); }

  void circle(double cx, double cy, double r, bool reversed = false);
  void ring(double cx, double cy, double r, double t);
  void rect(double x, double y, double w, double h, bool reversed = false);
  void roundRect(double x, double y, double w, double h, double r);
  void polygon(QList<QPointF> points, bool reversed = false);
  // A straight band of width t with round caps.
  void bar(double x1, double y1, double x2, double y2, double t);
  // A polyline of width t with limited mitre joins and round caps.
  void stroke(const QList<QPointF>& points, double t);
  // Annular sector; angles in degrees from +x, clockwise on the page.
  void arcBand(double cx, double cy, double outerR, double innerR, double start, double sweep);
  void frame(double x, double y, double w, double h, double t);
  void wave(double x, double y, double w, double amplitude, double t);

  // Raw path text, for the odd shape no primitive covers (placement applies).
  void moveTo(double x, double y);
  void lineTo(double x, double y);
  void arcTo(double r, bool largeArc, bool sweep, double x, double y);
  void close();

  bool isEmpty() const { return text_.isEmpty(); }
  // The path text built so far; the builder starts over empty.
  QString take();

 private:
  QString point(double x, double y) const;
  QString length(double v) const;
  void append(const QString& piece);

  double dx_ = 0;
  double dy_ = 0;
  double scale_ = 1;
  QString text_;
};

// The signed area of a closed point list; positive when the points run
// clockwise on the y-down page.
double polygonArea(const QList<QPointF>& points);

// Numbers in path text: rounded to two decimals, without trailing zeros.
QString pathNumber(double value);

}  // namespace kestrel::render
