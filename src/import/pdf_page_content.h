// What walking one PDF page's drawing operations collects, before any analysis: painted paths,
// rectangles and segments, placed pictures and text items, all in points in the page's
// top-left, y-down space. Free of the PDF library, so the analysis is plain code with tests.
#pragma once

#include "import/import_page.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <optional>

namespace kestrel::import {

struct PdfPathCommand {
  enum Kind { Move, Line, Cubic, Quad, Close };
  Kind kind = Move;
  QPointF p[3];  // Move/Line: p[0]; Quad: control p[0], end p[1]; Cubic: p[0], p[1], end p[2]
};

// A painted vector path, kept for turning vector artwork into pictures.
struct PdfVectorPath {
  QRectF box;
  bool complex = false;  // a curve, or a straight piece slanted by more than 0.7 pt both ways
  QList<PdfPathCommand> commands;
  std::optional<QString> stroke;
  std::optional<QString> fill;
  double lineWidth = 0.12;  // pt, through the matrix
  bool dash = false;
};

struct PdfPlacedPicture {
  QTransform matrix;  // the unit square (y down, row 0 at the top) onto the page, in points
  QImage image;       // ARGB32, soft mask applied
  QSize natural;
};

struct PdfTextItem {
  QString text;
  QPointF origin;     // baseline start, pt
  double angle = 0;   // degrees, clockwise
  double height = 0;  // font height, pt
  double width = -1;  // advance width along the baseline, pt; < 0 when unknown
  double ascent = 0;  // of the font, em units
  QString fontName;   // as the font names itself, with " Bold", " Italic", " Serif", " Mono"
};

struct PdfPageContent {
  double widthPt = 0;
  double heightPt = 0;
  QList<PdfVectorPath> paths;
  QList<ImportRect> rects;    // pt
  QList<ImportSegment> segs;  // pt
  QList<PdfPlacedPicture> pictures;
  QList<PdfTextItem> texts;
  QStringList warnings;
  bool pathsCapped = false;  // too many paths were painted to keep them all
};

}  // namespace kestrel::import
