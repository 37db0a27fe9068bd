// Photo import: the resolution a file declares, finding and straightening a label photographed on
// a table, the binary image under uneven light, rules and boxes, codes, and text runs from
// recognised lines. Photos are made here: a rendered label warped onto a dark surface.
#include "document/label_template.h"
#include "import/photo_analysis.h"
#include "import/photo_binary.h"
#include "import/photo_geometry.h"
#include "import/photo_lines.h"
#include "import/photo_resolution.h"
#include "import/photo_source.h"
#include "import/photo_text.h"
#include "render/code_renderer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <QPolygonF>
#include <QTransform>

#include <cmath>

using namespace kestrel;
using import::Quad;

namespace {

QByteArray be32(quint32 v) {
  QByteArray b(4, 0);
  for (int i = 0; i < 4; ++i) b[i] = char((v >> (24 - 8 * i)) & 0xFF);
  return b;
}
QByteArray be16(quint32 v) {
  return QByteArray(1, char((v >> 8) & 0xFF)) + QByteArray(1, char(v & 0xFF));
}
QByteArray le16(quint32 v) {
  return QByteArray(1, char(v & 0xFF)) + QByteArray(1, char((v >> 8) & 0xFF));
}
QByteArray le32(quint32 v) {
  return le16(v & 0xFFFF) + le16(v >> 16);
}

QByteArray chunk(const char* type, const QByteArray& data) {
  return be32(quint32(data.size())) + QByteArray(type, 4) + data + QByteArray(4, 0);
}

QByteArray png(const QList<QByteArray>& chunks) {
  QByteArray out("\x89PNG\r\n\x1a\n", 8);
  out += chunk("IHDR", be32(10) + be32(10) + QByteArray("\x08\x02\x00\x00\x00", 5));
  for (const QByteArray& c : chunks) out += c;
  return out + chunk("IEND", {});
}

QByteArray phys(quint32 x, quint8 unit) {
  return chunk("pHYs", be32(x) + be32(x) + QByteArray(1, char(unit)));
}

QByteArray segment(quint8 marker, const QByteArray& data) {
  return QByteArray(1, char(0xFF)) + QByteArray(1, char(marker)) + be16(quint32(data.size() + 2)) +
         data;
}

QByteArray jpeg(const QList<QByteArray>& segments) {
  QByteArray out("\xFF\xD8", 2);
  for (const QByteArray& s : segments) out += s;
  return out + segment(0xDA, QByteArray(10, 0)) + QByteArray("\xFF\xD9", 2);
}

QByteArray jfif(quint8 unit, quint32 x) {
  return segment(0xE0, QByteArray("JFIF\0", 5) + QByteArray("\x01\x02", 2) +
                           QByteArray(1, char(unit)) + be16(x) + be16(x) + QByteArray(2, 0));
}

// Exif with the x resolution num / den at tag 282 and the unit at tag 296.
QByteArray exif(bool little, quint32 num, quint32 den, quint32 unit, quint32 offset = 38) {
  const auto u16 = [little](quint32 v) { return little ? le16(v) : be16(v); };
  const auto u32 = [little](quint32 v) { return little ? le32(v) : be32(v); };
  QByteArray tiff = QByteArray(little ? "II" : "MM", 2) + u16(42) + u32(8);
  tiff += u16(2);                                    // two entries
  tiff += u16(282) + u16(5) + u32(1) + u32(offset);  // x resolution, a rational
  tiff += u16(296) + u16(3) + u32(1) + u16(unit) + u16(0);
  tiff += u32(0);  // no next directory; the rational follows at 38
  tiff += u32(num) + u32(den);
  return segment(0xE1, QByteArray("Exif\0\0", 6) + tiff);
}

QByteArray encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

// Where the bars of the label's code begin and end, in mm (the code may carry quiet zones).
double gCodeLeft = 10;
double gCodeRight = 50;

// A label of 60 × 40 mm at 10 px per mm: two rules closing a box, a lone rule, and a Code 128.
QImage renderedLabel() {
  QImage label(600, 400, QImage::Format_RGB32);
  label.fill(Qt::white);
  QPainter p(&label);
  p.setPen(QPen(Qt::black, 4));
  p.drawRect(QRectF(40, 40, 300, 120));  // a box 30 × 12 mm at (4, 4)
  p.drawLine(QPointF(40, 200), QPointF(560, 200));
  document::BarcodeProps code;
  code.kind = QStringLiteral("code128");
  code.showText = false;
  const QImage bars = render::renderCode(code, QStringLiteral("KESTREL-42"), 40, 12, 254, {}).image;
  p.drawImage(QRectF(100, 250, 400, 120), bars);
  p.end();
  int first = -1, last = -1;
  for (int x = 0; x < label.width(); ++x)
    if (qGray(label.pixel(x, 310)) < 128) {
      if (first < 0) first = x;
      last = x;
    }
  gCodeLeft = first / 10.0;
  gCodeRight = (last + 1) / 10.0;
  return label;
}

Quad warpedQuad() {
  return {QPointF(180, 130), QPointF(760, 170), QPointF(730, 590), QPointF(150, 540)};
}

// The label photographed at an angle on a dark table.
QImage photoOnTable(const QImage& label, const Quad& quad) {
  QImage photo(900, 700, QImage::Format_RGB32);
  photo.fill(QColor(52, 45, 40));
  QTransform t;
  const QPolygonF from{QPointF(0, 0), QPointF(label.width(), 0),
                       QPointF(label.width(), label.height()), QPointF(0, label.height())};
  const QPolygonF to{quad[0], quad[1], quad[2], quad[3]};
  EXPECT_TRUE(QTransform::quadToQuad(from, to, t));
  QPainter p(&photo);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setRenderHint(QPainter::Antialiasing);
  p.setTransform(t);
  p.drawImage(0, 0, label);
  p.end();
  return photo;
}

}  // namespace

