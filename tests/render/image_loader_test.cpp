// Data URL pictures: decoding, ink recolouring, failures.
#include "render/image_loader.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace kestrel::render;
using namespace Qt::StringLiterals;

namespace {

// Checks the picture loader against data URLs built in memory: pngDataUrl writes a QImage as PNG
// into a byte buffer and wraps its base64 in a data URL, which loadImage and loadInkedImage
// decode. The tests cover size, ink recolouring, the six-digit hex colour rule, SVG sources and
// failing sources.
QString pngDataUrl(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return u"data:image/png;base64,"_s + QString::fromLatin1(bytes.toBase64());
}

}  // namespace

TEST(ImageLoader, DecodesAndRecolours) {
  QImage source(4, 2, QImage::Format_ARGB32);
  source.fill(Qt::transparent);
  source.setPixel(1, 1, qRgba(200, 10, 10, 255));
  const QString src = pngDataUrl(source);
  const auto image = loadImage(src);
  ASSERT_TRUE(image.ok());
  EXPECT_EQ(image.value().size(), QSize(4, 2));
  // Only colour is replaced: the opaque red pixel turns black while the transparent pixel at (0,
  // 0) keeps alpha 0.
  const auto inked = loadInkedImage(src, u"#000000"_s);
  ASSERT_TRUE(inked.ok());
  EXPECT_EQ(inked.value().pixel(1, 1), qRgba(0, 0, 0, 255));
  EXPECT_EQ(qAlpha(inked.value().pixel(0, 0)), 0);
  EXPECT_TRUE(isHexColour(u"#A0b1c2"_s));
  EXPECT_FALSE(isHexColour(u"black"_s));
  EXPECT_FALSE(isHexColour(u"#fff"_s));
}

TEST(ImageLoader, BadSourcesFailWithTheMessage) {
  // An empty string, a file URL, characters outside base64, and base64 that decodes to bytes that
  // are not a picture must all fail with the same text.
  for (const QString& src : {u""_s, u"file:///etc/passwd"_s, u"data:image/png;base64,@@@"_s,
                             u"data:image/png;base64,AAAA"_s}) {
    const auto image = loadImage(src);
    ASSERT_FALSE(image.ok()) << src.toStdString();
    EXPECT_EQ(image.error(), u"图片加载失败"_s);
  }
}

TEST(ImageLoader, SvgPicturesDecode) {
  const QString svg =
      u"data:image/svg+xml;base64,"_s +
      QString::fromLatin1(
          QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="5">
        <rect width="10" height="5" fill="#00f"/></svg>)")
              .toBase64());
  const auto image = loadImage(svg);
  ASSERT_TRUE(image.ok());
  // The centre pixel shows that the 10 × 5 SVG was drawn with its blue fill.
  EXPECT_EQ(qBlue(image.value().pixel(image.value().width() / 2, image.value().height() / 2)), 255);
}
