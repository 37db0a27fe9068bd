// Sheet layout: computed pages, cell placement and driver batches.
#include "document/sheet_layout.h"

#include <gtest/gtest.h>

using namespace kestrel::document;
using namespace Qt::StringLiterals;

TEST(SheetLayout, AveryPresetComputesToExactlyA4) {
  LabelSize label;
  label.widthMm = 99.1;
  label.heightMm = 38.1;
  SheetLayout sheet;
  sheet.mode = u"sheet"_s;
  sheet.cols = 2;
  sheet.rows = 7;
  sheet.marginTopMm = 15.1;
  sheet.marginRightMm = 4.65;
  sheet.marginBottomMm = 15.2;
  sheet.marginLeftMm = 4.65;
  sheet.gapXMm = 2.5;
  // Worked through: the width is 4.65 + 2 × 99.1 + 2.5 + 4.65 = 210. The height is 15.1 + 7 × 38.1
  // + 15.2 = 297, with no vertical gap.
  const SheetGeometry g = computeLayout(label, sheet);
  EXPECT_DOUBLE_EQ(g.sheet.sheetWidthMm, 210);
  EXPECT_DOUBLE_EQ(g.sheet.sheetHeightMm, 297);
  EXPECT_EQ(paperId(g.sheet.sheetWidthMm, g.sheet.sheetHeightMm), u"a4"_s);
  EXPECT_EQ(g.perPage, 14);
  const SheetCell last = g.slot(13);
  EXPECT_EQ(last.c, 1);
  EXPECT_EQ(last.r, 6);
  // Slot 13 is the last of 14. It sits in column 1, row 6, and its x is the left margin plus one
  // label width plus one gap.
  EXPECT_DOUBLE_EQ(last.x, 4.65 + 99.1 + 2.5);
}

TEST(SheetLayout, OneCellWithoutMarginsIsTheLabel) {
  LabelSize label;
  label.widthMm = 60;
  label.heightMm = 40;
  // The default layout is a single cell with no margins, so the page is exactly the label size.
  const SheetGeometry g = computeLayout(label, SheetLayout{});
  EXPECT_EQ(g.sheet.sheetWidthMm, 60);
  EXPECT_EQ(g.sheet.sheetHeightMm, 40);
  EXPECT_EQ(paperId(60, 40), u"custom"_s);
  // 215.7 × 279.6 is within 0.3 mm of 215.9 × 279.4 on each side, so it still counts as letter.
  EXPECT_EQ(paperId(215.7, 279.6), u"letter"_s);
}

TEST(SheetLayout, PlacementWithAStartCell) {
  struct Case {
    int label;
    int page;
    int slot;
  };
  for (const Case c :
       {Case{0, 0, 3}, Case{6, 0, 9}, Case{7, 1, 0}, Case{16, 1, 9}, Case{17, 2, 0}}) {
    // With 10 cells and start cell 4, counted from 1, the first label goes to slot 3. Page 0 then
    // holds labels 0 to 6, label 7 starts page 1 at slot 0, and label 17 starts page 2.
    const Placement p = placeLabel(c.label, 10, 4);
    EXPECT_EQ(p.page, c.page) << c.label;
    EXPECT_EQ(p.slot, c.slot) << c.label;
  }
  // 17 labels fill the 7 free cells plus one full page, making 2 pages. The 18th label needs a
  // third.
  EXPECT_EQ(pageCount(17, 10, 4), 2);
  EXPECT_EQ(pageCount(18, 10, 4), 3);
  EXPECT_EQ(pageCount(0, 10, 4), 0);
  // A start of 0 is raised to the first cell. A start of 99 is lowered to the last cell, so page 0
  // holds one label and label 1 starts page 1.
  EXPECT_EQ(placeLabel(0, 10, 0).slot, 0);
  EXPECT_EQ(placeLabel(0, 10, 99).slot, 9);
  EXPECT_EQ(placeLabel(1, 10, 99).page, 1);
}

TEST(SheetLayout, BatchesCarryTheStartCellOnlyFirst) {
  // Here each batch spans up to four pages. The first batch covers 7 + 3 × 10 = 37 labels with
  // start cell 4. Later batches cover 40 labels each with start 1, and the last batch takes the 23
  // left over.
  const QList<PageBatch> batches = pageBatches(100, 10, 4, 4);
  const QList<PageBatch> expected = {{0, 37, 4}, {37, 77, 1}, {77, 100, 1}};
  EXPECT_EQ(batches, expected);
  EXPECT_TRUE(pageBatches(0, 10, 4).isEmpty());
  // Three labels fit in one batch, which keeps the start cell.
  EXPECT_EQ(pageBatches(3, 10, 4), (QList<PageBatch>{{0, 3, 4}}));
}

TEST(SheetLayout, SlotIndexWrapsAroundThePage) {
  LabelSize label;
  SheetLayout sheet;
  sheet.cols = 5;
  sheet.rows = 2;
  const SheetGeometry g = computeLayout(label, sheet);
  // Slot indexes wrap at the 10 cells per page, so slot 23 lands where slot 3 does: column 3, row
  // 0.
  EXPECT_EQ(g.slot(23).c, g.slot(3).c);
  EXPECT_EQ(g.slot(23).r, 0);
}