TEST(PhotoResolutionTest, HeadersDeclareOrNot) {
  struct Case {
    const char* name;
    QByteArray bytes;
    double perMm;  // 0 = none
  };
  QByteArray crossedExif = exif(true, 300, 1, 2, 0xFFFFFFF0u);  // offset far outside the data
  const Case cases[] = {
      {"png 300 dpi", png({phys(11811, 1)}), 11.811},
      {"png unit unknown", png({phys(11811, 0)}), 0},
      {"png 1 px per mm", png({phys(1000, 1)}), 0},
      {"png pHYs after IDAT", png({chunk("IDAT", QByteArray(5, 0)), phys(11811, 1)}), 0},
      {"png pHYs cut short", png({chunk("pHYs", be32(11811))}), 0},
      {"png truncated chunk length",
       QByteArray("\x89PNG\r\n\x1a\n", 8) + be32(0xFFFFFFF0u) + QByteArray("IHDR", 4) +
           QByteArray(20, 0),
       0},
      {"jfif 300 dpi", jpeg({jfif(1, 300)}), 300 / 25.4},
      {"jfif 72 dpi", jpeg({jfif(1, 72)}), 0},
      {"jfif 96 dpi", jpeg({jfif(1, 96)}), 0},
      {"jfif dots per cm", jpeg({jfif(2, 118)}), 118 * 2.54 / 25.4},
      {"jfif aspect only", jpeg({jfif(0, 300)}), 0},
      {"jfif 2400 dpi", jpeg({jfif(1, 2400)}), 0},
      {"exif intel inch", jpeg({exif(true, 300, 1, 2)}), 300 / 25.4},
      {"exif motorola cm", jpeg({exif(false, 600, 2, 3)}), 300 * 2.54 / 25.4},
      {"exif zero denominator", jpeg({exif(true, 300, 0, 2)}), 0},
      {"exif offset outside", jpeg({crossedExif}), 0},
      {"jfif aspect then exif", jpeg({jfif(0, 1), exif(true, 200, 1, 2)}), 200 / 25.4},
      {"jpeg cut in a segment", QByteArray("\xFF\xD8\xFF\xE0\x00\x40JFIF", 10), 0},
      {"not a picture", QByteArray("hello world, this is text"), 0},
  };
  for (const Case& c : cases) {
    const auto got = import::photoPxPerMm(c.bytes);
    if (c.perMm == 0) {
      EXPECT_FALSE(got.has_value()) << c.name << " " << got.value_or(0);
    } else {
      ASSERT_TRUE(got.has_value()) << c.name;
      EXPECT_NEAR(*got, c.perMm, 0.001) << c.name;
    }
  }

  // Files written by a real encoder.
  QImage image(50, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  image.setDotsPerMeterX(11811);
  image.setDotsPerMeterY(11811);
  EXPECT_NEAR(import::photoPxPerMm(encoded(image, "PNG")).value_or(0), 11.811, 0.001);
  EXPECT_NEAR(import::photoPxPerMm(encoded(image, "JPEG")).value_or(0), 300 / 25.4, 0.001);
  image.setDotsPerMeterX(2835);  // 72 dpi
  image.setDotsPerMeterY(2835);
  EXPECT_FALSE(import::photoPxPerMm(encoded(image, "JPEG")).has_value());
}

TEST(PhotoSourceTest, LoadsScalesAndRefuses) {
  QImage big(4000, 1000, QImage::Format_ARGB32);
  big.fill(Qt::transparent);
  big.setDotsPerMeterX(11811);
  big.setDotsPerMeterY(11811);
  const auto source = import::loadPhoto(encoded(big, "PNG"), QStringLiteral("scan.png"));
  ASSERT_TRUE(source.ok()) << source.error().toStdString();
  EXPECT_EQ(source.value().image.width(), 3200);
  EXPECT_EQ(source.value().image.pixel(10, 10), qRgb(255, 255, 255));  // on white
  EXPECT_NEAR(source.value().pxPerMm.value_or(0), 11.811 * 0.8, 0.001);

  const auto broken = import::loadPhoto(QByteArray("not a picture"), QStringLiteral("x.jpg"));
  ASSERT_FALSE(broken.ok());
  EXPECT_TRUE(broken.error().startsWith(QStringLiteral("图片无法解码")));
}

TEST(PhotoGeometryTest, FindsTheLabelOnADarkTableAndStraightensIt) {
  const QImage label = renderedLabel();
  const Quad quad = warpedQuad();
  const QImage photo = photoOnTable(label, quad);
  const auto found = import::detectLabelQuad(photo);
  ASSERT_TRUE(found.has_value());
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR((*found)[size_t(i)].x(), quad[size_t(i)].x(), 3) << "corner " << i;
    EXPECT_NEAR((*found)[size_t(i)].y(), quad[size_t(i)].y(), 3) << "corner " << i;
  }

  const auto straight = import::straighten(photo, *found, 600, 400);
  ASSERT_TRUE(straight.has_value());
  // The box's left edge and the rule come back where they were drawn.
  EXPECT_LT(qGray(straight->pixel(40, 100)), 128);
  EXPECT_LT(qGray(straight->pixel(300, 200)), 128);
  EXPECT_GT(qGray(straight->pixel(200, 100)), 200);

  // Nothing stands out, or everything does: no quadrilateral.
  QImage blank(400, 300, QImage::Format_RGB32);
  blank.fill(QColor(200, 200, 200));
  EXPECT_FALSE(import::detectLabelQuad(blank).has_value());
  QImage full = blank;
  {
    QPainter p(&full);
    p.fillRect(QRect(1, 1, 398, 298), Qt::black);
  }
  EXPECT_FALSE(import::detectLabelQuad(full).has_value());

  // Crossed and degenerate corners are refused.
  const Quad crossed{QPointF(0, 0), QPointF(100, 100), QPointF(100, 0), QPointF(0, 100)};
  EXPECT_FALSE(import::straighten(photo, crossed, 100, 100).has_value());
  const Quad flat{QPointF(0, 0), QPointF(100, 0), QPointF(200, 0), QPointF(300, 0)};
  EXPECT_FALSE(import::straighten(photo, flat, 100, 100).has_value());
}

