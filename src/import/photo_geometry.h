// Finding a label in a photo and straightening it: the foreground test against the picture's
// border colour, the quadrilateral found in a small copy and refined on a larger one, and the
// projective warp of that quadrilateral onto a rectangle.
#pragma once

#include <QImage>
#include <QPointF>

#include <array>
#include <optional>

namespace kestrel::import {

// Corners in source pixels: top-left, top-right, bottom-right, bottom-left.
using Quad = std::array<QPointF, 4>;

// The quadrilateral's size: the mean of its top and bottom edges, and of its left and right.
double quadWidth(const Quad& q);
double quadHeight(const Quad& q);
Quad imageQuad(const QImage& image);

// Which pixels stand out from the colour around the picture's border (a light label on a dark
// table too).
class ForegroundTest {
 public:
  explicit ForegroundTest(const QImage& image);
  bool operator()(QRgb pixel) const;
  QRgb background() const { return background_; }

 private:
  QRgb background_ = 0;
  int backgroundLuma_ = 255;
  double q_ = 0;
};

// The label's corners, or nothing when no clear label stands out from the background.
std::optional<Quad> detectLabelQuad(const QImage& image);

// Moves each edge onto the label's border found along its normals (a robust line fit, seeded
// so the result repeats); the input when the edges cannot be fitted.
Quad refineQuad(const QImage& image, const Quad& quad);

// The quadrilateral warped onto a w × h rectangle (at least 8 × 8); white outside the source.
// Nothing when the quadrilateral is degenerate or crossed, or maps to non-finite points.
std::optional<QImage> straighten(const QImage& image, const Quad& quad, int width, int height);

// A quadrilateral that can be straightened: finite, of some size, convex and not crossed.
bool quadIsUsable(const Quad& q);

// The eight coefficients mapping the unit rectangle w × h onto the quadrilateral (a b c / d e f
// / g h 1), solved by Gaussian elimination; nothing when the system is singular.
std::optional<std::array<double, 8>> homography(const Quad& quad, double width, double height);

// Numerically stable (x, y) → (u, v) through the homography; nothing for points at infinity.
std::optional<QPointF> mapThrough(const std::array<double, 8>& h, double x, double y);

// Repeatable random numbers for the robust fit: x ← (1103515245 x + 12345) mod 2^31, from
// 12345.
class RepeatableRandom {
 public:
  quint32 next() {
    state_ = (1103515245ULL * state_ + 12345ULL) % (1ULL << 31);
    return quint32(state_);
  }

 private:
  quint64 state_ = 12345;
};

}  // namespace kestrel::import
