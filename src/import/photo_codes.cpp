/*
 * Finds barcodes in a straightened photo and fits each to its ink. findOneCode runs the reader on
 * the whole picture, then on overlapping horizontal bands and vertical columns, and takes the
 * first reading whose box can be fitted. The reader's coverage fractions become a rough pixel box.
 * Linear codes are fitted through bar transitions along the centre row; 2D codes by pushing each
 * side outward while rows or columns still hold modules. The binary image is only read here; the
 * caller paints out and clears found codes between calls.
 */
#include "import/photo_codes.h"

#include <algorithm>
#include <cmath>

namespace kestrel::import {

namespace {

// Counts dark/light changes along row y from x0 to x1 inclusive. Pixels outside the image count as
// light.
int transitions(const BinaryImage& b, int y, int x0, int x1) {
  int count = 0;
  bool previous = b.isDark(x0, y);
  for (int x = x0 + 1; x <= x1; ++x) {
    const bool dark = b.isDark(x, y);
    if (dark != previous) ++count;
    previous = dark;
  }
  return count;
}

// Fraction of dark pixels in column x between y0 and y1 inclusive; outside pixels count as light.
double darkShareOfColumn(const BinaryImage& b, int x, int y0, int y1) {
  int dark = 0;
  for (int y = y0; y <= y1; ++y) dark += b.isDark(x, y);
  return double(dark) / double(y1 - y0 + 1);
}

double darkShareOfRow(const BinaryImage& b, int y, int x0, int x1) {
  int dark = 0;
  for (int x = x0; x <= x1; ++x) dark += b.isDark(x, y);
  return double(dark) / double(x1 - x0 + 1);
}

}  // namespace

bool isTwoDKind(const QString& kind) {
  return kind == u"qrcode" || kind == u"datamatrix" || kind == u"azteccode" || kind == u"pdf417";
}

std::optional<QRect> fitLinearCode(const BinaryImage& b, const QRect& rough, double f) {
  // Widens the span by 0.5 mm on each side so outer bars the reader's box missed are included. The
  // centre row is clamped into the image.
  const int widen = int(std::lround(0.5 * f));
  const int x0 = std::max(0, rough.left() - widen);
  const int x1 = std::min(b.width - 1, rough.right() + widen);
  const int centre = std::clamp(rough.center().y(), 0, b.height - 1);
  if (x1 <= x0) return std::nullopt;
  const int t = transitions(b, centre, x0, x1);
  // Under 12 changes means fewer than about six bars cross the centre row.
  if (t < 12) return std::nullopt;
  const int gap = std::max(1, int(std::lround(0.3 * f)));
  // Walks up or down from the centre while rows keep at least 75% of the centre's transitions. For
  // t = 40 a row needs 30. Up to gap (0.3 mm) failing rows in a row are tolerated, so a damaged
  // row does not end the code.
  const auto extend = [&](int step) {
    int last = centre;
    int misses = 0;
    for (int y = centre + step; y >= 0 && y < b.height; y += step) {
      if (transitions(b, y, x0, x1) >= 0.75 * t) {
        last = y;
        misses = 0;
      } else if (++misses > gap) {
        break;
      }
    }
    return last;
  };
  const int top = extend(-1);
  const int bottom = extend(1);
  // Rejects codes shorter than 2 mm; at f = 10 that is 20 rows.
  if (bottom - top + 1 < 2 * f) return std::nullopt;
  // A column counts as a bar when at least 40% of it is dark over the found height, which light
  // gaps and sparse text do not reach.
  const auto qualifies = [&](int x) {
    return x >= 0 && x < b.width && darkShareOfColumn(b, x, top, bottom) >= 0.4;
  };
  int left = -1;
  for (int x = x0; x <= x1; ++x)
    if (qualifies(x)) {
      left = x;
      break;
    }
  int right = -1;
  for (int x = x1; x >= x0; --x)
    if (qualifies(x)) {
      right = x;
      break;
    }
  if (left < 0 || right < left) return std::nullopt;
  // Extends past the outer bars up to 8 times, each by at most 0.8 mm (at least 2 px). At f = 10
  // that is 8 px per jump, at most 64 px per side.
  const int jump = std::max(2, int(std::lround(0.8 * f)));
  for (int i = 0; i < 8; ++i) {
    bool moved = false;
    for (int x = left - 1; x >= left - jump; --x)
      if (qualifies(x)) {
        left = x;
        moved = true;
        break;
      }
    if (!moved) break;
  }
  for (int i = 0; i < 8; ++i) {
    bool moved = false;
    for (int x = right + 1; x <= right + jump; ++x)
      if (qualifies(x)) {
        right = x;
        moved = true;
        break;
      }
    if (!moved) break;
  }
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

QRect fitTwoDCode(const BinaryImage& b, const QRect& rough, double f) {
  // The box is made at least 4 × 4 px and clipped to the image. If nothing is left, the reader's
  // box is returned unchanged.
  QRect box = rough.normalized();
  if (box.width() < 4) box.setWidth(4);
  if (box.height() < 4) box.setHeight(4);
  box = box.intersected(QRect(0, 0, b.width, b.height));
  if (box.isEmpty()) return rough;
  const int gap = std::max(1, int(std::lround(0.25 * f)));
  // Each side may move at most 0.7 × the larger starting side in one pass. The second pass
  // rechecks with the sides grown in the first, so rows and columns span the wider box.
  const int reach = int(0.7 * std::max(box.width(), box.height()));
  for (int pass = 0; pass < 2; ++pass) {
    // Top, bottom, left, right: step outward while rows or columns still hold modules.
    for (int side = 0; side < 4; ++side) {
      const bool vertical = side < 2;
      // Even sides step toward lower coordinates: side 0 is top, 1 bottom, 2 left, 3 right.
      const int step = side % 2 == 0 ? -1 : 1;
      int edge =
          vertical ? (step < 0 ? box.top() : box.bottom()) : (step < 0 ? box.left() : box.right());
      const int start = edge;
      int misses = 0;
      for (int p = edge + step; std::abs(p - start) <= reach; p += step) {
        if (p < 0 || p >= (vertical ? b.height : b.width)) break;
        const double share = vertical ? darkShareOfRow(b, p, box.left(), box.right())
                                      : darkShareOfColumn(b, p, box.top(), box.bottom());
        // A row or column still holds modules when at least 10% of it is dark. Up to gap (0.25 mm)
        // empty lines in a row are crossed.
        if (share >= 0.1) {
          edge = p;
          misses = 0;
        } else if (++misses > gap) {
          break;
        }
      }
      if (vertical)
        (step < 0 ? box.setTop(edge) : box.setBottom(edge));
      else
        (step < 0 ? box.setLeft(edge) : box.setRight(edge));
    }
  }
  return box;
}

std::optional<PhotoCode> findOneCode(const QImage& picture, const BinaryImage& binary, double f) {
  const int w = picture.width();
  const int h = picture.height();
  QList<QRect> windows{QRect(0, 0, w, h)};
  // Bands are inset from the picture's sides by max(1 mm, 2% of the shorter side). Each is max(12
  // mm, 30% of the height) tall, stepped by half a band. Example: 1000 × 600 px at f = 10 gives
  // inset 12, band 180, step 90, and six bands starting at y = 0..450.
  const int inset = int(std::lround(std::max(1 * f, 0.02 * std::min(w, h))));
  const int band = int(std::lround(std::max(12 * f, 0.3 * h)));
  for (int y = 0; y < h - band / 2; y += std::max(1, band / 2))
    windows.append(QRect(inset, y, w - 2 * inset, std::min(band, h - y)));
  const int column = int(std::lround(std::max(12 * f, 0.3 * w)));
  for (int x = 0; x < w - column / 2; x += std::max(1, column / 2))
    windows.append(QRect(x, inset, std::min(column, w - x), h - 2 * inset));
  for (const QRect& window : windows) {
    // Windows under 20 px on a side are skipped.
    if (window.width() < 20 || window.height() < 20) continue;
    QImage cut = picture.copy(window);
    const int longer = std::max(cut.width(), cut.height());
    // Shrinks the cut so its longer side is at most 1400 px before reading. Coverage is
    // fractional, so mapping back is unaffected.
    const double scale = longer > 1400 ? 1400.0 / longer : 1.0;
    if (scale < 1)
      cut =
          cut.scaled(int(std::lround(cut.width() * scale)), int(std::lround(cut.height() * scale)),
                     Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const auto reading = readBarcode(cut);
    if (!reading) continue;
    const QRectF& c = reading->coverage;
    // Coverage is taken as fractions of the window and mapped to picture pixels, at least 1 px
    // each way.
    const QRect rough =
        QRectF(window.x() + c.x() * window.width(), window.y() + c.y() * window.height(),
               std::max(1.0, c.width() * window.width()),
               std::max(1.0, c.height() * window.height()))
            .toAlignedRect();
    const bool twoD = isTwoDKind(reading->kind);
    std::optional<QRect> fitted = twoD ? std::optional<QRect>(fitTwoDCode(binary, rough, f))
                                       : fitLinearCode(binary, rough, f);
    // A linear reading whose fit fails moves on to the next window. A 2D reading always yields a
    // box.
    if (fitted) return PhotoCode{*fitted, *reading, twoD};
  }
  return std::nullopt;
}

}  // namespace kestrel::import
