// The built-in pictures: the table, and the drawings' fixed colours and geometry where the
// regulations fix them (the red border and white ground of the GHS diamonds, the lithium marks'
// red frame).
#include "render/builtin_pictures.h"
#include "render/picture_thumbnails.h"

#include <QBuffer>

#include <cmath>

#include <QImage>

#include <gtest/gtest.h>

using namespace kestrel;
using namespace kestrel::render;
using namespace Qt::StringLiterals;

namespace {

TEST(BuiltinPictures, Table) {
  ASSERT_EQ(builtinPictures().size(), 14);
  EXPECT_EQ(builtinPicturesInCategory(u"ghs"_s).size(), 9);
  EXPECT_EQ(builtinPicturesInCategory(u"transport"_s).size(), 5);
  EXPECT_EQ(findBuiltinPicture(u"ghs-flame"_s)->note, u"GHS02"_s);
  EXPECT_EQ(findBuiltinPicture(u"lq"_s)->heightMm, 16);
  // Search covers name, id and note, case-insensitive.
  EXPECT_EQ(searchBuiltinPictures(u"易燃"_s).size(), 1);
  EXPECT_EQ(searchBuiltinPictures(u"ghs08"_s).front()->id, u"ghs-health"_s);
  EXPECT_EQ(searchBuiltinPictures(u"UN348"_s).size(), 2);
  EXPECT_EQ(searchBuiltinPictures(u"锂"_s).size(), 4);
  EXPECT_TRUE(searchBuiltinPictures(u"  "_s).isEmpty());
}

TEST(BuiltinPictures, GhsDiamondsHaveARedBorderAWhiteGroundAndANearBlackPictogram) {
  for (const BuiltinPicture* picture : builtinPicturesInCategory(u"ghs"_s)) {
    const QImage image = renderBuiltinPicture(picture->id).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(1200, 1200)) << picture->id.toStdString();
    const auto at = [&](double x, double y) { return image.pixel(int(x * 6), int(y * 6)); };
    EXPECT_EQ(at(100, 11), qRgb(0xE1, 0x06, 0x13)) << picture->id.toStdString();  // border
    EXPECT_EQ(at(11, 100), qRgb(0xE1, 0x06, 0x13));
    EXPECT_EQ(qAlpha(at(2, 2)), 0);               // outside the diamond
    EXPECT_EQ(at(100, 24), qRgb(255, 255, 255));  // the white ground inside the border
    EXPECT_EQ(at(40, 100), qRgb(255, 255, 255));
    // The pictogram: a good share of near-black inside the white diamond, and no other colour.
    int dark = 0;
    for (int y = 0; y < 1200; y += 4)
      for (int x = 0; x < 1200; x += 4)
        if (image.pixel(x, y) == qRgb(0x1a, 0x1a, 0x1a)) ++dark;
    EXPECT_GT(dark, 2500) << picture->id.toStdString();
    // Nothing of the pictogram reaches into the red border: no dark pixel outside the white
    // diamond (|x − 100| + |y − 100| ≤ 82 in drawing units).
    int outside = 0;
    for (int y = 0; y < 1200; y += 2)
      for (int x = 0; x < 1200; x += 2)
        if (std::abs(x / 6.0 - 100) + std::abs(y / 6.0 - 100) > 82.5 &&
            qGray(image.pixel(x, y)) < 60 && qAlpha(image.pixel(x, y)) > 200)
          ++outside;
    EXPECT_EQ(outside, 0) << picture->id.toStdString();
  }
}

TEST(BuiltinPictures, LithiumMarksAndTheLimitedQuantityMark) {
  for (const char* id : {"li-3480", "li-3481", "li-3090", "li-3091"}) {
    const QImage image =
        renderBuiltinPicture(QString::fromLatin1(id)).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(1440, 1080)) << id;
    EXPECT_EQ(image.pixel(30, 540), qRgb(0xE1, 0x06, 0x13)) << id;  // red frame, 10 wide
    EXPECT_EQ(image.pixel(80, 540), qRgb(255, 255, 255)) << id;
  }
  // Different numbers draw differently.
  EXPECT_NE(renderBuiltinPicture(u"li-3480"_s), renderBuiltinPicture(u"li-3481"_s));
  const QImage lq = renderBuiltinPicture(u"lq"_s).convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(lq.pixel(600, 200), qRgb(0x1a, 0x1a, 0x1a));   // top triangle
  EXPECT_EQ(lq.pixel(600, 1000), qRgb(0x1a, 0x1a, 0x1a));  // bottom triangle
  EXPECT_EQ(lq.pixel(600, 600), qRgb(255, 255, 255));      // the white band
  EXPECT_EQ(qAlpha(lq.pixel(5, 5)), 0);
}

TEST(BuiltinPictures, DataUrlsAreCachedPngsAtSixTimesTheDrawing) {
  const QString url = builtinPictureDataUrl(u"ghs-toxic"_s);
  ASSERT_TRUE(url.startsWith(u"data:image/png;base64,"_s));
  EXPECT_EQ(builtinPictureDataUrl(u"ghs-toxic"_s), url);
  const QImage decoded = QImage::fromData(QByteArray::fromBase64(url.mid(22).toLatin1()));
  EXPECT_EQ(decoded.size(), QSize(1200, 1200));
  EXPECT_TRUE(builtinPictureDataUrl(u"nope"_s).isEmpty());
  EXPECT_TRUE(renderBuiltinPicture(u"nope"_s).isNull());
}

TEST(PictureThumbnails, DecodedToTileSizeAndCachedByKey) {
  QImage photo(1600, 800, QImage::Format_RGB32);
  photo.fill(QColor(20, 120, 200));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  photo.save(&buffer, "JPEG", 90);
  const QString src = u"data:image/jpeg;base64,"_s + QString::fromLatin1(bytes.toBase64());
  clearPictureThumbnails();
  EXPECT_FALSE(findPictureThumbnail(u"p1"_s, 120));
  const auto thumb = pictureThumbnail(u"p1"_s, src, 120);
  ASSERT_TRUE(thumb.ok());
  EXPECT_EQ(thumb.value().size(), QSize(120, 60));
  ASSERT_TRUE(findPictureThumbnail(u"p1"_s, 120));
  EXPECT_FALSE(findPictureThumbnail(u"p1"_s, 64));  // another size is another thumbnail
  // Small pictures are not enlarged; broken ones fail without being remembered.
  QImage small(40, 20, QImage::Format_ARGB32);
  small.fill(Qt::red);
  QByteArray png;
  QBuffer pngBuffer(&png);
  pngBuffer.open(QIODevice::WriteOnly);
  small.save(&pngBuffer, "PNG");
  EXPECT_EQ(pictureThumbnail(u"p2"_s,
                             u"data:image/png;base64,"_s + QString::fromLatin1(png.toBase64()), 120)
                .value()
                .size(),
            QSize(40, 20));
  EXPECT_FALSE(pictureThumbnail(u"p3"_s, u"data:image/png;base64,AAAA"_s, 120).ok());
  EXPECT_FALSE(findPictureThumbnail(u"p3"_s, 120));
  EXPECT_EQ(builtinPictureThumbnail(u"li-3480"_s, 120).size(), QSize(120, 90));
  EXPECT_TRUE(builtinPictureThumbnail(u"nope"_s, 120).isNull());
}

}  // namespace
