// The editor's way of drawing pictures: only decoded pictures are drawn, anything else shows
// the placeholder box; the rasterizer's way is unchanged.
#include "document/element_factory.h"
#include "render/element_painter.h"
#include "render/image_loader.h"

#include <QBuffer>
#include <QPainter>

#include <gtest/gtest.h>

using namespace kestrel::document;
using namespace kestrel::render;
using namespace Qt::StringLiterals;

namespace {

QString pngDataUrl(const QColor& colour) {
  QImage picture(4, 4, QImage::Format_ARGB32);
  picture.fill(colour);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return u"data:image/png;base64,"_s + QString::fromLatin1(png.toBase64());
}

LabelElement pictureAt(const QString& src) {
  LabelElement e = makeElement(ElementType::Image);
  e.x = 2;
  e.y = 2;
  e.w = 16;
  e.h = 16;
  e.image()->src = src;
  return e;
}

// 20 × 20 mm at 1 pixel per mm on white.
QImage paint(const LabelElement& e, bool editorView) {
  QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  ElementPaintContext ctx;
  ctx.dotsPerMm = 1;
  ctx.dpi = 25.4;
  ctx.editorView = editorView;
  paintElement(painter, e, ctx);
  return image;
}

}  // namespace

TEST(ElementPainterEditor, PicturesNotDecodedShowThePlaceholderOnlyInTheEditor) {
  clearImageCache();
  struct Case {
    const char* what;
    QString src;
  };
  const Case cases[] = {{"not decoded yet", pngDataUrl(Qt::blue)},
                        {"undecodable", u"data:image/png;base64,AAAA"_s},
                        {"empty", QString()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QImage editor = paint(pictureAt(c.src), true);
    EXPECT_EQ(editor.pixel(10, 10), qRgb(0xf4, 0xf4, 0xf4));
    // The outline is grey where a dash is, and the box stays clear of the label around it.
    EXPECT_LT(qRed(editor.pixel(4, 2)), 0xd0);
    EXPECT_EQ(editor.pixel(0, 0), qRgb(255, 255, 255));
  }
  // The first case was only looked at, never decoded: the editor view does not decode.
  EXPECT_FALSE(findDecodedImage(cases[0].src).has_value());
  // The rasterizer decodes on the spot and draws nothing for a picture it cannot read.
  EXPECT_EQ(paint(pictureAt(cases[0].src), false).pixel(10, 10), qRgb(0, 0, 255));
  EXPECT_EQ(paint(pictureAt(cases[1].src), false).pixel(10, 10), qRgb(255, 255, 255));
}

TEST(ElementPainterEditor, DecodedPicturesLookTheSameInBothViews) {
  clearImageCache();
  LabelElement e = pictureAt(pngDataUrl(Qt::red));
  e.image()->ink = u"#00ff00"_s;
  ASSERT_TRUE(loadInkedImage(e.image()->src, *e.image()->ink).ok());
  ASSERT_TRUE(findDecodedImage(e.image()->src, e.image()->ink).has_value());
  EXPECT_EQ(paint(e, true), paint(e, false));
  EXPECT_EQ(paint(e, true).pixel(10, 10), qRgb(0, 255, 0));
  // An ink that is not a hex colour keeps the picture's own colours, as the rasterizer does.
  e.image()->ink = u"green"_s;
  EXPECT_EQ(paint(e, true), paint(e, false));
  EXPECT_EQ(paint(e, true).pixel(10, 10), qRgb(255, 0, 0));
}
