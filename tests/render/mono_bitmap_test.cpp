// The 1-bit threshold rule and packing.
#include "render/mono_bitmap.h"

#include <gtest/gtest.h>

using namespace kestrel::render;

// Tests the conversion of colour images to packed 1-bit bitmaps. A pixel is black when its
// luminance, weighted 299/587/114 per mille and composited over white, falls below the threshold;
// the cases show the default threshold is 160. Rows pack eight pixels per byte, leftmost in the
// most significant bit, with zero padding bits. blackByRule restates the rule in plain integer
// arithmetic, and inkedImage builds seeded pseudo-random pictures, so every conversion path this
// processor offers can be compared with the rule pixel by pixel.
TEST(MonoBitmap, ThresholdOnCompositedLuminance) {
  struct Case {
    QRgb pixel;
    bool black;
  };
  // Grey 159 is the last black level and 160 the first white one. A fully transparent pixel counts
  // as white paper.
  const Case cases[] = {
      {qRgba(160, 160, 160, 255), false},
      {qRgba(159, 159, 159, 255), true},
      {qRgba(0, 0, 0, 0), false},
      {qRgba(153, 153, 153, 255), true},
      {qRgba(0, 0, 0, 255), true},
      {qRgba(255, 0, 0, 255), true},  // L = 76
      // Black at alpha 100 composites to 155 (black); at alpha 90 to 165 (white).
      {qRgba(0, 0, 0, 100), true},
      {qRgba(0, 0, 0, 90), false},
  };
  for (const auto& c : cases) {
    QImage image(1, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, c.pixel);
    EXPECT_EQ(toMonoBitmap(image).pixel(0, 0), c.black) << std::hex << c.pixel;
  }
}

// 479 pixels fill 59 whole bytes (472 pixels), and the 60th byte holds the last 7. Seven black
// bits plus one zero padding bit give 0xFE; three rows give 180 bytes.
TEST(MonoBitmap, RowsArePaddedWithZeroBits) {
  QImage image(479, 3, QImage::Format_ARGB32);
  image.fill(Qt::black);
  const MonoBitmap mono = toMonoBitmap(image);
  EXPECT_EQ(mono.bytesPerRow, 60);
  EXPECT_EQ(mono.bits.size(), 180);
  for (int y = 0; y < 3; ++y) {
    EXPECT_EQ(static_cast<quint8>(mono.bits[y * 60 + 59]), 0xFE);
    EXPECT_EQ(static_cast<quint8>(mono.bits[y * 60]), 0xFF);
  }
  const QImage back = monoToImage(mono);
  EXPECT_EQ(back.pixelColor(478, 2), QColor(Qt::black));
}

// Pixel 0 is the top bit of byte 0 (0x80). Pixel 9 is the second bit of byte 1 (0x40).
TEST(MonoBitmap, MostSignificantBitIsLeftmost) {
  QImage image(10, 1, QImage::Format_ARGB32);
  image.fill(Qt::white);
  image.setPixel(0, 0, qRgb(0, 0, 0));
  image.setPixel(9, 0, qRgb(0, 0, 0));
  const MonoBitmap mono = toMonoBitmap(image, 160);
  EXPECT_EQ(static_cast<quint8>(mono.bits[0]), 0x80);
  EXPECT_EQ(static_cast<quint8>(mono.bits[1]), 0x40);
}

TEST(MonoBitmap, PremultipliedImagesGiveTheSameBits) {
  QImage straight(64, 4, QImage::Format_ARGB32);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 64; ++x)
      straight.setPixel(x, y, qRgba(x * 4, 150 + y, 255 - x * 4, 60 * y + 75));
  // Alpha rises 75, 135, 195, 255 by row, so only row 3 is opaque. With 64 pixels packed into 8
  // bytes a row, its bytes start at 3 × 8.
  const MonoBitmap expected = toMonoBitmap(straight);
  const MonoBitmap premultiplied =
      toMonoBitmap(straight.convertToFormat(QImage::Format_ARGB32_Premultiplied));
  int differences = 0;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 64; ++x) differences += expected.pixel(x, y) != premultiplied.pixel(x, y);
  EXPECT_LE(differences, 2);  // premultiplying rounds translucent channels
  EXPECT_EQ(expected.bits.mid(3 * 8), premultiplied.bits.mid(3 * 8));  // opaque row: identical
}

