// Picture files made ready for a label: data URLs, natural sizes, placement heights, and the
// messages for files that are no pictures.
#include "import/picture_file.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

using namespace kestrel;

namespace {

QByteArray encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

QImage filled(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::red);
  return image;
}

TEST(PictureFileTest, PreferredHeights) {
  struct Case {
    double w, h, expected;
  };
  const Case cases[] = {
      {300, 100, 12},     // 36 mm wide
      {200, 100, 18},     // 36 mm wide
      {1000, 700, 25.2},  // just wider than 1.4: 36 / 1.428… rounded to 0.1
      {140, 100, 12},     // exactly 1.4 is not wide
      {75, 100, 12},      // exactly 0.75 is not tall
      {74, 100, 32},     {0, 0, 12},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(import::preferredPictureHeight(c.w, c.h), c.expected) << c.w << "x" << c.h;
}

TEST(PictureFileTest, PicturesBecomeDataUrlsWithTheirSize) {
  struct Case {
    const char* format;
    const char* prefix;
  };
  const Case cases[] = {{"PNG", "data:image/png;base64,"},
                        {"JPG", "data:image/jpeg;base64,"},
                        {"BMP", "data:image/bmp;base64,"}};
  for (const auto& c : cases) {
    const auto picture =
        import::pictureFromBytes(encoded(filled(40, 20), c.format), QStringLiteral("标志"));
    ASSERT_TRUE(picture) << c.format << picture.error().toStdString();
    EXPECT_TRUE(picture.value().src.startsWith(QLatin1String(c.prefix))) << c.format;
    EXPECT_EQ(picture.value().name, QStringLiteral("标志"));
    EXPECT_EQ(picture.value().naturalW, 40);
    EXPECT_EQ(picture.value().naturalH, 20);
    EXPECT_EQ(picture.value().heightMm, 18);
  }
}

TEST(PictureFileTest, FilesThatAreNoPicturesAreRefused) {
  const QByteArray png = encoded(filled(10, 10), "PNG");
  const QByteArray cases[] = {
      QByteArray(), QByteArray("just some text, not a picture"),
      png.left(png.size() / 2),  // a truncated file
  };
  for (const auto& bytes : cases) {
    const auto picture = import::pictureFromBytes(bytes, QStringLiteral("x"));
    ASSERT_FALSE(picture);
    EXPECT_EQ(picture.error(), QStringLiteral("这张图打不开。"));
  }
}

}  // namespace
