// Picture preparation for the library: decoding within bounds, background knockout, trimming,
// the size cap, the thermal preview and the encoding ladder with its limit.
#include "import/picture_preparation.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

using namespace kestrel;
using namespace kestrel::import;
using namespace Qt::StringLiterals;

namespace {

QByteArray encoded(const QImage& image, const char* format, int quality = -1) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format, quality));
  return bytes;
}

QImage decodedSrc(const QString& src) {
  const QByteArray bytes = QByteArray::fromBase64(src.mid(src.indexOf(u',') + 1).toLatin1());
  return QImage::fromData(bytes).convertToFormat(QImage::Format_ARGB32);
}

// A black ring on white: outer radius 120, inner 60, centred on a 600 × 400 picture.
QImage ringOnWhite() {
  QImage image(600, 400, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  p.drawEllipse(QPointF(300, 200), 120, 120);
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(300, 200), 60, 60);
  return image;
}

// A photo-like picture with no flat areas: every pixel differs from its neighbours, so JPEG
// cannot make it small.
QImage photoLike(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  quint32 seed = 12345;
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int noise = int(seed >> 24) % 64;
      row[x] = qRgb((x * 255 / w + noise) % 256, (y * 255 / h + noise) % 256, (noise * 4) % 256);
    }
  }
  return image;
}

TEST(PicturePreparation, KnockoutClearsTheOutsideOfARingAndKeepsItsInnerWhite) {
  PreparationInput input;
  input.bytes = encoded(ringOnWhite(), "PNG");
  PreparationOptions options;
  options.knockout = true;
  options.trim = false;
  const auto prepared = preparePicture(input, options);
  ASSERT_TRUE(prepared.ok()) << prepared.error().toStdString();
  const QImage out = decodedSrc(prepared.value().src);
  ASSERT_EQ(out.size(), QSize(600, 400));
  EXPECT_EQ(qAlpha(out.pixel(5, 5)), 0);                      // corner: outside
  EXPECT_EQ(qAlpha(out.pixel(300, 40)), 0);                   // between ring and top edge
  EXPECT_EQ(out.pixel(300, 200), qRgba(255, 255, 255, 255));  // the hole inside the ring stays
  EXPECT_EQ(qAlpha(out.pixel(300, 110)), 255);                // the ring itself
  EXPECT_LT(qGray(out.pixel(300, 110)), 40);
  EXPECT_TRUE(prepared.value().src.startsWith(u"data:image/png;base64,"_s));
}

TEST(PicturePreparation, TrimKeepsATwoPercentMarginAroundTheContent) {
  PreparationInput input;
  input.bytes = encoded(ringOnWhite(), "PNG");
  const auto prepared = preparePicture(input);  // trim on, knockout off
  ASSERT_TRUE(prepared.ok());
  // The ring spans 240 px (± antialiasing); 2 % of that is 5 px each side.
  EXPECT_NEAR(prepared.value().naturalW, 251, 2);
  EXPECT_EQ(prepared.value().naturalW, prepared.value().naturalH);
  // Without transparency the picture is a JPEG.
  EXPECT_TRUE(prepared.value().src.startsWith(u"data:image/jpeg;base64,"_s));
}

TEST(PicturePreparation, TrimTable) {
  struct Case {
    const char* what;
    QImage image;
    QSize expected;
  };
  QImage white(300, 200, QImage::Format_ARGB32);
  white.fill(Qt::white);
  QImage tiny = white.copy();
  tiny.setPixel(150, 100, qRgb(0, 0, 0));  // content of 1 × 1 px: under 4 px
  QImage edge = white.copy();
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x)
      if (x < 2 || x > 297 || y < 2 || y > 197) edge.setPixel(x, y, qRgb(10, 10, 10));
  QImage box = white.copy();
  QPainter(&box).fillRect(QRect(100, 50, 100, 50), Qt::black);
  QImage faint = white.copy();  // 232 counts as blank, 230 as content
  QPainter(&faint).fillRect(QRect(0, 0, 300, 100), QColor(232, 232, 232));
  QPainter(&faint).fillRect(QRect(20, 150, 50, 20), QColor(230, 230, 230));
  const Case cases[] = {
      {"all white stays", white, {300, 200}},
      {"a dot under 4 px stays", tiny, {300, 200}},
      {"content touching every side stays", edge, {300, 200}},
      {"box 100 x 50 gets 2 px margins", box, {104, 54}},
      {"near-white is blank, 230 is not", faint, {52, 22}},
  };
  for (const Case& c : cases) EXPECT_EQ(trimBlankMargins(c.image).size(), c.expected) << c.what;
}

