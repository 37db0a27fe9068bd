// Label size, sheet and paper presets, and sheet values built in code that are not numbers.
#include "document/sheet_presets.h"
#include "document/sheet_layout.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <cmath>
#include <limits>

using namespace kestrel::document;
using namespace Qt::StringLiterals;

namespace {

LabelSize labelOf(double w, double h) {
  LabelSize label;
  label.widthMm = w;
  label.heightMm = h;
  return label;
}

TEST(SheetPresets, EveryPresetComputesToAnA4Page) {
  // Six presets are expected. Each must compute to A4 from its own label size and be stored in
  // normal form.
  ASSERT_EQ(sheetPresets().size(), 6);
  for (const SheetPreset& preset : sheetPresets()) {
    SCOPED_TRACE(preset.name.toStdString());
    const SheetGeometry g =
        computeLayout(labelOf(preset.labelWidthMm, preset.labelHeightMm), preset.sheet);
    EXPECT_DOUBLE_EQ(g.sheet.sheetWidthMm, 210);
    EXPECT_DOUBLE_EQ(g.sheet.sheetHeightMm, 297);
    EXPECT_EQ(paperId(g.sheet.sheetWidthMm, g.sheet.sheetHeightMm), u"a4"_s);
    EXPECT_EQ(preset.sheet.mode, u"sheet"_s);
    EXPECT_EQ(preset.sheet.fit, u"fixed"_s);
    EXPECT_FALSE(preset.sheet.center);
    EXPECT_EQ(preset.sheet.sheetWidthMm, 210);
    EXPECT_EQ(preset.sheet.sheetHeightMm, 297);
    // A preset is already in its normal form, so choosing one stores exactly what it says.
    EXPECT_EQ(normaliseSheet(preset.sheet), preset.sheet);
  }
  const SheetPreset& avery = sheetPresets().first();
  EXPECT_EQ(avery.name, u"A4 · 2列×7行 (99.1×38.1, Avery L7163)"_s);
  const SheetGeometry g = computeLayout(labelOf(99.1, 38.1), avery.sheet);
  EXPECT_EQ(g.perPage, 14);
  // matchingPaper returns a pointer to the paper entry, or null when no paper matches.
  ASSERT_NE(matchingPaper(g.sheet.sheetWidthMm, g.sheet.sheetHeightMm), nullptr);
  EXPECT_EQ(matchingPaper(g.sheet.sheetWidthMm, g.sheet.sheetHeightMm)->nameKey, u"paperA4"_s);
}

TEST(SheetPresets, LabelSizesAreWhatTheirNamesSay) {
  const QStringList groups = {u"小尺寸"_s, u"中尺寸"_s, u"大尺寸"_s, u"英寸"_s};
  ASSERT_EQ(labelSizePresets().size(), groups.size());
  int count = 0;
  // Only names of the form "W × H" are checked against their sizes. Names with inches or other
  // added text are skipped by the continue below.
  static const QRegularExpression plain(u"^(\\d+) × (\\d+)$"_s);
  for (qsizetype i = 0; i < groups.size(); ++i) {
    EXPECT_EQ(labelSizePresets()[i].name, groups[i]);
    for (const LabelSizePreset& preset : labelSizePresets()[i].presets) {
      ++count;
      const auto m = plain.match(preset.name);
      if (!m.hasMatch()) continue;
      EXPECT_EQ(preset.widthMm, m.captured(1).toDouble()) << preset.name.toStdString();
      EXPECT_EQ(preset.heightMm, m.captured(2).toDouble()) << preset.name.toStdString();
    }
  }
  // The four groups hold 21 presets in all.
  EXPECT_EQ(count, 21);

  struct Case {
    double w, h;
    const char16_t* expected;  // null: no preset, the picker shows "自定义"
  };
  // Label size matching is exact. 60.01 × 40 and the swapped 40 × 60 find nothing, and 100 × 150
  // misses the 4×6 inch preset stored as 101.6 × 152.4.
  const Case cases[] = {
      {60, 40, u"60 × 40"},        {101.6, 152.4, u"100 × 150 (4×6 英寸)"},
      {50.8, 25.4, u"2 × 1 英寸"}, {101.6, 101.6, u"4 × 4 英寸"},
      {100, 150, nullptr},  // the 4×6 inch preset is not 100 × 150
      {60.01, 40, nullptr},        {40, 60, nullptr},
  };
  for (const Case& c : cases) {
    const LabelSizePreset* match = matchingLabelSizePreset(c.w, c.h);
    if (!c.expected) {
      EXPECT_EQ(match, nullptr) << c.w << " x " << c.h;
      continue;
    }
    ASSERT_NE(match, nullptr) << c.w << " x " << c.h;
    EXPECT_EQ(match->name, QString::fromUtf16(c.expected));
  }
}

TEST(SheetPresets, PaperMatchesWithinAThirdOfAMillimetre) {
  struct Case {
    double w, h;
    const char16_t* id;
  };
  // Each side may be off by at most 0.3 mm: 210.3 × 296.7 is A4 but 210.31 is not. 216 × 279 is
  // off by 0.4 in height, so it is custom. Landscape sizes have their own ids.
  const Case cases[] = {
      {210, 297, u"a4"},         {210.3, 296.7, u"a4"}, {210.31, 297, u"custom"},
      {297, 210, u"a4l"},        {148, 210, u"a5"},     {210, 148, u"a5l"},
      {215.9, 279.4, u"letter"}, {216, 279, u"custom"}, {60, 40, u"custom"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(paperId(c.w, c.h), QString::fromUtf16(c.id)) << c.w << " x " << c.h;
}

TEST(SheetLayout, ValuesThatAreNotNumbersTakeTheirDefaults) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  SheetLayout s;
  s.mode = u"sheet"_s;
  s.cols = nan;
  s.rows = inf;
  s.gapXMm = nan;
  s.marginLeftMm = -inf;
  s.sheetWidthMm = nan;
  // normaliseSheet replaces NaN and both infinities with the defaults seen below: 1 for counts, 0
  // for gaps and margins, and 1 for the page width.
  const SheetLayout n = normaliseSheet(s);
  EXPECT_EQ(n.cols, 1);
  EXPECT_EQ(n.rows, 1);
  EXPECT_EQ(n.gapXMm, 0);
  EXPECT_EQ(n.marginLeftMm, 0);
  EXPECT_EQ(n.sheetWidthMm, 1);
  // computeLayout gets the raw, unnormalised layout and a NaN label width. It still yields one
  // cell per page, a page width of 0.1 and the label's 20 mm height.
  const SheetGeometry g = computeLayout(labelOf(nan, 20), s);
  EXPECT_EQ(g.perPage, 1);
  EXPECT_DOUBLE_EQ(g.sheet.sheetWidthMm, 0.1);
  EXPECT_DOUBLE_EQ(g.sheet.sheetHeightMm, 20);
}

}  // namespace
