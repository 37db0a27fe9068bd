// The rules behind the properties panel's geometry fields and picture hints: how an entered
// width or height resizes each kind of element, line thickness, circles, and how sharp a
// picture prints at its size. Pure functions returning element patches, so the panel only
// decides when to write.
#pragma once

#include "document/label_template.h"

#include <optional>

namespace kestrel::document {

// The patch for a width (or height) typed into the panel. A circle sets both sides; an image
// keeping its aspect, a 2D code other than PDF417 and a symbol keep their ratio (a symbol's
// drawing ratio when `symbolAspect` is given, else the current w / h), the derived side rounded
// to 0.01 mm; everything else changes only the entered side. Empty when nothing changes.
Json widthPatch(const LabelElement& element, double width, std::optional<double> symbolAspect);
Json heightPatch(const LabelElement& element, double height, std::optional<double> symbolAspect);

// A line's thickness is also its box height. Empty when nothing changes.
Json lineThicknessPatch(const LabelElement& line, double thickness);

// "正圆": ticking makes the ellipse a circle as wide as it is; clearing only drops the flag.
Json circlePatch(const LabelElement& ellipse, bool circle);

// An image's height for its picture's proportions, rounded to 0.01 mm (the width stays).
// Nothing when the natural size is unknown.
std::optional<double> heightForPicture(double width, double naturalW, double naturalH);

// A new picture for an image element: its source and pixel size, the height for its
// proportions (the width stays), the recolouring cleared, and the name when one is given
// (a file's name without its extension, a library picture's name).
Json pictureReplacementPatch(const LabelElement& image, const QString& src, double naturalW,
                             double naturalH, const QString& name = {});

enum class SharpnessLevel { Ok, Soft, Bad };

struct PictureSharpness {
  int dpi = 0;  // effective resolution at the element's size
  SharpnessLevel level = SharpnessLevel::Ok;
  double maxWidthMm = 0;  // the largest size that still prints at 300 dpi, 0.1 mm
  double maxHeightMm = 0;
};

// Nothing when the element has no size or the picture no pixel size.
std::optional<PictureSharpness> pictureSharpness(double naturalW, double naturalH, double w,
                                                 double h);

// "缩到清晰尺寸": both sides scaled by the same factor so the picture prints at 300 dpi.
// Empty when nothing changes.
Json shrinkToSharpPatch(const LabelElement& image);

}  // namespace kestrel::document