TEST(PhotoGeometryTest, RepeatableRandomNumbers) {
  import::RepeatableRandom random;
  // x1 = (1103515245 × 12345 + 12345) mod 2^31, and on.
  const quint64 first = (1103515245ULL * 12345ULL + 12345ULL) % (1ULL << 31);
  EXPECT_EQ(random.next(), first);
  EXPECT_EQ(random.next(), (1103515245ULL * first + 12345ULL) % (1ULL << 31));
}

TEST(PhotoBinaryTest, DarkAgainstTheNeighbourhoodUnderUnevenLight) {
  QImage image(400, 200, QImage::Format_RGB32);
  for (int x = 0; x < 400; ++x) {
    const int light = 250 - x * 120 / 400;  // bright on the left, dim on the right
    for (int y = 0; y < 200; ++y) image.setPixel(x, y, qRgb(light, light, light));
  }
  {
    // Printed strokes: thin against the window the mean is taken over.
    QPainter p(&image);
    p.fillRect(QRect(20, 80, 80, 6), QColor(60, 60, 60));
    p.fillRect(QRect(300, 80, 80, 6), QColor(40, 40, 40));
  }
  const auto binary = import::binaryImage(import::greyImage(image));
  EXPECT_TRUE(binary.isDark(40, 82));
  EXPECT_TRUE(binary.isDark(340, 82));
  EXPECT_FALSE(binary.isDark(300, 20));  // the dim paper is still paper
  EXPECT_FALSE(binary.isDark(100, 150));
}

