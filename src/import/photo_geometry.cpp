/*
 * Finds a label's quadrilateral in a photo and straightens it to a rectangle. detectLabelQuad
 * works on a copy at most 420 px long. ForegroundTest learns the background from the border, the
 * foreground mask is cleaned by morphology, and the largest component's extreme pixels give rough
 * corners. refineQuad then, on a copy up to 1600 px, probes across each edge for the foreground
 * boundary, fits a line robustly and intersects neighbouring lines for new corners. straighten
 * solves a homography from the output rectangle to the quad and samples the source bilinearly.
 * Corners run top-left, top-right, bottom-right, bottom-left.
 */
#include "import/photo_geometry.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace kestrel::import {

namespace {

// Same integer luma weights as greyImage.
int luma(QRgb p) {
  return (299 * qRed(p) + 587 * qGreen(p) + 114 * qBlue(p)) / 1000;
}

// Sum of absolute channel differences, 0 to 765.
int distance(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
         std::abs(qBlue(a) - qBlue(b));
}

// Never enlarges. The minimum keeps each side at least that many pixels, even if a thin image is
// stretched. Both paths return RGB32, which the callers' scan-line casts rely on.
QImage scaledToAtMost(const QImage& image, int longest, int minimum = 1) {
  const int longer = std::max(image.width(), image.height());
  const double scale = longer > longest ? double(longest) / longer : 1.0;
  const int w = std::max(minimum, int(std::lround(image.width() * scale)));
  const int h = std::max(minimum, int(std::lround(image.height() * scale)));
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  if (w == image.width() && h == image.height()) return rgb;
  return rgb.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

using Mask = std::vector<uint8_t>;

// A square structuring element of side `size` (odd): dilation sets a pixel when any pixel of its
// window is set; erosion keeps it only when all are, counting the outside as unset.
Mask morph(const Mask& in, int w, int h, int size, bool dilate) {
  // A square window is done as a row pass then a column pass. This gives the same result for
  // dilation (any set) and erosion (all set).
  const int r = size / 2;
  Mask rows(in.size()), out(in.size());
  const auto pass = [&](const Mask& src, Mask& dst, bool horizontal) {
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    for (int l = 0; l < lines; ++l) {
      const auto at = [&](int i) -> size_t {
        return horizontal ? size_t(l) * size_t(w) + size_t(i) : size_t(i) * size_t(w) + size_t(l);
      };
      // Running count of set pixels in the window [i - r, i + r].
      int count = 0;
      // Prefills the count for [-r, r-1]. Each step then adds i + r and drops i - r - 1. Outside
      // pixels never count, so erosion clears pixels within r of the border.
      for (int i = -r; i <= r - 1; ++i)
        if (i >= 0 && i < length) count += src[at(i)];
      for (int i = 0; i < length; ++i) {
        const int enter = i + r;
        const int leave = i - r - 1;
        if (enter < length) count += src[at(enter)];
        if (leave >= 0) count -= src[at(leave)];
        dst[at(i)] = dilate ? count > 0 : count == size;
      }
    }
  };
  pass(in, rows, true);
  pass(rows, out, false);
  return out;
}

struct FittedLine {
  QPointF point;
  QPointF dir;  // unit length
};

std::optional<QPointF> intersect(const FittedLine& a, const FittedLine& b) {
  // Near-parallel lines give nothing. Otherwise t is the distance along a's unit direction to
  // where it meets b.
  const double cross = a.dir.x() * b.dir.y() - a.dir.y() * b.dir.x();
  if (std::abs(cross) < 1e-9) return std::nullopt;
  const QPointF d = b.point - a.point;
  const double t = (d.x() * b.dir.y() - d.y() * b.dir.x()) / cross;
  return a.point + a.dir * t;
}

double lineDistance(const FittedLine& l, const QPointF& p) {
  const QPointF d = p - l.point;
  // The cross product with the unit direction is the perpendicular distance.
  return std::abs(d.x() * l.dir.y() - d.y() * l.dir.x());
}

// Orthogonal least squares: the line through the centroid along the points' main axis.
FittedLine leastSquares(const std::vector<QPointF>& points) {
  double cx = 0, cy = 0;
  for (const QPointF& p : points) {
    cx += p.x();
    cy += p.y();
  }
  cx /= double(points.size());
  cy /= double(points.size());
  double sxx = 0, syy = 0, sxy = 0;
  for (const QPointF& p : points) {
    sxx += (p.x() - cx) * (p.x() - cx);
    syy += (p.y() - cy) * (p.y() - cy);
    sxy += (p.x() - cx) * (p.y() - cy);
  }
  // Half the atan2 angle is the main axis of the centred points. Points must be non-empty;
  // robustLine passes at least six inliers.
  const double angle = 0.5 * std::atan2(2 * sxy, sxx - syy);
  return {QPointF(cx, cy), QPointF(std::cos(angle), std::sin(angle))};
}

std::optional<FittedLine> robustLine(const std::vector<QPointF>& points) {
  const size_t n = points.size();
  if (n < 8) return std::nullopt;
  RepeatableRandom random;
  // Tries up to 300 random point pairs, or every pair count for small sets. Each pair's line
  // counts the points within 2.5 px. The search stops early once over 90% agree.
  const size_t tries = std::min<size_t>(300, n * (n - 1) / 2);
  size_t bestCount = 0;
  FittedLine best;
  for (size_t t = 0; t < tries; ++t) {
    const size_t i = random.next() % n;
    const size_t j = random.next() % n;
    if (i == j) continue;
    const QPointF d = points[j] - points[i];
    const double length = std::hypot(d.x(), d.y());
    if (length < 1e-9) continue;
    const FittedLine candidate{points[i], d / length};
    size_t count = 0;
    for (const QPointF& p : points)
      if (lineDistance(candidate, p) <= 2.5) ++count;
    if (count > bestCount) {
      bestCount = count;
      best = candidate;
    }
    if (double(bestCount) > 0.9 * double(n)) break;
  }
  // Needs max(6, 35% of n) supporting points. For the 48 edge probes that is 17. The final line is
  // a least-squares fit to those points.
  if (double(bestCount) < std::max(6.0, 0.35 * double(n))) return std::nullopt;
  std::vector<QPointF> inliers;
  for (const QPointF& p : points)
    if (lineDistance(best, p) <= 2.5) inliers.push_back(p);
  return leastSquares(inliers);
}

}  // namespace

double quadWidth(const Quad& q) {
  // Mean of the top and bottom sides.
  return (QLineF(q[0], q[1]).length() + QLineF(q[3], q[2]).length()) / 2;
}

double quadHeight(const Quad& q) {
  // Mean of the left and right sides.
  return (QLineF(q[0], q[3]).length() + QLineF(q[1], q[2]).length()) / 2;
}

Quad imageQuad(const QImage& image) {
  const double w = image.width();
  const double h = image.height();
  return {QPointF(0, 0), QPointF(w, 0), QPointF(w, h), QPointF(0, h)};
}

ForegroundTest::ForegroundTest(const QImage& image) {
  const int w = image.width();
  const int h = image.height();
  if (w < 1 || h < 1) return;
  // Samples the four borders about every 1/400 of the longer side.
  const int step = std::max(1, std::max(w, h) / 400);
  std::vector<QRgb> samples;
  for (int x = 0; x < w; x += step) {
    samples.push_back(image.pixel(x, 0));
    samples.push_back(image.pixel(x, h - 1));
  }
  for (int y = 0; y < h; y += step) {
    samples.push_back(image.pixel(0, y));
    samples.push_back(image.pixel(w - 1, y));
  }
  const auto median = [&samples](int (*channel)(QRgb)) {
    std::vector<int> values;
    values.reserve(samples.size());
    for (QRgb p : samples) values.push_back(channel(p));
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2),
                     values.end());
    return values[values.size() / 2];
  };
  // The background is the per-channel median of the border samples. q_ is the 90th-percentile
  // distance of the samples from it, which measures how much the border itself varies.
  background_ = qRgb(median(qRed), median(qGreen), median(qBlue));
  backgroundLuma_ = luma(background_);
  std::vector<int> distances;
  distances.reserve(samples.size());
  for (QRgb p : samples) distances.push_back(distance(p, background_));
  std::sort(distances.begin(), distances.end());
  q_ = distances[size_t(std::floor(0.9 * double(distances.size() - 1)))];
}

