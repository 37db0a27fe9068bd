// The canvas's measurements: screen scale, how large the drawing surface is and where the
// label sits on it, the fit-to-window zoom, the preview resolution of codes, ruler ticks and
// grid lines. Pure functions, so the rules can be checked without a widget.
#pragma once

#include <QList>
#include <QPointF>
#include <QSize>
#include <QSizeF>

namespace kestrel::ui::canvas {

inline constexpr double kPixelsPerMm = 5;  // at zoom 1
inline constexpr int kRulerSize = 22;
inline constexpr int kFreeMargin = 96;
inline constexpr double kMinOrigin = 70;
inline constexpr double kGuideOvershoot = 48;
inline constexpr double kMaxDevicePixelRatio = 3;
inline constexpr double kMinZoom = 0.2;
inline constexpr double kMaxZoom = 8;

// S: logical pixels per millimetre.
inline double screenScale(double zoom) {
  return kPixelsPerMm * zoom;
}

struct SurfaceLayout {
  QSize surface;   // the drawing surface; larger than the viewport only where it scrolls
  QPointF origin;  // the label's top-left corner on the surface
};

// The surface for a label of `labelMm` at scale `scale` in a viewport of `viewport` pixels.
SurfaceLayout layoutSurface(const QSizeF& labelMm, double scale, const QSize& viewport);

// The zoom that fits the label into `viewport`, in 0.05 steps, between 0.3 and 4.
double fitZoom(const QSizeF& labelMm, const QSize& viewport);

// The device pixel ratio the canvas renders at: the screen's, at most 3.
double cappedPixelRatio(double ratio);

// The resolution codes are encoded at on screen: the screen density rounded up to a multiple
// of 25 dpi, between 203 and 600.
double codePreviewDpi(double scale, double pixelRatio);

struct RulerTick {
  int mm = 0;
  double length = 3;  // px from the band's inner edge
  bool numbered = false;
};

// Ticks from 0 to `lengthMm` inclusive (0.01 mm tolerance) at scale `scale`.
QList<RulerTick> rulerTicks(double lengthMm, double scale);

struct GridLine {
  double offset = 0;  // px from the label's left or top edge
  bool strong = false;
};

// Lines every `step` px from 0 to `lengthPx` (0.01 px tolerance), every fifth strong; none
// when the step is below 4 px.
QList<GridLine> gridLines(double lengthPx, double step);

}  // namespace kestrel::ui::canvas