TEST(PhotoLinesTest, BoxesRulesAndUnreadBars) {
  const double f = 10;
  QImage image(600, 400, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 4));
    p.drawRect(QRectF(40, 40, 300, 120));
    p.drawLine(QPointF(40, 200), QPointF(560, 200));
    // Six close vertical strokes with the same ends: bars of a code nobody read.
    for (int i = 0; i < 6; ++i) p.fillRect(QRect(400 + i * 12, 250, 4, 100), Qt::black);
  }
  const auto binary = import::binaryImage(import::greyImage(image));
  const auto horizontal = import::findPhotoLines(binary, f, true);
  const auto vertical = import::findPhotoLines(binary, f, false);
  const auto figures = import::figuresFromLines(horizontal, vertical, f);
  ASSERT_EQ(figures.boxes.size(), 1);
  const auto& box = figures.boxes[0];
  EXPECT_NEAR(box.x, 4, 0.3);
  EXPECT_NEAR(box.y, 4, 0.3);
  EXPECT_NEAR(box.w, 30, 0.3);
  EXPECT_NEAR(box.h, 12, 0.3);
  ASSERT_TRUE(box.stroke.has_value());
  EXPECT_NEAR(box.stroke->width, 0.4, 0.15);
  ASSERT_EQ(figures.segs.size(), 1);
  EXPECT_NEAR(figures.segs[0].y1, 20, 0.3);
  EXPECT_NEAR(figures.segs[0].x1, 4, 0.3);
  EXPECT_NEAR(figures.segs[0].x2, 56, 0.3);
}

// The long strokes of large bold characters are as long and thin as a rule, but the character's
// other strokes join them all along; taking them for rules would paint them out of the picture
// the text is read from. A rule that only a crossing rule touches stays a rule.
TEST(PhotoLinesTest, GlyphStrokesAreNotRules) {
  const double f = 10;
  QImage image(600, 300, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    // A comb like the left half of 目 or 片: a 6 px stem, 70 px tall, with four bars off it.
    p.fillRect(QRect(100, 60, 6, 70), Qt::black);
    for (int i = 0; i < 4; ++i) p.fillRect(QRect(106, 60 + i * 20, 30, 6), Qt::black);
    // A free-standing rule, and one crossed by a horizontal rule.
    p.fillRect(QRect(300, 40, 3, 90), Qt::black);
    p.fillRect(QRect(450, 40, 3, 90), Qt::black);
    p.fillRect(QRect(400, 80, 120, 3), Qt::black);
  }
  const auto binary = import::binaryImage(import::greyImage(image));
  const auto vertical = import::findPhotoLines(binary, f, false);
  QList<double> positions;
  for (const auto& line : vertical) positions.append(line.position);
  ASSERT_EQ(positions.size(), 2) << positions.size();
  EXPECT_NEAR(positions[0], 301.5, 1.5);
  EXPECT_NEAR(positions[1], 451.5, 1.5);
}

