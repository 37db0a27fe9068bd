// Label size, sheet and paper presets.
#include "document/sheet_presets.h"

#include <cmath>

namespace kestrel::document {

namespace {

LabelSizePreset sized(const char16_t* name, double w, double h) {
  return {QString::fromUtf16(name), w, h};
}

// Margins top / right / bottom / left and gaps as the label stock's data sheet gives them.
SheetPreset a4Preset(const char16_t* name, double w, double h, int cols, int rows, double top,
                     double right, double bottom, double left, double gapX, double gapY) {
  SheetPreset p;
  // The 210 × 297 set here is replaced by computeLayout, which rebuilds the page from margins and
  // grid; each preset's numbers add up to exactly that size.
  p.name = QString::fromUtf16(name);
  p.labelWidthMm = w;
  p.labelHeightMm = h;
  p.sheet.mode = QStringLiteral("sheet");
  p.sheet.sheetWidthMm = 210;
  p.sheet.sheetHeightMm = 297;
  p.sheet.cols = cols;
  p.sheet.rows = rows;
  p.sheet.marginTopMm = top;
  p.sheet.marginRightMm = right;
  p.sheet.marginBottomMm = bottom;
  p.sheet.marginLeftMm = left;
  p.sheet.gapXMm = gapX;
  p.sheet.gapYMm = gapY;
  p.sheet.fit = QStringLiteral("fixed");
  p.sheet.center = false;
  return p;
}

}  // namespace

const QList<LabelSizeGroup>& labelSizePresets() {
  // A function-local static, built once on first call, so the returned reference and the pointers
  // matchingLabelSizePreset hands out stay valid.
  static const QList<LabelSizeGroup> groups = {
      {QStringLiteral("小尺寸"),
       {sized(u"30 × 20", 30, 20), sized(u"40 × 20", 40, 20), sized(u"40 × 30", 40, 30),
        sized(u"50 × 30", 50, 30), sized(u"50 × 40", 50, 40)}},
      {QStringLiteral("中尺寸"),
       {sized(u"60 × 40", 60, 40), sized(u"70 × 50", 70, 50), sized(u"80 × 50", 80, 50),
        sized(u"80 × 60", 80, 60), sized(u"100 × 50", 100, 50), sized(u"100 × 60", 100, 60),
        sized(u"100 × 70", 100, 70)}},
      {QStringLiteral("大尺寸"),
       {sized(u"100 × 80", 100, 80), sized(u"100 × 100", 100, 100),
        sized(u"100 × 150 (4×6 英寸)", 101.6, 152.4), sized(u"100 × 180", 100, 180),
        sized(u"150 × 100", 150, 100)}},
      {QStringLiteral("英寸"),
       {sized(u"2 × 1 英寸", 50.8, 25.4), sized(u"3 × 2 英寸", 76.2, 50.8),
        sized(u"4 × 3 英寸", 101.6, 76.2), sized(u"4 × 4 英寸", 101.6, 101.6)}},
  };
  return groups;
}

const LabelSizePreset* matchingLabelSizePreset(double widthMm, double heightMm) {
  for (const auto& group : labelSizePresets())
    for (const auto& preset : group.presets)
      if (preset.widthMm == widthMm && preset.heightMm == heightMm) return &preset;
  return nullptr;
}

const QList<SheetPreset>& sheetPresets() {
  static const QList<SheetPreset> presets = {
      a4Preset(u"A4 · 2列×7行 (99.1×38.1, Avery L7163)", 99.1, 38.1, 2, 7, 15.1, 4.65, 15.2, 4.65,
               2.5, 0),
      a4Preset(u"A4 · 3列×7行 (70×42.3)", 70, 42.3, 3, 7, 0.45, 0, 0.45, 0, 0, 0),
      a4Preset(u"A4 · 3列×8行 (70×37)", 70, 37, 3, 8, 0.5, 0, 0.5, 0, 0, 0),
      a4Preset(u"A4 · 2列×8行 (105×37)", 105, 37, 2, 8, 0.5, 0, 0.5, 0, 0, 0),
      a4Preset(u"A4 · 4列×11行 (48.3×25.4)", 48.3, 25.4, 4, 11, 8.8, 8.4, 8.8, 8.4, 0, 0),
      a4Preset(u"A4 · 2列×4行 (99.1×67.7, Avery L7165)", 99.1, 67.7, 2, 4, 13.1, 4.65, 13.1, 4.65,
               2.5, 0),
  };
  return presets;
}

const QList<PaperPreset>& paperPresets() {
  static const QList<PaperPreset> papers = {
      {QStringLiteral("a4"), QStringLiteral("paperA4"), 210, 297},
      {QStringLiteral("a4l"), QStringLiteral("paperA4l"), 297, 210},
      {QStringLiteral("a5"), QStringLiteral("paperA5"), 148, 210},
      {QStringLiteral("a5l"), QStringLiteral("paperA5l"), 210, 148},
      {QStringLiteral("letter"), QStringLiteral("paperLetter"), 215.9, 279.4},
  };
  return papers;
}

const PaperPreset* matchingPaper(double widthMm, double heightMm) {
  // 0.3 mm, and a page computed to exactly 0.3 mm off still counts despite binary noise.
  constexpr double kTolerance = 0.3 + 1e-9;
  // The first paper in list order within tolerance; the listed sizes differ by well over 0.6 mm on
  // some side, so at most one can match.
  for (const auto& paper : paperPresets())
    if (std::fabs(widthMm - paper.widthMm) <= kTolerance &&
        std::fabs(heightMm - paper.heightMm) <= kTolerance)
      return &paper;
  return nullptr;
}

}  // namespace kestrel::document