bool ForegroundTest::operator()(QRgb pixel) const {
  // Foreground when the colour differs by more than max(90, 1.6 q). For q = 20 the limit is 90,
  // for q = 100 it is 160. On a dark background (luma under 170), a pixel markedly brighter also
  // counts.
  if (distance(pixel, background_) > std::max(90.0, 1.6 * q_)) return true;
  return backgroundLuma_ < 170 && luma(pixel) > backgroundLuma_ + std::max(50.0, 0.6 * q_);
}

std::optional<Quad> detectLabelQuad(const QImage& image) {
  if (image.isNull()) return std::nullopt;
  // The shrunk copy keeps each side at least 16 px.
  const QImage work = scaledToAtMost(image, 420, 16);
  const int w = work.width();
  const int h = work.height();
  const size_t total = size_t(w) * size_t(h);
  const ForegroundTest foreground(work);
  Mask mask(total);
  size_t count = 0;
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(work.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      const bool on = foreground(row[x]);
      mask[size_t(y) * size_t(w) + size_t(x)] = on;
      count += on;
    }
  }
  // Under 8% foreground gives no quad.
  if (double(count) < 0.08 * double(total)) return std::nullopt;
  // Dilate 5, erode 7, dilate 3: closes small gaps in the label and drops specks the erosion wipes
  // out.
  mask = morph(morph(morph(mask, w, h, 5, true), w, h, 7, false), w, h, 3, true);

  // The largest 4-connected component.
  std::vector<int> label(total, -1);
  std::vector<size_t> stack;
  int best = -1;
  size_t bestSize = 0;
  // Iterative flood fill with an explicit stack, labelling 4-connected components and keeping the
  // largest.
  for (size_t start = 0, next = 0; start < total; ++start) {
    if (!mask[start] || label[start] >= 0) continue;
    const int id = int(next++);
    size_t size = 0;
    stack.push_back(start);
    label[start] = id;
    while (!stack.empty()) {
      const size_t p = stack.back();
      stack.pop_back();
      ++size;
      const int x = int(p % size_t(w));
      const int y = int(p / size_t(w));
      const auto visit = [&](int nx, int ny) {
        if (nx < 0 || ny < 0 || nx >= w || ny >= h) return;
        const size_t q = size_t(ny) * size_t(w) + size_t(nx);
        if (mask[q] && label[q] < 0) {
          label[q] = id;
          stack.push_back(q);
        }
      };
      visit(x - 1, y);
      visit(x + 1, y);
      visit(x, y - 1);
      visit(x, y + 1);
    }
    if (size > bestSize) {
      bestSize = size;
      best = id;
    }
  }
  // The component must cover 8% to 96% of the picture.
  if (best < 0 || double(bestSize) < 0.08 * double(total) ||
      double(bestSize) > 0.96 * double(total))
    return std::nullopt;

  // Corners are the extremes of x + y and x − y: top-left minimises x + y, bottom-right maximises
  // it, top-right maximises x − y, bottom-left minimises it. Ties keep the first pixel in row
  // order.
  QPoint tl, tr, br, bl;
  int minSum = std::numeric_limits<int>::max();
  int maxSum = std::numeric_limits<int>::min();
  int maxDiff = maxSum;
  int minDiff = minSum;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (label[size_t(y) * size_t(w) + size_t(x)] != best) continue;
      if (x + y < minSum) {
        minSum = x + y;
        tl = QPoint(x, y);
      }
      if (x + y > maxSum) {
        maxSum = x + y;
        br = QPoint(x, y);
      }
      if (x - y > maxDiff) {
        maxDiff = x - y;
        tr = QPoint(x, y);
      }
      if (x - y < minDiff) {
        minDiff = x - y;
        bl = QPoint(x, y);
      }
    }
  const double top = QLineF(tl, tr).length();
  const double bottom = QLineF(bl, br).length();
  const double left = QLineF(tl, bl).length();
  const double right = QLineF(tr, br).length();
  // Opposite sides must be within a 0.55 ratio, and top and left at least 24 px in the shrunk
  // copy.
  if (std::min(top, bottom) < 0.55 * std::max(top, bottom) ||
      std::min(left, right) < 0.55 * std::max(left, right) || top < 24 || left < 24)
    return std::nullopt;
  const double sx = double(image.width()) / w;
  const double sy = double(image.height()) / h;
  // Adds 1 on the right and bottom so those corners reach the far edge of their pixels, then
  // scales to the full image.
  const Quad quad{QPointF(tl.x() * sx, tl.y() * sy), QPointF((tr.x() + 1) * sx, tr.y() * sy),
                  QPointF((br.x() + 1) * sx, (br.y() + 1) * sy),
                  QPointF(bl.x() * sx, (bl.y() + 1) * sy)};
  return refineQuad(image, quad);
}

