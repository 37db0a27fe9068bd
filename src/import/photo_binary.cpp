/*
 * Builds the grey image and the locally thresholded binary image in which photo analysis looks for
 * codes and rules. A pixel is marked dark only when it is clearly darker than the mean of a square
 * window around it. The window mean is read from an integral image in constant time.
 */
#include "import/photo_binary.h"

#include <algorithm>
#include <cmath>

namespace kestrel::import {

GreyImage greyImage(const QImage& image) {
  // Converting to RGB32 first makes the QRgb scan-line cast valid for any input format. The
  // integer luma maps white exactly to 255.
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  GreyImage out{rgb.width(), rgb.height(), {}};
  out.pixels.resize(size_t(out.width) * size_t(out.height));
  for (int y = 0; y < out.height; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < out.width; ++x)
      out.pixels[size_t(y) * size_t(out.width) + size_t(x)] =
          uint8_t((299 * qRed(row[x]) + 587 * qGreen(row[x]) + 114 * qBlue(row[x])) / 1000);
  }
  return out;
}

void BinaryImage::clear(const QRect& box) {
  // Clipped to the image. An empty intersection has bottom above top, so no row is touched.
  const QRect r = box.intersected(QRect(0, 0, width, height));
  for (int y = r.top(); y <= r.bottom(); ++y)
    std::fill_n(dark.begin() + std::ptrdiff_t(size_t(y) * size_t(width) + size_t(r.left())),
                r.width(), uint8_t(0));
}

BinaryImage binaryImage(const GreyImage& grey) {
  const int w = grey.width;
  const int h = grey.height;
  BinaryImage out{w, h, std::vector<uint8_t>(size_t(w) * size_t(h), 0)};
  // An empty image returns an all-light result without building sums.
  if (w == 0 || h == 0) return out;
  // sums[(y) * (w + 1) + x]: the sum over rows < y and columns < x.
  std::vector<uint64_t> sums(size_t(w + 1) * size_t(h + 1), 0);
  for (int y = 0; y < h; ++y) {
    // Running sum of the current row; each cell adds the cell above it, giving the rectangle sum
    // from the origin.
    uint64_t row = 0;
    for (int x = 0; x < w; ++x) {
      row += grey.at(x, y);
      sums[size_t(y + 1) * size_t(w + 1) + size_t(x + 1)] =
          sums[size_t(y) * size_t(w + 1) + size_t(x + 1)] + row;
    }
  }
  // For a 2600 × 1300 image: round(130) = 130, so r = 65 and the window is 131 px square. For
  // small images the floor of 8 gives r = 4.
  const int r = std::max(8, int(std::lround(std::min(w, h) / 10.0))) / 2;
  for (int y = 0; y < h; ++y) {
    const int y0 = std::max(0, y - r);
    const int y1 = std::min(h - 1, y + r);
    for (int x = 0; x < w; ++x) {
      const int g = grey.at(x, y);
      // Near-white pixels are never dark, and they skip the window lookup.
      if (g >= 225) continue;
      const int x0 = std::max(0, x - r);
      const int x1 = std::min(w - 1, x + r);
      const auto s = [&](int yy, int xx) { return sums[size_t(yy) * size_t(w + 1) + size_t(xx)]; };
      // Inclusion-exclusion over the four integral-image corners gives the sum of the clipped
      // window.
      const uint64_t total = s(y1 + 1, x1 + 1) - s(y0, x1 + 1) - s(y1 + 1, x0) + s(y0, x0);
      const double mean = double(total) / (double(y1 - y0 + 1) * double(x1 - x0 + 1));
      // A pixel must be at least 16% darker than its surroundings. With a mean of 200, it is dark
      // below 168.
      if (g < 0.84 * mean) out.dark[size_t(y) * size_t(w) + size_t(x)] = 1;
    }
  }
  return out;
}

}  // namespace kestrel::import
