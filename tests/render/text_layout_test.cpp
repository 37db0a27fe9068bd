// Text line rules and auto-shrink, measured at 203 dpi.
#include "render/text_layout.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace kestrel::render;
using namespace Qt::StringLiterals;

namespace {

QImage device203() {
  QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
  image.setDotsPerMeterX(static_cast<int>(203 / 0.0254));
  image.setDotsPerMeterY(static_cast<int>(203 / 0.0254));
  return image;
}

TextStyle style(double points, bool wrap) {
  TextStyle s;
  s.family = u"Liberation Sans"_s;
  s.pixelSize = points * 25.4 / 72 * 203 / 25.4;
  s.wrap = wrap;
  return s;
}

double widthOf(const QString& text, const TextStyle& s, const QImage& device) {
  return layoutText(text, s, 1e9, -1, &device).lines.value(0).width;
}

QStringList lineTexts(const TextBlock& block) {
  QStringList out;
  for (const auto& l : block.lines) out.append(l.text);
  return out;
}

}  // namespace

TEST(TextLayout, FirstLineAlwaysShows) {
  const QImage device = device203();
  const TextStyle s = style(10, true);
  const double twoMm = 2 * 203 / 25.4;
  const TextBlock block = layoutText(u"第一行\n第二行"_s, s, 1000, twoMm, &device);
  EXPECT_EQ(lineTexts(block), QStringList{u"第一行"_s});
}

TEST(TextLayout, UnwrappedTextIsCutAtTheWidth) {
  const QImage device = device203();
  const TextStyle s = style(10, false);
  const double fiveLetters = widthOf(u"ABCDE"_s, s, device);
  const TextBlock cut = layoutText(u"ABCDEFGH"_s, s, fiveLetters + 0.5, 1000, &device);
  EXPECT_EQ(lineTexts(cut), QStringList{u"ABCDE"_s});

  const double size = fittedTextSize(u"ABCDEFGH"_s, s, fiveLetters + 0.5, 1000, &device);
  EXPECT_LT(size, s.pixelSize);
  EXPECT_GE(size, 0.3 * s.pixelSize);
  TextStyle shrunk = s;
  shrunk.pixelSize = size;
  EXPECT_EQ(lineTexts(layoutText(u"ABCDEFGH"_s, shrunk, fiveLetters + 0.5, 1000, &device)),
            QStringList{u"ABCDEFGH"_s});

  // Fitting that would need less than 30 % stops at 30 %.
  const double tiny = fittedTextSize(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"_s, s, 5, 1000, &device);
  EXPECT_DOUBLE_EQ(tiny, std::max(2.0, 0.3 * s.pixelSize));
}

TEST(TextLayout, WrapsAfterSpacesAndHyphensElseInsideWords) {
  const QImage device = device203();
  const TextStyle s = style(10, true);
  const double w = widthOf(u"well-known"_s, s, device) + 0.5;
  EXPECT_EQ(lineTexts(layoutText(u"well-known products"_s, s, w, 1000, &device)),
            (QStringList{u"well-known"_s, u"products"_s}));
  const double hyphen = widthOf(u"well-kno"_s, s, device) + 0.5;
  EXPECT_EQ(lineTexts(layoutText(u"well-known"_s, s, hyphen, 1000, &device)),
            (QStringList{u"well-"_s, u"known"_s}));
  const double abc = widthOf(u"ABC"_s, s, device) + 0.5;
  EXPECT_EQ(lineTexts(layoutText(u"ABCDEFG"_s, s, abc, 1000, &device)),
            (QStringList{u"ABC"_s, u"DEF"_s, u"G"_s}));
  // Not even one cluster fits: the rest of the paragraph is dropped.
  EXPECT_TRUE(lineTexts(layoutText(u"ABC"_s, s, 1, 1000, &device)).isEmpty());
}

TEST(TextLayout, LetterSpacingCountsGraphemeClusters) {
  const QImage device = device203();
  TextStyle s = style(10, true);
  const double plain = widthOf(u"e\u0301e\u0301"_s, s, device);
  s.letterSpacing = 3;
  EXPECT_NEAR(widthOf(u"e\u0301e\u0301"_s, s, device), plain + 6, 0.6);
}
