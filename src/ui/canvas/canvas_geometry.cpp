// Canvas measurements.
#include "ui/canvas/canvas_geometry.h"

#include <algorithm>
#include <cmath>

namespace kestrel::ui::canvas {

namespace {

// A surface side scrolls only when the label needs more than two pixels beyond the viewport;
// smaller overhangs would make a scroll bar appear for nothing.
int surfaceSide(double needed, int viewport) {
  // Round up, so the surface is never a fraction of a pixel too small. Example in an 800 px
  // viewport: 801.5 needed stays at 800 (not above 802), while 803.2 needed becomes 804.
  if (needed > viewport + 2) return static_cast<int>(std::ceil(needed));
  return viewport;
}

}  // namespace

SurfaceLayout layoutSurface(const QSizeF& labelMm, double scale, const QSize& viewport) {
  const double w = labelMm.width() * scale;
  const double h = labelMm.height() * scale;
  SurfaceLayout layout;
  // Each side needs the scaled label plus the free margin and the ruler band. Example: a 100 mm
  // label at scale 5 needs 500 + 96 + 22 = 618 px, so an 800 px viewport stays 800.
  layout.surface = QSize(surfaceSide(w + kFreeMargin + kRulerSize, viewport.width()),
                         surfaceSide(h + kFreeMargin + kRulerSize, viewport.height()));
  // Centre the label on the surface, but keep it at least kMinOrigin from the edge. Example: (800
  // - 500) / 2 = 150.
  layout.origin = QPointF(std::max(kMinOrigin, (layout.surface.width() - w) / 2),
                          std::max(kMinOrigin, (layout.surface.height() - h) / 2));
  return layout;
}

double fitZoom(const QSizeF& labelMm, const QSize& viewport) {
  const double margin = kFreeMargin + kRulerSize;
  // A zero-size label would otherwise divide by zero.
  const double wMm = std::max(labelMm.width(), 1e-6);
  const double hMm = std::max(labelMm.height(), 1e-6);
  // Take the tighter axis and leave 10% air. Example: a 1000x800 viewport and a 100x50 mm label
  // give min(882/500, 682/250) = 1.764, then × 0.9 = 1.5876, which rounds to 1.6.
  const double f = 0.9 * std::min((viewport.width() - margin) / (wMm * kPixelsPerMm),
                                  (viewport.height() - margin) / (hMm * kPixelsPerMm));
  const double rounded = std::round(f * 20) / 20;
  // A viewport narrower than the margin gives a negative factor, which is clamped up to 0.3.
  return std::min(4.0, std::max(0.3, std::isfinite(rounded) ? rounded : 0.3));
}

double cappedPixelRatio(double ratio) {
  if (!std::isfinite(ratio) || ratio <= 0) return 1;
  return std::min(kMaxDevicePixelRatio, ratio);
}

double codePreviewDpi(double scale, double pixelRatio) {
  // Scale times ratio is device pixels per mm, and × 25.4 gives dots per inch. Example: scale 5 at
  // ratio 2 gives 254, which rounds up to 275.
  const double density = std::ceil(scale * cappedPixelRatio(pixelRatio) * 25.4 / 25) * 25;
  return std::min(600.0, std::max(203.0, density));
}

QList<RulerTick> rulerTicks(double lengthMm, double scale) {
  // Ticks get sparser as the zoom goes down. Example at scale 1: spacing 5 and a number every 20,
  // so tick 20 is 10 px long, 15 is 6 px and 5 is 6 px.
  const int spacing = scale >= 8 ? 1 : scale >= 3 ? 2 : 5;
  const int numberEvery = scale >= 3 ? 10 : 20;
  QList<RulerTick> ticks;
  for (int mm = 0; mm <= lengthMm + 0.01; mm += spacing) {
    RulerTick tick;
    tick.mm = mm;
    tick.numbered = mm % numberEvery == 0;
    tick.length = tick.numbered ? 10 : mm % 5 == 0 ? 6 : 3;
    ticks.append(tick);
  }
  return ticks;
}

QList<GridLine> gridLines(double lengthPx, double step) {
  QList<GridLine> lines;
  // The negated test also rejects a NaN step.
  if (!(step >= 4)) return lines;
  for (int i = 0; i * step <= lengthPx + 0.01; ++i) lines.append({i * step, i % 5 == 0});
  return lines;
}

}  // namespace kestrel::ui::canvas