TEST(PhotoTextTest, WordsJoinAndRunsSizeFromInk) {
  const auto word = [](const char* text, double x, double w, double h = 40, double y = 100) {
    return import::OcrPassWord{QString::fromUtf8(text), QRectF(x, y, w, h)};
  };
  struct Case {
    QList<import::OcrPassWord> words;
    QString text;
  };
  const Case cases[] = {
      {{word("批号", 0, 80), word("：", 82, 20), word("2026", 104, 60)},
       QStringLiteral("批号：2026")},
      {{word("产地", 0, 80), word("上海", 120, 80)}, QStringLiteral("产地上海")},
      {{word("Lot", 0, 60), word("42", 80, 40)}, QStringLiteral("Lot 42")},
      {{word("12", 0, 40), word("34", 55, 40)}, QStringLiteral("1234")},  // digits: 0.45
      {{word("12", 0, 40), word("34", 60, 40)}, QStringLiteral("12 34")},
      {{word("AB", 0, 40), word("一", 42, 20, 10, 115), word("7", 64, 20)}, QStringLiteral("AB-7")},
      {{word("Tel:", 0, 60), word("123", 140, 60)}, QStringLiteral("Tel: 123")},
      {{word("Tel:", 0, 60), word("123", 70, 60)}, QStringLiteral("Tel:123")},
  };
  for (const Case& c : cases) EXPECT_EQ(import::joinOcrWords(c.words), c.text);

  const double f = 10;
  const auto identity = [](const QRectF& r) { return r; };
  import::OcrPassLine line{{ word("批号：A1", 100, 200, 46) }};
  const auto run = import::textRunFromLine(line, 0, identity, f);
  ASSERT_TRUE(run.has_value());
  const double em = 4.6 / 0.92;
  EXPECT_NEAR(run->h, 1.2 * em, 0.01);
  EXPECT_NEAR(run->y, 10 - 0.05 * em, 0.01);
  EXPECT_EQ(run->fontSize, std::max(4.0, std::round(em * 72 / 25.4 * 2) / 2));
  EXPECT_EQ(run->fontFamily, QStringLiteral("微软雅黑"));
  EXPECT_EQ(run->font, QStringLiteral("ocr"));
  EXPECT_FALSE(import::textRunFromLine({{word("—·—", 0, 50)}}, 0, identity, f).has_value());

  // Vertical runs: a single character found only sideways is not imported; a real caption is.
  import::ImportText across;
  across.text = QStringLiteral("品名 示例");
  across.x = 5, across.y = 5, across.w = 30, across.h = 5;
  import::ImportText single = across;
  single.text = QStringLiteral("品");
  single.rotation = 90;
  single.x = 10, single.y = 4, single.w = 6, single.h = 5;
  import::ImportText caption = single;
  caption.text = QStringLiteral("竖排说明");
  caption.x = 60, caption.w = 20;
  const auto merged = import::mergeOcrPasses({across}, {single, caption});
  ASSERT_EQ(merged.size(), 2);
  EXPECT_EQ(merged[0].text, across.text);
  EXPECT_EQ(merged[1].text, caption.text);
  EXPECT_EQ(merged[1].rotation, 90);
}

