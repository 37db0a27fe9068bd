// The grey and binary work images of photo analysis. A pixel is dark against the mean grey of
// the window around it, so uneven light across a photo does not turn whole regions black; the
// window means come from an integral image (a plain window is far too slow at 2600 px).
#pragma once

#include <QImage>
#include <QRect>

#include <cstdint>
#include <vector>

namespace kestrel::import {

struct GreyImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // row by row

  uint8_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Luma (299 R + 587 G + 114 B) / 1000.
GreyImage greyImage(const QImage& image);

struct BinaryImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> dark;  // 1 = dark

  bool isDark(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height &&
           dark[size_t(y) * size_t(width) + size_t(x)];
  }
  void clear(const QRect& box);  // makes the box light
};

// Dark where the grey is below 225 and below 0.84 × the mean of the square window of half-width
// max(8, round(min(w, h) / 10)) / 2 around it (clipped to the image).
BinaryImage binaryImage(const GreyImage& grey);

}  // namespace kestrel::import