Quad refineQuad(const QImage& image, const Quad& quad) {
  if (image.isNull() || !quadIsUsable(quad)) return quad;
  const QImage work = scaledToAtMost(image, 1600);
  const double scale = double(work.width()) / image.width();
  const ForegroundTest foreground(work);
  Quad q;
  for (int i = 0; i < 4; ++i) q[size_t(i)] = quad[size_t(i)] * scale;
  // The search half-width is max(6, 6% of the shorter side) px, used both as a distance and as the
  // probe reach.
  const double m = std::max(6.0, 0.06 * std::min(quadWidth(q), quadHeight(q)));
  const int reach = int(std::lround(m));
  const auto isForeground = [&](const QPointF& p) {
    const int x = int(std::floor(p.x()));
    const int y = int(std::floor(p.y()));
    if (x < 0 || y < 0 || x >= work.width() || y >= work.height()) return false;
    return foreground(work.pixel(x, y));
  };

  std::array<FittedLine, 4> edges;
  for (int e = 0; e < 4; ++e) {
    const QPointF a = q[size_t(e)];
    const QPointF b = q[size_t((e + 1) % 4)];
    const QPointF d = b - a;
    const double length = std::hypot(d.x(), d.y());
    const QPointF dir = d / length;
    // For corners in the stated order in y-down space, rotating the direction this way points out
    // of the quad. The top edge (1, 0) gives (0, -1), which is up.
    const QPointF outward(dir.y(), -dir.x());
    edges[size_t(e)] = {a, dir};
    std::vector<QPointF> found;
    std::vector<bool> run(size_t(2 * reach + 1));
    for (int k = 0; k < 48; ++k) {
      // 48 probes between 8% and 92% of the edge avoid the corners.
      const QPointF p = a + d * (0.08 + 0.84 * k / 47.0);
      // Index 0 lies reach px outside the edge and index 2·reach lies reach px inside. The first
      // run of four foreground pixels from outside marks the boundary.
      for (int i = 0; i <= 2 * reach; ++i) run[size_t(i)] = isForeground(p + outward * (reach - i));
      for (int i = 0; i + 3 <= 2 * reach; ++i) {
        if (run[size_t(i)] && run[size_t(i + 1)] && run[size_t(i + 2)] && run[size_t(i + 3)]) {
          if (i > 0) found.push_back(p + outward * (reach - i));  // not at the search limit
          break;
        }
      }
    }
    // Edges with too few agreeing probes keep the rough edge.
    if (const auto line = robustLine(found)) {
      // Keep the edge's direction of travel, so corners are found in order.
      FittedLine l = *line;
      if (l.dir.x() * dir.x() + l.dir.y() * dir.y() < 0) l.dir = -l.dir;
      edges[size_t(e)] = l;
    }
  }
  Quad refined;
  for (int c = 0; c < 4; ++c) {
    const auto corner = intersect(edges[size_t((c + 3) % 4)], edges[size_t(c)]);
    if (!corner) return quad;
    const QPointF old = q[size_t(c)];
    // A corner that moves more than 2.5 m keeps its old place; with m = 20 that is 50 px.
    refined[size_t(c)] = QLineF(*corner, old).length() > 2.5 * m ? old : *corner;
  }
  // Back to the input's scale. An unusable result falls back to the input quad.
  for (QPointF& p : refined) p /= scale;
  return quadIsUsable(refined) ? refined : quad;
}