namespace {

// The rule as written: luminance composited over white, below the threshold is black.
bool blackByRule(QRgb stored, bool premultiplied, int threshold) {
  // Premultiplied pixels are unpremultiplied first, so the rule always sees straight colour.
  const QRgb p = premultiplied ? qUnpremultiply(stored) : stored;
  const qint64 a = qAlpha(p);
  const qint64 l = 299 * qRed(p) + 587 * qGreen(p) + 114 * qBlue(p);
  // Everything is scaled by 1000 to stay in integers. l is luminance × 1000; the composite (l·a +
  // 255000·(255 − a)) / 255 is compared with threshold × 1000 after multiplying both sides by 255.
  // Example: black at alpha 100 gives 255000·155 < 160·255000, so it is black.
  return l * a + 255 * 1000 * (255 - a) < qint64(threshold) * 255 * 1000;
}

// Mostly white paper with grey and coloured ink near the threshold; `translucentEvery` > 0 puts
// a translucent pixel into every such row.
QImage inkedImage(int width, int height, QImage::Format format, int translucentEvery,
                  quint32 seed) {
  QImage image(width, height, QImage::Format_ARGB32);
  quint32 state = seed;
  auto next = [&state] {
    // A linear congruential step seeded by the caller, so each case repeats exactly; the low 8
    // bits are dropped.
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const quint32 r = next();
      QRgb pixel = qRgb(255, 255, 255);
      // About a third of pixels become greys from 140 to 179, a third random colours, and the rest
      // stay white.
      if (r % 3 == 0) {
        const int grey = 140 + int(r >> 4) % 40;  // straddles 160
        pixel = qRgb(grey, grey, grey);
      } else if (r % 3 == 1) {
        pixel = qRgb(int(r >> 2) & 255, int(r >> 10) & 255, int(r >> 18) & 255);
      }
      image.setPixel(x, y, pixel);
    }
  // Every translucentEvery-th row gets one dark pixel at a random x with alpha 0 to 254, which
  // exercises compositing.
  if (translucentEvery > 0)
    for (int y = 0; y < height; y += translucentEvery)
      image.setPixel(int(next() % quint32(width)), y, qRgba(20, 20, 20, int(next() % 255)));
  // The picture is built as ARGB32 and converted at the end, so the cases differ only in how
  // pixels are stored.
  return image.convertToFormat(format);
}

}  // namespace

// Every code path of the conversion (the vector ones where this processor has them) gives the
// rule's bits on opaque rows, translucent rows, ragged widths and edge thresholds.
TEST(MonoBitmap, EveryPathFollowsTheRule) {
  using detail::MonoPath;
  struct Case {
    int width;
    QImage::Format format;
    int translucentEvery;
    int threshold;
  };
  // Widths such as 803, 9, 7 and 17 leave partial bytes. By the rule, threshold 0 makes every
  // pixel white, and 256 or 1000 make every pixel black.
  const Case cases[] = {
      {800, QImage::Format_ARGB32_Premultiplied, 0, 160},
      {803, QImage::Format_ARGB32_Premultiplied, 3, 160},
      {64, QImage::Format_ARGB32, 2, 200},
      {9, QImage::Format_RGB32, 0, 160},
      {7, QImage::Format_ARGB32, 1, 160},
      {40, QImage::Format_ARGB32_Premultiplied, 0, 0},
      {40, QImage::Format_ARGB32_Premultiplied, 0, 256},
      {40, QImage::Format_ARGB32, 0, 1000},
      {17, QImage::Format_RGB888, 0, 170},
  };
  // Paths the processor lacks are skipped rather than failed.
  for (const MonoPath path : {MonoPath::Scalar, MonoPath::Sse2, MonoPath::Avx2}) {
    if (!detail::monoPathAvailable(path)) continue;
    for (const Case& c : cases) {
      // Seeding with the width makes each case's picture reproducible.
      const QImage image = inkedImage(c.width, 24, c.format, c.translucentEvery, quint32(c.width));
      const MonoBitmap mono = detail::toMonoBitmap(image, c.threshold, path);
      // Other formats are read as straight ARGB32. Premultiplied input is read as stored and
      // unpremultiplied inside blackByRule.
      const QImage argb = image.format() == QImage::Format_ARGB32_Premultiplied
                              ? image
                              : image.convertToFormat(QImage::Format_ARGB32);
      const bool premultiplied = argb.format() == QImage::Format_ARGB32_Premultiplied;
      int wrong = 0;
      for (int y = 0; y < argb.height(); ++y) {
        const auto* stored = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
          wrong += mono.pixel(x, y) != blackByRule(stored[x], premultiplied, c.threshold);
      }
      EXPECT_EQ(wrong, 0) << "path " << int(path) << ", width " << c.width << ", threshold "
                          << c.threshold;
    }
  }
}
