// Sheet layouts: normalisation of the stored grid, the page it computes to, and where each
// label of a job lands.
#pragma once

#include "document/label_template.h"

namespace kestrel::document {

SheetLayout normaliseSheet(const SheetLayout& sheet);

struct SheetCell {
  int c = 0;
  int r = 0;
  double x = 0;
  double y = 0;
};

struct SheetGeometry {
  SheetLayout sheet;  // normalised, with the computed page size
  int cols = 1;
  int rows = 1;
  double originX = 0;
  double originY = 0;
  double cellW = 0;
  double cellH = 0;
  double usedW = 0;
  double usedH = 0;
  int perPage = 1;
  SheetCell slot(int index) const;
};

SheetGeometry computeLayout(const LabelSize& label, const SheetLayout& sheet);

// "a4", "a4l", "a5", "a5l", "letter" or "custom".
QString paperId(double widthMm, double heightMm);

struct Placement {
  int page = 0;
  int slot = 0;
};
Placement placeLabel(int labelIndex, int perPage, double startCell);
int pageCount(int labels, int perPage, double startCell);

struct PageBatch {
  int start = 0;
  int end = 0;
  int startSlot = 1;
  friend bool operator==(const PageBatch&, const PageBatch&) = default;
};
QList<PageBatch> pageBatches(int labels, int perPage, double startCell, int pagesPerBatch = 4);

}  // namespace kestrel::document