TEST(PhotoAnalysisTest, WarpedLabelImportsItsCodeBoxAndRule) {
  const QImage label = renderedLabel();
  const QImage photo = photoOnTable(label, warpedQuad());
  const auto source = import::photoFromImage(photo, QStringLiteral("桌上.jpg"), std::nullopt);
  const auto quad = import::detectLabelQuad(source.image);
  ASSERT_TRUE(quad.has_value());
  int calls = 0;
  const import::OcrCall failing = [&calls](const QString&) -> host::Result<host::Json> {
    ++calls;
    return host::fail(QStringLiteral("没有语言包"));
  };
  QStringList said;
  const auto page = import::importPhoto(source, *quad, 60, 40, failing,
                                        [&said](const QString& s) { said.append(s); });
  ASSERT_TRUE(page.ok()) << page.error().toStdString();
  EXPECT_EQ(said.first(), QStringLiteral("正在矫正图片…"));
  EXPECT_TRUE(said.contains(QStringLiteral("正在识读条码…")));
  EXPECT_TRUE(said.contains(QStringLiteral("正在识别线条和表格…")));

  ASSERT_EQ(page.value().barcodes.size(), 1);
  const auto& code = page.value().barcodes[0];
  EXPECT_EQ(code.kind.value_or(QString()), QStringLiteral("code128"));
  EXPECT_EQ(code.value.value_or(QString()), QStringLiteral("KESTREL-42"));
  EXPECT_NEAR(code.x, gCodeLeft, 0.6);
  EXPECT_NEAR(code.x + code.w, gCodeRight, 0.6);
  EXPECT_NEAR(code.y, 25, 0.6);
  EXPECT_NEAR(code.h, 12, 0.8);

  ASSERT_EQ(page.value().rects.size(), 1);
  EXPECT_NEAR(page.value().rects[0].x, 4, 0.6);
  EXPECT_NEAR(page.value().rects[0].w, 30, 0.6);
  bool rule = false;
  for (const auto& s : page.value().segs)
    if (std::abs(s.y1 - 20) < 0.6 && s.x2 - s.x1 > 45) rule = true;
  EXPECT_TRUE(rule);

  // Recognition failed once: one warning, not one per pass, and no "nothing found" on top.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(page.value().warnings, QStringList{QStringLiteral("文字识别失败：没有语言包")});
  ASSERT_TRUE(page.value().backdrop.has_value());
  EXPECT_TRUE(page.value().backdrop->src.startsWith(QStringLiteral("data:image/jpeg;base64,")));

  // The photo tidy record and no cropping make the page's elements.
  const auto crossed = import::importPhoto(
      source, Quad{QPointF(0, 0), QPointF(100, 100), QPointF(100, 0), QPointF(0, 100)}, 60, 40,
      failing);
  ASSERT_FALSE(crossed.ok());
  EXPECT_TRUE(crossed.error().startsWith(QStringLiteral("识别失败：")));
}

TEST(PhotoAnalysisTest, SizesAndNames) {
  const Quad q{QPointF(0, 0), QPointF(600, 0), QPointF(600, 400), QPointF(0, 400)};
  EXPECT_DOUBLE_EQ(import::heightForWidth(q, 45), 30);
  EXPECT_EQ(import::sizeFromResolution(q, 11.811), QSizeF(50.8, 33.9));
  EXPECT_DOUBLE_EQ(import::straightenedScale(q, 60, 40), 10);
  EXPECT_DOUBLE_EQ(import::straightenedScale(q, 300, 200), 6);    // at least 6 px per mm
  EXPECT_DOUBLE_EQ(import::straightenedScale(q, 20, 10), 16);     // at most 16
  EXPECT_DOUBLE_EQ(import::straightenedScale(q, 500, 450), 5.2);  // 2600 px on the longer side
  EXPECT_EQ(import::photoTemplateName(QStringLiteral("标签.JPG")), QStringLiteral("标签"));
  EXPECT_EQ(import::photoTemplateName(QStringLiteral("说明书.pdf 第2页")),
            QStringLiteral("说明书"));
  EXPECT_EQ(import::photoTemplateName(QStringLiteral(".png")), QStringLiteral("导入的标签"));
}
