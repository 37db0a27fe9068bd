// Rules and boxes in a straightened photo: long thin strokes of dark pixels, merged where a
// printed rule breaks up, and pairs of horizontal and vertical rules that close a box.
#pragma once

#include "import/import_page.h"
#include "import/photo_binary.h"

#include <QList>
#include <QRect>

namespace kestrel::import {

struct PhotoLine {
  bool horizontal = true;
  double position = 0;  // px: the middle row (or column)
  double start = 0;     // px: the extent along the line
  double end = 0;
  double thickness = 0;  // px
};

// The lines of one direction in the binary image, merged and filtered.
QList<PhotoLine> findPhotoLines(const BinaryImage& binary, double pxPerMm, bool horizontal);

struct LineFigures {
  QList<ImportRect> boxes;    // mm
  QList<ImportSegment> segs;  // mm
};

// Boxes from pairs of horizontal lines closed by vertical ones; every other line a segment.
LineFigures figuresFromLines(const QList<PhotoLine>& horizontal, const QList<PhotoLine>& vertical,
                             double pxPerMm);

// The pixels a line covers, grown by `grow` px.
QRect lineBox(const PhotoLine& line, int grow);

}  // namespace kestrel::import