bool quadIsUsable(const Quad& q) {
  // Requires finite corners and every turn of the same nonzero sign, which rules out crossing,
  // reflex and collinear corners. The shoelace area must be at least 16 px², so a 4 × 4 square
  // just passes.
  for (const QPointF& p : q)
    if (!std::isfinite(p.x()) || !std::isfinite(p.y())) return false;
  double area = 0;
  int sign = 0;
  for (int i = 0; i < 4; ++i) {
    const QPointF& a = q[size_t(i)];
    const QPointF& b = q[size_t((i + 1) % 4)];
    const QPointF& c = q[size_t((i + 2) % 4)];
    area += a.x() * b.y() - b.x() * a.y();
    const double cross = (b.x() - a.x()) * (c.y() - b.y()) - (b.y() - a.y()) * (c.x() - b.x());
    const int s = cross > 1e-9 ? 1 : cross < -1e-9 ? -1 : 0;
    if (s == 0 || (sign != 0 && s != sign)) return false;
    sign = s;
  }
  return std::abs(area) / 2 >= 16;
}

std::optional<std::array<double, 8>> homography(const Quad& quad, double width, double height) {
  // Sets up eight equations for the projective map from the output rectangle's corners to the
  // quad's corners, with the ninth coefficient fixed at 1.
  const QPointF from[4] = {{0, 0}, {width, 0}, {width, height}, {0, height}};
  double a[8][9] = {};
  for (int i = 0; i < 4; ++i) {
    const double x = from[i].x(), y = from[i].y();
    const double u = quad[size_t(i)].x(), v = quad[size_t(i)].y();
    double* r1 = a[2 * i];
    double* r2 = a[2 * i + 1];
    const double row1[9] = {x, y, 1, 0, 0, 0, -x * u, -y * u, u};
    const double row2[9] = {0, 0, 0, x, y, 1, -x * v, -y * v, v};
    std::copy(row1, row1 + 9, r1);
    std::copy(row2, row2 + 9, r2);
  }
  // Gauss-Jordan elimination with partial pivoting on the 8 × 9 augmented matrix. A pivot under
  // 1e-12 means the quad is degenerate.
  for (int col = 0; col < 8; ++col) {
    int pivot = col;
    for (int r = col + 1; r < 8; ++r)
      if (std::abs(a[r][col]) > std::abs(a[pivot][col])) pivot = r;
    if (std::abs(a[pivot][col]) < 1e-12) return std::nullopt;
    if (pivot != col)
      for (int k = 0; k < 9; ++k) std::swap(a[col][k], a[pivot][k]);
    for (int r = 0; r < 8; ++r) {
      if (r == col) continue;
      const double f = a[r][col] / a[col][col];
      for (int k = col; k < 9; ++k) a[r][k] -= f * a[col][k];
    }
  }
  std::array<double, 8> h{};
  // After elimination only the diagonal remains, so each unknown is its right-hand side over its
  // pivot.
  for (int i = 0; i < 8; ++i) h[size_t(i)] = a[i][8] / a[i][i];
  for (double v : h)
    if (!std::isfinite(v)) return std::nullopt;
  return h;
}

