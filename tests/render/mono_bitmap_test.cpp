// The 1-bit threshold rule and packing.
#include "render/mono_bitmap.h"

#include <gtest/gtest.h>

using namespace kestrel::render;

TEST(MonoBitmap, ThresholdOnCompositedLuminance) {
  struct Case {
    QRgb pixel;
    bool black;
  };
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
  const MonoBitmap expected = toMonoBitmap(straight);
  const MonoBitmap premultiplied =
      toMonoBitmap(straight.convertToFormat(QImage::Format_ARGB32_Premultiplied));
  int differences = 0;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 64; ++x) differences += expected.pixel(x, y) != premultiplied.pixel(x, y);
  EXPECT_LE(differences, 2);  // premultiplying rounds translucent channels
  EXPECT_EQ(expected.bits.mid(3 * 8), premultiplied.bits.mid(3 * 8));  // opaque row: identical
}
