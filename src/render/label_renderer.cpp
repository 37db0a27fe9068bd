// renderLabel: resolve, then paint every shown element in stacking order.
#include "render/label_renderer.h"

#include "data/substitution.h"
#include "render/element_painter.h"
#include "render/units.h"

#include <QPainter>

#include <cmath>

namespace kestrel::render {
namespace {

// A size from a damaged file (negative, NaN, 1e308) must not overflow the conversion to dots;
// a size too large for a bitmap gives a null image the caller reports.
int labelDots(double mm, double dpi) {
  const double dots = std::floor(mm / 25.4 * dpi + 0.5);
  if (!(dots >= 1)) return 1;
  return dots > 1e6 ? 1000000 : static_cast<int>(dots);
}

}  // namespace

QImage renderLabel(const document::LabelTemplate& tpl,
                   const std::optional<data::LabelRowRecord>& row, double dpi,
                   const RenderOptions& options) {
  const int width = labelDots(tpl.label.widthMm, dpi);
  const int height = labelDots(tpl.label.heightMm, dpi);
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return image;
  // Font sizes convert through the image's resolution, so it carries the output dpi.
  const int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
  image.setDotsPerMeterX(dotsPerMeter);
  image.setDotsPerMeterY(dotsPerMeter);
  image.fill(Qt::white);

  QPainter painter(&image);
  paintLabel(painter, tpl, row, dpi, options);
  painter.end();
  return image;
}

void paintLabel(QPainter& painter, const document::LabelTemplate& tpl,
                const std::optional<data::LabelRowRecord>& row, double dpi,
                const RenderOptions& options) {
  data::ResolutionContext context(tpl, row, {options.counterStates, true, {}});
  for (const document::LabelElement& e : tpl.elements) {
    if (!e.visible) continue;
    if (!data::displayCondition(e, context).shown) continue;
    ElementPaintContext paint;
    paint.dotsPerMm = dpi / 25.4;
    paint.dpi = dpi;
    paint.vector = options.vector;
    if (const auto content = e.content()) paint.content = data::substitute(*content, context);
    paintElement(painter, e, paint);
  }
}

}  // namespace kestrel::render