std::optional<QPointF> mapThrough(const std::array<double, 8>& h, double x, double y) {
  const double w = h[6] * x + h[7] * y + 1;
  // A near-zero denominator maps the point to infinity, so no point is returned.
  if (std::abs(w) < 1e-12) return std::nullopt;
  const double u = (h[0] * x + h[1] * y + h[2]) / w;
  const double v = (h[3] * x + h[4] * y + h[5]) / w;
  if (!std::isfinite(u) || !std::isfinite(v)) return std::nullopt;
  return QPointF(u, v);
}

std::optional<QImage> straighten(const QImage& image, const Quad& quad, int width, int height) {
  if (image.isNull() || !quadIsUsable(quad)) return std::nullopt;
  // Output sides are at least 8 px.
  const int w = std::max(8, width);
  const int h = std::max(8, height);
  const auto coefficients = homography(quad, w, h);
  if (!coefficients) return std::nullopt;
  const QImage src = image.convertToFormat(QImage::Format_RGB32);
  QImage out(w, h, QImage::Format_RGB32);
  if (out.isNull()) return std::nullopt;
  const int sw = src.width();
  const int sh = src.height();
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < w; ++x) {
      // Maps each output pixel's centre into the source. One failed mapping fails the whole
      // picture.
      const auto p = mapThrough(*coefficients, x + 0.5, y + 0.5);
      if (!p) return std::nullopt;
      const double u = p->x();
      const double v = p->y();
      const int x0 = int(std::floor(u));
      const int y0 = int(std::floor(v));
      // Points without a full 2 × 2 source neighbourhood become white.
      if (u < 0 || v < 0 || x0 + 1 >= sw || y0 + 1 >= sh) {
        row[x] = qRgb(255, 255, 255);
        continue;
      }
      const double fx = u - x0;
      const double fy = v - y0;
      const auto* r0 = reinterpret_cast<const QRgb*>(src.constScanLine(y0));
      const auto* r1 = reinterpret_cast<const QRgb*>(src.constScanLine(y0 + 1));
      const QRgb p00 = r0[x0], p10 = r0[x0 + 1], p01 = r1[x0], p11 = r1[x0 + 1];
      // Bilinear blend per channel, with weights from the fractional position.
      const auto mix = [&](int (*c)(QRgb)) {
        const double top = c(p00) * (1 - fx) + c(p10) * fx;
        const double bottom = c(p01) * (1 - fx) + c(p11) * fx;
        return std::clamp(int(std::lround(top * (1 - fy) + bottom * fy)), 0, 255);
      };
      row[x] = qRgb(mix(qRed), mix(qGreen), mix(qBlue));
    }
  }
  return out;
}

}  // namespace kestrel::import
