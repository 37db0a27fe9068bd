// Text line rules and auto-shrink, measured at 203 dpi, and the same lines at every resolution.
#include "render/text_layout.h"

#include <gtest/gtest.h>

using namespace kestrel::render;
using namespace Qt::StringLiterals;

namespace {

// Converts points to pixels without rounding: points × 25.4 / 72 gives millimetres, and × dpi /
// 25.4 gives pixels, so 10 pt at 203 dpi is 10 / 72 × 203 ≈ 28.19 px. The exact fraction lets the
// resolution test scale widths by dpi / 203.
TextStyle style(double points, bool wrap, double dpi = 203) {
  TextStyle s;
  s.family = u"Liberation Sans"_s;
  s.pixelSize = points * 25.4 / 72 * dpi / 25.4;
  s.wrap = wrap;
  return s;
}

// A width of 1e9 keeps the whole text on one line, so the first line's width is the width of the
// text at this style.
double widthOf(const QString& text, const TextStyle& s) {
  return layoutText(text, s, 1e9, -1).lines.value(0).width;
}

QStringList lineTexts(const TextBlock& block) {
  QStringList out;
  for (const auto& l : block.lines) out.append(l.text);
  return out;
}

}  // namespace

TEST(TextLayout, FirstLineAlwaysShows) {
  const TextStyle s = style(10, true);
  // Two millimetres at 203 dpi is about 15.98 px. That is less than one 10 pt line of about 28 px,
  // so no line fits the height, yet the first line is still kept.
  const double twoMm = 2 * 203 / 25.4;
  const TextBlock block = layoutText(u"第一行\n第二行"_s, s, 1000, twoMm);
  EXPECT_EQ(lineTexts(block), QStringList{u"第一行"_s});
}

TEST(TextLayout, UnwrappedTextIsCutAtTheWidth) {
  const TextStyle s = style(10, false);
  // The 0.5 px above the measured width lets "ABCDE" fit despite rounding, while "F" does not.
  const double fiveLetters = widthOf(u"ABCDE"_s, s);
  const TextBlock cut = layoutText(u"ABCDEFGH"_s, s, fiveLetters + 0.5, 1000);
  EXPECT_EQ(lineTexts(cut), QStringList{u"ABCDE"_s});

  // The fitted size must lie between 30 % of the style size and the full size, and at that size
  // all eight letters fit on one line.
  const double size = fittedTextSize(u"ABCDEFGH"_s, s, fiveLetters + 0.5, 1000);
  EXPECT_LT(size, s.pixelSize);
  EXPECT_GE(size, 0.3 * s.pixelSize);
  TextStyle shrunk = s;
  shrunk.pixelSize = size;
  EXPECT_EQ(lineTexts(layoutText(u"ABCDEFGH"_s, shrunk, fiveLetters + 0.5, 1000)),
            QStringList{u"ABCDEFGH"_s});

  // Fitting that would need less than 30 % stops at 30 %.
  const double tiny = fittedTextSize(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"_s, s, 5, 1000);
  // The floor is the larger of 2 px and 30 %. At 10 pt, 0.3 × 28.19 ≈ 8.46 px, so the result is
  // 8.46.
  EXPECT_DOUBLE_EQ(tiny, std::max(2.0, 0.3 * s.pixelSize));
}

TEST(TextLayout, WrapsAfterSpacesAndHyphensElseInsideWords) {
  const TextStyle s = style(10, true);
  // The box fits "well-known" but not the whole phrase, so the break falls at the space.
  const double w = widthOf(u"well-known"_s, s) + 0.5;
  EXPECT_EQ(lineTexts(layoutText(u"well-known products"_s, s, w, 1000)),
            (QStringList{u"well-known"_s, u"products"_s}));
  // The box fits "well-kno" but not the whole word, so the break falls after the hyphen.
  const double hyphen = widthOf(u"well-kno"_s, s) + 0.5;
  EXPECT_EQ(lineTexts(layoutText(u"well-known"_s, s, hyphen, 1000)),
            (QStringList{u"well-"_s, u"known"_s}));
  // With no space or hyphen, the word breaks wherever the box is full, three letters per line.
  const double abc = widthOf(u"ABC"_s, s) + 0.5;
  EXPECT_EQ(lineTexts(layoutText(u"ABCDEFG"_s, s, abc, 1000)),
            (QStringList{u"ABC"_s, u"DEF"_s, u"G"_s}));
  // Not even one cluster fits: the rest of the paragraph is dropped.
  EXPECT_TRUE(lineTexts(layoutText(u"ABC"_s, s, 1, 1000)).isEmpty());
}

TEST(TextLayout, LetterSpacingCountsGraphemeClusters) {
  TextStyle s = style(10, true);
  // "e" followed by U+0301 is one grapheme cluster, so the text has two clusters. A spacing of 3
  // adds 2 × 3 = 6 px, and 0.6 allows for shaping differences.
  const double plain = widthOf(u"e\u0301e\u0301"_s, s);
  s.letterSpacing = 3;
  EXPECT_NEAR(widthOf(u"e\u0301e\u0301"_s, s), plain + 6, 0.6);
}

TEST(TextLayout, SizesAreExactSoLinesAreTheSameAtEveryResolution) {
  // 5.5 pt is 15.51 px at 203 dpi: a face set at whole pixels would measure it as 16 px.
  struct Case {
    QString family;
    QString text;
    double points;
  };
  const Case cases[] = {
      {u"Noto Sans CJK SC"_s, u"内蒙古 有机鲜牛奶 1 L/盒"_s, 5.5},
      {u"Liberation Sans"_s, u"well-known products from far away"_s, 7},
  };
  for (const Case& c : cases) {
    TextStyle at203 = style(c.points, true, 203);
    at203.family = c.family;
    const double full203 = widthOf(c.text, at203);
    // k is the width ratio to 203 dpi. At 600 dpi k ≈ 2.956, and the width must match within one
    // millionth.
    for (const double dpi : {96.0, 150.0, 300.0, 600.0}) {
      SCOPED_TRACE(dpi);
      TextStyle other = style(c.points, true, dpi);
      other.family = c.family;
      const double k = dpi / 203;
      EXPECT_NEAR(widthOf(c.text, other), full203 * k, 1e-6 * full203 * k);
      // A box that holds a little over half the text breaks it in the same place.
      const double box = full203 * 0.55;
      EXPECT_EQ(lineTexts(layoutText(c.text, other, box * k, -1)),
                lineTexts(layoutText(c.text, at203, box, -1)));
    }
  }
}
