// Sheet layout computation. The page is derived from the grid, so labels never overflow it.
#include "document/sheet_layout.h"

#include "document/json_number.h"
#include "document/sheet_presets.h"

#include <algorithm>
#include <cmath>

namespace kestrel::document {

namespace {

bool near(double a, double b, double tolerance) {
  return std::fabs(a - b) <= tolerance;
}

bool isLegacyMargin(double m) {
  // Exactly 0, 5 or 10 only; a margin of 4.9 keeps the cell out of the legacy rule.
  return m == 0 || m == 5 || m == 10;
}

// Values built in code (not read from a file) may still be NaN or infinite; those take the
// default a missing value would.
double atLeast(double value, double minimum, double fallback) {
  // Finite values are raised to the minimum; NaN and infinities take the fallback instead.
  return std::isfinite(value) ? std::max(minimum, value) : fallback;
}

double roundedIn(double value, double lo, double hi) {
  // Rounds to a whole count and clamps it; a non-finite value takes the lower bound, so NaN
  // columns become 1.
  return std::isfinite(value) ? std::clamp(std::round(value), lo, hi) : lo;
}

}  // namespace

SheetLayout normaliseSheet(const SheetLayout& in) {
  SheetLayout s = in;
  // Any mode other than exactly "sheet", including an empty one, becomes "single".
  s.mode = in.mode == u"sheet" ? QStringLiteral("sheet") : QStringLiteral("single");
  s.sheetWidthMm = atLeast(in.sheetWidthMm, 1, 1);
  s.sheetHeightMm = atLeast(in.sheetHeightMm, 1, 1);
  s.marginTopMm = atLeast(in.marginTopMm, 0, 0);
  s.marginRightMm = atLeast(in.marginRightMm, 0, 0);
  s.marginBottomMm = atLeast(in.marginBottomMm, 0, 0);
  s.marginLeftMm = atLeast(in.marginLeftMm, 0, 0);
  // Columns 2.6 become 3, 30 columns become 24, 0 rows become 1.
  s.cols = roundedIn(in.cols, 1, 24);
  s.rows = roundedIn(in.rows, 1, 40);
  s.gapXMm = atLeast(in.gapXMm, 0, 0);
  s.gapYMm = atLeast(in.gapYMm, 0, 0);
  // Before fixed layouts, a single A4 cell carried decorative margins of 0, 5 or 10 mm that
  // would now shift the label; those are dropped.
  if (in.fit != u"fixed" && s.cols == 1 && s.rows == 1 && near(s.sheetWidthMm, 210, 0.5) &&
      near(s.sheetHeightMm, 297, 0.5) && isLegacyMargin(s.marginTopMm) &&
      isLegacyMargin(s.marginRightMm) && isLegacyMargin(s.marginBottomMm) &&
      isLegacyMargin(s.marginLeftMm)) {
    s.marginTopMm = s.marginRightMm = s.marginBottomMm = s.marginLeftMm = 0;
  }
  // With fit forced to "fixed", normalising this result again cannot drop margins a second time,
  // because the legacy rule needs fit not to be "fixed".
  s.fit = QStringLiteral("fixed");
  s.center = false;
  return s;
}

SheetCell SheetGeometry::slot(int index) const {
  // Wraps any index, negative ones too, into 0..perPage-1: with perPage 6, index -1 gives 5 and
  // index 7 gives 1; cells then run row by row.
  const int i = ((index % perPage) + perPage) % perPage;
  SheetCell cell;
  cell.c = i % cols;
  cell.r = i / cols;
  // With margin 4.65, cell width 99.1 and gap 2.5, index 3 of 2 columns is c 1, r 1 and x = 4.65 +
  // 101.6 = 106.25.
  cell.x = originX + cell.c * (cellW + sheet.gapXMm);
  cell.y = originY + cell.r * (cellH + sheet.gapYMm);
  return cell;
}

SheetGeometry computeLayout(const LabelSize& label, const SheetLayout& sheet) {
  SheetGeometry g;
  g.sheet = normaliseSheet(sheet);
  g.cols = static_cast<int>(g.sheet.cols);
  g.rows = static_cast<int>(g.sheet.rows);
  // A label side that is not finite falls back to 0.1 mm, and a smaller finite one is raised to
  // 0.1 mm.
  g.cellW = atLeast(label.widthMm, 0.1, 0.1);
  g.cellH = atLeast(label.heightMm, 0.1, 0.1);
  // Gaps lie only between cells, so n columns have n - 1 gaps.
  g.usedW = g.cols * g.cellW + (g.cols - 1) * g.sheet.gapXMm;
  g.usedH = g.rows * g.cellH + (g.rows - 1) * g.sheet.gapYMm;
  g.originX = g.sheet.marginLeftMm;
  g.originY = g.sheet.marginTopMm;
  // The stored page size is replaced by margins plus grid: 2 × 7 cells of 99.1 × 38.1, margins
  // 15.1 / 4.65 / 15.2 / 4.65 and gaps 2.5 / 0 give 210 × 297.
  g.sheet.sheetWidthMm = roundTo100th(g.sheet.marginLeftMm + g.usedW + g.sheet.marginRightMm);
  g.sheet.sheetHeightMm = roundTo100th(g.sheet.marginTopMm + g.usedH + g.sheet.marginBottomMm);
  g.perPage = std::max(1, g.cols * g.rows);
  return g;
}

QString paperId(double w, double h) {
  const PaperPreset* paper = matchingPaper(w, h);
  // Any size no paper preset matches is reported as "custom".
  return paper ? paper->id : QStringLiteral("custom");
}

namespace {
int clampStart(double startCell, int perPage) {
  // The start cell is 1-based; NaN and infinities start at 1, other values round and then clamp to
  // 1..perPage.
  const double s = std::isfinite(startCell) ? std::round(startCell) : 1;
  return static_cast<int>(std::clamp(s, 1.0, static_cast<double>(std::max(1, perPage))));
}
}  // namespace

Placement placeLabel(int k, int perPage, double startCell) {
  const int p = std::max(1, perPage);
  const int s = clampStart(startCell, p);
  // The free slots left on the first page from the start cell onward.
  const int firstFree = p - (s - 1);
  // With perPage 6 and start 5, firstFree is 2: label 0 goes to page 0 slot 4, label 1 to slot 5,
  // label 2 to page 1 slot 0; the returned slots are 0-based.
  if (k < firstFree) return {0, s - 1 + k};
  const int rest = k - firstFree;
  return {1 + rest / p, rest % p};
}

int pageCount(int labels, int perPage, double startCell) {
  // No labels means no pages, so the last-label lookup below is never made with -1.
  if (labels <= 0) return 0;
  // The last label's page plus one: 10 labels, perPage 6, start 5 puts label 9 on page 2, so 3
  // pages.
  return placeLabel(labels - 1, perPage, startCell).page + 1;
}

QList<PageBatch> pageBatches(int labels, int perPage, double startCell, int pagesPerBatch) {
  QList<PageBatch> batches;
  if (labels <= 0) return batches;
  const int p = std::max(1, perPage);
  const int b = std::max(1, pagesPerBatch);
  const int s = clampStart(startCell, p);
  // The first batch takes the rest of the first page plus b - 1 full pages and starts at the given
  // cell; later ones hold b full pages from cell 1. End is exclusive: 30 labels, perPage 6, start
  // 5, b 4 give {0, 20, 5} and {20, 30, 1}.
  const int first = std::min(labels, (p - (s - 1)) + (b - 1) * p);
  batches.append({0, first, s});
  for (int start = first; start < labels; start += b * p)
    batches.append({start, std::min(labels, start + b * p), 1});
  return batches;
}

}  // namespace kestrel::document