TEST(PicturePreparation, APhotoIsBroughtUnderTheSideAndTextLimitsAsJpeg) {
  PreparationInput input;
  input.image = photoLike(3000, 2000);
  const auto prepared = preparePicture(input);
  ASSERT_TRUE(prepared.ok()) << prepared.error().toStdString();
  const auto& p = prepared.value();
  EXPECT_TRUE(p.src.startsWith(u"data:image/jpeg;base64,"_s));
  EXPECT_LE(p.src.size(), kMaxPictureDataUrlChars);
  EXPECT_LE(std::max(p.naturalW, p.naturalH), kPictureMaxSide);
  EXPECT_NEAR(double(p.naturalW) / p.naturalH, 1.5, 0.01);
  EXPECT_EQ(decodedSrc(p.src).size(), QSize(p.naturalW, p.naturalH));
}

TEST(PicturePreparation, TheLadderRescalesUntilItFitsAndRefusesWhenItCannot) {
  const QImage photo = photoLike(800, 600);
  // A limit the full size cannot meet: the picture comes back smaller, still 4:3.
  const auto fitted = encodeForLibrary(photo, 60'000);
  ASSERT_TRUE(fitted.ok()) << fitted.error().toStdString();
  EXPECT_LE(fitted.value().src.size(), 60'000);
  EXPECT_LT(fitted.value().size.width(), 800);
  EXPECT_NEAR(double(fitted.value().size.width()) / fitted.value().size.height(), 4.0 / 3, 0.02);
  // Eight rescales leave 0.85^8 ≈ 27 % of the side; a limit below that is refused.
  const auto refused = encodeForLibrary(photo, 2'000);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), u"压缩后仍然太大，请先把图缩小再导入。"_s);
}

TEST(PicturePreparation, ATransparentLogoStaysPng) {
  QImage logo(400, 300, QImage::Format_ARGB32);
  logo.fill(Qt::transparent);
  QPainter(&logo).fillRect(QRect(50, 50, 300, 200), QColor(32, 80, 192));
  PreparationInput input;
  input.bytes = encoded(logo, "PNG");
  const auto prepared = preparePicture(input);
  ASSERT_TRUE(prepared.ok());
  EXPECT_TRUE(prepared.value().src.startsWith(u"data:image/png;base64,"_s));
  const QImage out = decodedSrc(prepared.value().src);
  EXPECT_EQ(qAlpha(out.pixel(0, 0)), 0);
}

TEST(PicturePreparation, OneTransparentPixelAnywhereMakesItPng) {
  // Pixels a sampler that looks at every seventh pixel would miss.
  for (const QPoint at : {QPoint(1, 0), QPoint(3, 2), QPoint(12, 9)}) {
    QImage image(13, 10, QImage::Format_ARGB32);
    image.fill(qRgb(200, 30, 30));
    image.setPixel(at, qRgba(200, 30, 30, 100));
    EXPECT_TRUE(hasTransparency(image)) << at.x() << "," << at.y();
    image.setPixel(at, qRgba(200, 30, 30, 250));  // 250 counts as opaque
    EXPECT_FALSE(hasTransparency(image));
  }
}

TEST(PicturePreparation, SeeThroughPixelsNeverTurnBlack) {
  // A cut-out whose see-through pixels all lie off a seven-pixel sampling grid: it must stay
  // PNG with those pixels see-through, not become a JPEG with black holes.
  QImage image(70, 70, QImage::Format_ARGB32);
  image.fill(qRgb(200, 30, 30));
  for (int x = 1; x < 70; x += 7) image.setPixel(x, 3, qRgba(0, 0, 0, 0));
  PreparationInput input;
  input.bytes = encoded(image, "PNG");
  PreparationOptions options;
  options.trim = false;
  const auto prepared = preparePicture(input, options);
  ASSERT_TRUE(prepared.ok());
  ASSERT_TRUE(prepared.value().src.startsWith(u"data:image/png"_s));
  EXPECT_EQ(qAlpha(decodedSrc(prepared.value().src).pixel(1, 3)), 0);

  // What is encoded as JPEG is put on white first: a premultiplied picture whose nearly
  // opaque (alpha 250) pixels carry no colour comes out near white, not black.
  QImage faint(40, 40, QImage::Format_ARGB32_Premultiplied);
  faint.fill(Qt::transparent);
  QPainter(&faint).fillRect(QRect(10, 10, 20, 20), Qt::black);
  const QImage white = onWhite(faint);
  EXPECT_EQ(white.pixel(2, 2), qRgb(255, 255, 255));
  EXPECT_EQ(white.pixel(20, 20), qRgb(0, 0, 0));
  QImage almostOpaque(40, 40, QImage::Format_ARGB32);
  almostOpaque.fill(qRgba(255, 255, 255, 250));
  const auto jpeg = encodeForLibrary(almostOpaque);
  ASSERT_TRUE(jpeg.ok());
  ASSERT_TRUE(jpeg.value().src.startsWith(u"data:image/jpeg"_s));
  EXPECT_GT(qGray(decodedSrc(jpeg.value().src).pixel(20, 20)), 245);
}

TEST(PicturePreparation, ThermalPreviewThresholdsLumaAt160) {
  QImage image(3, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgb(160, 160, 160));  // luma 160: white
  image.setPixel(1, 0, qRgb(159, 159, 159));  // black
  image.setPixel(2, 0, qRgb(225, 6, 19));     // the GHS red: luma 73 → black
  const QImage out = thermalPreview(image);
  EXPECT_EQ(out.pixel(0, 0), qRgb(255, 255, 255));
  EXPECT_EQ(out.pixel(1, 0), qRgb(0, 0, 0));
  EXPECT_EQ(out.pixel(2, 0), qRgb(0, 0, 0));
}

TEST(PicturePreparation, DecodingRefusesWhatIsNotAPictureOrTooLarge) {
  // A PNG header claiming 100000 × 100000 pixels and no data: refused before decoding.
  QByteArray huge = encoded(QImage(1, 1, QImage::Format_RGB32), "PNG");
  const char size[8] = {0, 1, char(0x86), char(0xA0), 0, 1, char(0x86), char(0xA0)};
  huge.replace(16, 8, QByteArray(size, 8));
  const QByteArray cases[] = {QByteArray(), QByteArray("not a picture at all"), huge};
  for (const QByteArray& bytes : cases) {
    const auto decoded = decodePictureBytes(bytes);
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error(), u"这张图打不开。"_s);
  }
  EXPECT_FALSE(decodePictureDataUrl(u"data:image/png;base64,@@@"_s).ok());
  EXPECT_FALSE(decodePictureDataUrl(u"https://example.com/a.png"_s).ok());
}

TEST(PicturePreparation, LargePicturesAreDecodedToTheSideLimit) {
  const auto decoded = decodePictureBytes(encoded(photoLike(3000, 1000), "JPEG", 90));
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(decoded.value().size(), QSize(2400, 800));
  // A smaller cap from the options applies after trimming.
  PreparationOptions options;
  options.maxSide = 600;
  PreparationInput input;
  const auto prepared = prepareDecodedPicture(decoded.value(), options, input);
  ASSERT_TRUE(prepared.ok());
  EXPECT_EQ(QSize(prepared.value().naturalW, prepared.value().naturalH), QSize(600, 200));
}

TEST(PicturePreparation, VectorPicturesWithoutASizeBecome600Square) {
  if (!QImageReader::supportedImageFormats().contains("svg")) GTEST_SKIP() << "no svg plugin";
  const QByteArray svg =
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'>"
      "<rect x='2' y='2' width='6' height='6' fill='black'/></svg>";
  const auto decoded = decodePictureBytes(svg);
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(decoded.value().size(), QSize(600, 600));
  // A wide viewBox keeps its proportions within the 600 px square.
  const auto wide = decodePictureBytes(
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 20 10'><rect width='20' "
      "height='10'/></svg>");
  ASSERT_TRUE(wide.ok());
  EXPECT_EQ(wide.value().size(), QSize(600, 300));
  // A drawing that states its size is drawn at that size.
  const auto sized = decodePictureBytes(
      "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20' viewBox='0 0 20 10'>"
      "<rect width='20' height='10'/></svg>");
  ASSERT_TRUE(sized.ok());
  EXPECT_EQ(sized.value().size(), QSize(40, 20));
}

TEST(PicturePreparation, TheSavedRecordTakesTheEnteredNameElseTheProposedOne) {
  PreparedPicture prepared;
  prepared.src = u"data:image/png;base64,AAAA"_s;
  prepared.naturalW = 30;
  prepared.naturalH = 20;
  prepared.name = u"cert-logo"_s;
  EXPECT_EQ(savedRecordFor(prepared, u"  UL  "_s, u"cert"_s).name, u"UL"_s);
  EXPECT_EQ(savedRecordFor(prepared, u"   "_s, u"cert"_s).name, u"cert-logo"_s);
  prepared.name.clear();
  const auto record = savedRecordFor(prepared, {}, {});
  EXPECT_EQ(record.name, u"图片"_s);
  EXPECT_EQ(record.category, u"mine"_s);
  EXPECT_EQ(record.naturalW, 30);
}

TEST(PicturePreparation, SizeTexts) {
  EXPECT_EQ(preparedSizeText(1200, 600, false),
            u"1200 × 600 px\n按 300 dpi 打印，最大可清晰印到约 101.6 × 50.8 mm"_s);
  EXPECT_EQ(preparedSizeText(320, 160, true),
            u"320 × 160 px · 热敏单色效果\n按 300 dpi 打印，最大可清晰印到约 27.1 × 13.5 mm"_s);
  EXPECT_EQ(preparationSourceText(u"cert.pdf 第 1 页"_s), u"来源：cert.pdf 第 1 页"_s);
}

}  // namespace
