// renderLabel: size, visibility, conditions, code placement, ink, threads.
#include "render/label_renderer.h"
#include "document/element_factory.h"
#include "document/sample_templates.h"
#include "render/mono_bitmap.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <thread>

using namespace kestrel::document;
using namespace kestrel::render;
using namespace Qt::StringLiterals;

namespace {

// The bounding box of the dark pixels.
QRect inkBox(const QImage& image) {
  const MonoBitmap mono = toMonoBitmap(image);
  int left = mono.width, top = mono.height, right = -1, bottom = -1;
  for (int y = 0; y < mono.height; ++y)
    for (int x = 0; x < mono.width; ++x)
      if (mono.pixel(x, y)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// A picture element holding `picture` as a PNG data URL.
LabelElement pictureElement(const QImage& picture) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  LabelElement image = makeElement(ElementType::Image);
  image.image()->src = u"data:image/png;base64,"_s + QString::fromLatin1(png.toBase64());
  return image;
}

LabelTemplate labelWith(const LabelElement& e, double w = 60, double h = 40) {
  LabelTemplate t = newTemplate(w, h);
  t.elements = {e};
  return t;
}

}  // namespace

TEST(LabelRenderer, SizeIsRoundedDotsAndWhite) {
  const QImage image = renderLabel(newTemplate(60, 40), std::nullopt, 203);
  EXPECT_EQ(image.size(), QSize(480, 320));
  EXPECT_TRUE(inkBox(image).isNull());
  EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::white));
}

TEST(LabelRenderer, InvisibleAndConditionalElementsAreLeftOut) {
  LabelElement box = makeElement(ElementType::Rect, Json{{"fill", "#000000"}});
  box.showIf = u"批号 = \"A\""_s;
  const LabelTemplate t = labelWith(box);
  EXPECT_FALSE(
      inkBox(renderLabel(t, kestrel::data::LabelRowRecord{{u"批号"_s, u"A"_s}}, 203)).isNull());
  EXPECT_TRUE(
      inkBox(renderLabel(t, kestrel::data::LabelRowRecord{{u"批号"_s, u"B"_s}}, 203)).isNull());
  box.showIf = u"1 +"_s;  // a failing condition counts as shown
  EXPECT_FALSE(inkBox(renderLabel(labelWith(box), std::nullopt, 203)).isNull());
  box.visible = false;
  EXPECT_TRUE(inkBox(renderLabel(labelWith(box), std::nullopt, 203)).isNull());
}

TEST(LabelRenderer, SquareCodesAreCentredInTheirBox) {
  LabelElement qr = makeElement(ElementType::Barcode, Json{{"kind", "qrcode"}, {"value", "HELLO"}});
  qr.x = 10;
  qr.y = 5;
  qr.w = 40;
  qr.h = 20;
  const QRect box = inkBox(renderLabel(labelWith(qr), std::nullopt, 254));  // 10 dots per mm
  ASSERT_FALSE(box.isNull());
  EXPECT_NEAR(box.left(), 200, 3);
  EXPECT_NEAR(box.right(), 399, 3);
  EXPECT_NEAR(box.top(), 50, 3);
  EXPECT_NEAR(box.bottom(), 249, 3);

  qr.rotation = 90;  // turns about the box's top-left corner (100, 50)
  qr.x = 30;
  const QRect turned = inkBox(renderLabel(labelWith(qr, 60, 60), std::nullopt, 254));
  EXPECT_NEAR(turned.left(), 100, 3);
  EXPECT_NEAR(turned.right(), 299, 3);
  EXPECT_NEAR(turned.top(), 150, 3);
  EXPECT_NEAR(turned.bottom(), 349, 3);
}

TEST(LabelRenderer, InkRecoloursOnlyHexColours) {
  QImage picture(2, 2, QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  picture.setPixel(0, 0, qRgba(255, 255, 0, 255));
  LabelElement image = pictureElement(picture);
  image.x = image.y = 0;
  image.w = image.h = 20;
  image.image()->ink = u"#000000"_s;
  EXPECT_FALSE(inkBox(renderLabel(labelWith(image), std::nullopt, 203)).isNull());
  image.image()->ink = u"black"_s;  // not "#rrggbb": own colours (yellow stays white in 1-bit)
  EXPECT_TRUE(inkBox(renderLabel(labelWith(image), std::nullopt, 203)).isNull());
}

// Worker threads paint scaled codes and pictures in bands of device lines (the window's thread
// lets Qt spread them over its own pool); the pixels must not tell the difference.
TEST(LabelRenderer, WorkerThreadsPaintIdenticalPixels) {
  LabelTemplate sample = sampleProductLabel();
  QImage picture(16, 16, QImage::Format_ARGB32);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) picture.setPixel(x, y, qRgba(x * 16, y * 16, 128, 255 - x * 8));
  LabelElement image = pictureElement(picture);
  image.x = 1.3;
  image.y = 2.7;
  image.w = 17.9;
  image.h = 23.1;
  sample.elements.append(image);
  for (const double dpi : {203.0, 300.0, 600.0}) {
    const QImage here = renderLabel(sample, std::nullopt, dpi);
    // A thread of its own: waiting on a pool task that has not started runs it right here.
    QImage there;
    std::thread worker([&] { there = renderLabel(sample, std::nullopt, dpi); });
    worker.join();
    EXPECT_EQ(there, here) << dpi;
    EXPECT_FALSE(inkBox(here).isNull());
  }
}
