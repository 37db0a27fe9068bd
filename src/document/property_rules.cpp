// Geometry and picture rules of the properties panel.
#include "document/property_rules.h"

#include "document/arrange.h"

#include <algorithm>
#include <cmath>

namespace kestrel::document {

namespace {

// Lower bounds applied after a side is derived or scaled, so a kept ratio or a shrink never drives
// a side to zero.
constexpr double kMinWidth = 0.1;
constexpr double kMinHeight = 0.05;

// The ratio w / h an element keeps while one side is typed, or nothing when it has none.
std::optional<double> keptRatio(const LabelElement& e, std::optional<double> symbolAspect) {
  bool keeps = false;
  if (const auto* image = e.image()) keeps = image->keepAspect;
  // Only two-dimensional kinds whose kind text lacks "pdf417" keep their ratio; other codes change
  // only the entered side.
  if (const auto* code = e.barcode())
    keeps = isTwoDimensionalKind(code->kind) && !code->kind.contains(u"pdf417");
  if (e.symbol()) {
    // A finite, positive drawing ratio is returned as is; otherwise the symbol keeps its current
    // box ratio like the other kinds.
    if (symbolAspect && std::isfinite(*symbolAspect) && *symbolAspect > 0) return symbolAspect;
    keeps = true;
  }
  if (!keeps) return std::nullopt;
  // A 40 × 20 box gives 2; a box with a zero or negative side gives 1, so the typed value is
  // copied to the other side.
  if (e.w > 0 && e.h > 0) return e.w / e.h;
  return 1.0;
}

bool isCircle(const LabelElement& e) {
  return e.ellipse() && e.ellipse()->circle;
}

Json sizePatch(const LabelElement& e, double w, double h) {
  Json patch = Json::object();
  // Exact comparison: unchanged sides are left out, so entering the current size gives an empty
  // object.
  if (w != e.w) patch["w"] = w;
  if (h != e.h) patch["h"] = h;
  return patch;
}

}  // namespace

Json widthPatch(const LabelElement& e, double width, std::optional<double> symbolAspect) {
  if (isCircle(e)) return sizePatch(e, width, width);
  if (const auto r = keptRatio(e, symbolAspect))
    return sizePatch(e, width, std::max(kMinHeight, roundMm(width / *r)));
  return sizePatch(e, width, e.h);
}

Json heightPatch(const LabelElement& e, double height, std::optional<double> symbolAspect) {
  if (isCircle(e)) return sizePatch(e, height, height);
  if (const auto r = keptRatio(e, symbolAspect))
    return sizePatch(e, std::max(kMinWidth, roundMm(height * *r)), height);
  return sizePatch(e, e.w, height);
}

Json lineThicknessPatch(const LabelElement& line, double thickness) {
  Json patch = Json::object();
  const auto* props = line.line();
  // An element that is not a line gets an empty patch.
  if (!props) return patch;
  if (props->strokeWidth != thickness) patch["strokeWidth"] = thickness;
  // Each of the two values gets its own key only when it differs, so a patch may carry one, both
  // or neither.
  if (line.h != thickness) patch["h"] = thickness;
  return patch;
}

Json circlePatch(const LabelElement& ellipse, bool circle) {
  Json patch = Json::object();
  const auto* props = ellipse.ellipse();
  if (!props) return patch;
  if (props->circle != circle) patch["circle"] = circle;
  // Ticking squares the ellipse to its current width; clearing the tick leaves h as it is.
  if (circle && ellipse.h != ellipse.w) patch["h"] = ellipse.w;
  return patch;
}

std::optional<double> heightForPicture(double width, double naturalW, double naturalH) {
  // NaN natural sizes fail the !(x > 0) tests just as zero and negative ones do. Width 50 with a
  // 1000 × 500 picture gives ratio 2 and height 25.
  if (!(naturalW > 0) || !(naturalH > 0) || !std::isfinite(width)) return std::nullopt;
  return roundMm(width / (naturalW / naturalH));
}

Json pictureReplacementPatch(const LabelElement& image, const QString& src, double naturalW,
                             double naturalH, const QString& name) {
  Json patch = Json::object();
  if (!image.image()) return patch;
  patch["src"] = src.toStdString();
  patch["naturalW"] = naturalW;
  patch["naturalH"] = naturalH;
  // With an unknown natural size the height is left out of the patch; a derived height is at least
  // kMinHeight.
  if (const auto h = heightForPicture(image.w, naturalW, naturalH))
    patch["h"] = std::max(kMinHeight, *h);
  // A null ink clears the recolouring when the patch is applied, since the image reader resets ink
  // on null.
  patch["ink"] = nullptr;
  if (!name.isEmpty()) patch["name"] = name.toStdString();
  return patch;
}

std::optional<PictureSharpness> pictureSharpness(double naturalW, double naturalH, double w,
                                                 double h) {
  if (!(naturalW > 0) || !(naturalH > 0) || !(w > 0) || !(h > 0)) return std::nullopt;
  PictureSharpness s;
  // Pixels per inch along each side, the smaller one counting: 1200 × 600 px at 50 × 25 mm gives
  // 1200 / (50 / 25.4) = 609.6 on both sides.
  const double dpi = std::min(naturalW / (w / 25.4), naturalH / (h / 25.4));
  if (!std::isfinite(dpi)) return std::nullopt;
  // Capped at 1e9 before the cast, so a very small element still yields a value that fits in an
  // int.
  s.dpi = static_cast<int>(std::min(std::round(dpi), 1e9));
  // 200 dpi and above is Ok, 150 to 199 is Soft, below 150 is Bad; 609.6 rounds to 610 and is Ok.
  s.level = s.dpi >= 200 ? SharpnessLevel::Ok
                         : (s.dpi >= 150 ? SharpnessLevel::Soft : SharpnessLevel::Bad);
  // Pixels / 300 gives inches at 300 dpi, times 25.4 gives millimetres, rounded to 0.1 mm: 1200 px
  // gives 101.6 mm.
  s.maxWidthMm = std::round(naturalW / 300 * 25.4 * 10) / 10;
  s.maxHeightMm = std::round(naturalH / 300 * 25.4 * 10) / 10;
  return s;
}

Json shrinkToSharpPatch(const LabelElement& image) {
  const auto* props = image.image();
  if (!props) return Json::object();
  const auto s = pictureSharpness(props->naturalW, props->naturalH, image.w, image.h);
  if (!s || s->maxWidthMm <= 0 || s->maxHeightMm <= 0) return Json::object();
  // The smaller ratio keeps both sides within their 300 dpi limits with the proportion kept: 600 ×
  // 300 px at 100 × 50 mm has limits 50.8 × 25.4, factor 0.508, patch 50.8 × 25.4.
  const double factor = std::min(s->maxWidthMm / image.w, s->maxHeightMm / image.h);
  return sizePatch(image, std::max(kMinWidth, roundMm(image.w * factor)),
                   std::max(kMinHeight, roundMm(image.h * factor)));
}

}  // namespace kestrel::document
