// The sizes people pick from instead of typing: label sizes of common roll stock, A4 sheets
// of common label stock, and the paper sizes a computed page is recognised as.
#pragma once

#include "document/label_template.h"

#include <QList>
#include <QString>

namespace kestrel::document {

struct LabelSizePreset {
  QString name;  // shown followed by " mm"
  double widthMm = 0;
  double heightMm = 0;
};

struct LabelSizeGroup {
  QString name;
  QList<LabelSizePreset> presets;
};

// "小尺寸", "中尺寸", "大尺寸", "英寸", in picker order.
const QList<LabelSizeGroup>& labelSizePresets();

// The preset whose width and height both equal the label's exactly; null when none does.
const LabelSizePreset* matchingLabelSizePreset(double widthMm, double heightMm);

struct SheetPreset {
  QString name;
  double labelWidthMm = 0;
  double labelHeightMm = 0;
  SheetLayout sheet;  // mode "sheet", a 210 × 297 sheet, fixed, not centred
};

// Label stock on A4; every preset computes to an A4 page.
const QList<SheetPreset>& sheetPresets();

struct PaperPreset {
  QString id;       // paperId()
  QString nameKey;  // message key of its display name, e.g. "paperA4"
  double widthMm = 0;
  double heightMm = 0;
};

// A4, A4 landscape, A5, A5 landscape, Letter.
const QList<PaperPreset>& paperPresets();

// The preset a page matches (both sides within 0.3 mm); null for a custom size.
const PaperPreset* matchingPaper(double widthMm, double heightMm);

}  // namespace kestrel::document
