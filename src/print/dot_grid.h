// Codes sized for a printer's dot grid. A thermal head prints whole dots only, so a linear
// code whose module is not a whole number of dots is resampled into bars of uneven width;
// GS1 also bounds the module width (the X-dimension) of retail and logistics codes.
#pragma once

#include "document/label_template.h"

#include <optional>

namespace kestrel::print {

struct DotGridFit {
  double modules = 0;       // symbol width in modules
  double moduleMm = 0;      // printed module width
  double dots = 0;          // printed module width in dots at the resolution
  int wholeDots = 1;        // the nearest whole number of dots (at least one)
  double wholeWidthMm = 0;  // element width giving exactly `wholeDots`, to 0.01 mm
  bool onGrid = false;      // `dots` within 5 % of `wholeDots`
};

// The fit of a visible-or-not linear code element at `dpi`, its content resolved with the
// template's variable defaults. Nothing for other elements, 2D codes, content the symbology
// rejects, a zero width or a resolution that is not positive.
std::optional<DotGridFit> dotGridFit(const document::LabelTemplate& tpl,
                                     const document::LabelElement& element, double dpi);

// The element with its width set so that each module is a whole number of dots at `dpi`,
// keeping its left edge (x) and height. Nothing where `dotGridFit` gives nothing.
std::optional<document::LabelElement> snapCodeToDotGrid(const document::LabelTemplate& tpl,
                                                        const document::LabelElement& element,
                                                        double dpi);

// The GS1 X-dimension range of a kind, in millimetres: EAN-13, EAN-8 and UPC-A 0.264–0.660,
// GS1-128 and ITF-14 0.495–1.016. Nothing for kinds GS1 does not bound.
struct XDimensionRange {
  double minMm = 0;
  double maxMm = 0;
};
std::optional<XDimensionRange> gs1XDimensionRange(const QString& kind);

}  // namespace kestrel::print
