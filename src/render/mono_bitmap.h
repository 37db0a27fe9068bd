// 1-bit label bitmaps for thermal printers: rows of ceil(width / 8) bytes, most significant
// bit leftmost, 1 = black.
#pragma once

#include <QByteArray>
#include <QImage>

namespace kestrel::render {

struct MonoBitmap {
  int width = 0;
  int height = 0;
  int bytesPerRow = 0;
  QByteArray bits;

  bool pixel(int x, int y) const {
    return (static_cast<quint8>(bits[y * bytesPerRow + x / 8]) >> (7 - x % 8)) & 1;
  }
};

// Black where the luminance composited over white is below the threshold; no dithering.
MonoBitmap toMonoBitmap(const QImage& image, int threshold = 160);

namespace detail {
// The conversion's code paths, for tests that hold each one to the rule: the exact scalar loop
// and the x86-64 vector loops. An unavailable path falls back to the scalar one.
enum class MonoPath { Scalar, Sse2, Avx2 };
bool monoPathAvailable(MonoPath path);
MonoBitmap toMonoBitmap(const QImage& image, int threshold, MonoPath path);
}  // namespace detail

// The bitmap as a 1-bit image (for saving and looking at).
QImage monoToImage(const MonoBitmap& mono);

}  // namespace kestrel::render
