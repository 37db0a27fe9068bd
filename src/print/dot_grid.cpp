// Dot-grid fit and GS1 X-dimension ranges of linear codes.
#include "print/dot_grid.h"

#include "data/substitution.h"
#include "render/code_modules.h"

#include <algorithm>
#include <cmath>

namespace kestrel::print {

std::optional<DotGridFit> dotGridFit(const document::LabelTemplate& tpl,
                                     const document::LabelElement& element, double dpi) {
  const document::BarcodeProps* code = element.barcode();
  if (!code || !(dpi > 0) || !(element.w > 0) || !std::isfinite(element.w)) return std::nullopt;
  // The first label's content stands for the job: with variable data a code's length may vary
  // per row, but the symbologies that need the grid most (EAN/UPC, ITF-14) have a fixed length.
  const QString content = data::substitute(code->value, tpl, std::nullopt);
  const std::optional<double> modules = render::linearCodeModules(*code, content, content);
  if (!modules) return std::nullopt;
  DotGridFit fit;
  fit.modules = *modules;
  fit.moduleMm = element.w / fit.modules;
  fit.dots = fit.moduleMm / 25.4 * dpi;
  fit.wholeDots = std::max(1, static_cast<int>(std::lround(fit.dots)));
  fit.wholeWidthMm = std::round(fit.wholeDots * fit.modules * 25.4 / dpi * 100) / 100;
  fit.onGrid = std::fabs(fit.dots - fit.wholeDots) <= 0.05 * fit.wholeDots;
  return fit;
}

std::optional<document::LabelElement> snapCodeToDotGrid(const document::LabelTemplate& tpl,
                                                        const document::LabelElement& element,
                                                        double dpi) {
  const std::optional<DotGridFit> fit = dotGridFit(tpl, element, dpi);
  if (!fit) return std::nullopt;
  document::LabelElement snapped = element;
  snapped.w = fit->wholeWidthMm;
  return snapped;
}

std::optional<XDimensionRange> gs1XDimensionRange(const QString& kind) {
  if (kind == u"ean13" || kind == u"ean8" || kind == u"upca") return XDimensionRange{0.264, 0.660};
  if (kind == u"gs1-128" || kind == u"itf14") return XDimensionRange{0.495, 1.016};
  return std::nullopt;
}

}  // namespace kestrel::print
