// Drawing the canvas around and over the elements: the backdrop, the label face, the grid,
// selection frames and handles, snap guides, the rubber band and the rulers, in the canvas's
// colours. Coordinates are viewport pixels.
#pragma once

#include "ui/canvas/transform_math.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>

class QPainter;

namespace kestrel::ui::canvas {

inline const QColor kBackdropColour{0xe9, 0xeb, 0xef};
inline const QColor kFaceOutlineColour{0x9a, 0xa3, 0xb2};
inline const QColor kGridStrongColour{0xd6, 0xda, 0xe2};
inline const QColor kGridColour{0xee, 0xf0, 0xf4};
inline const QColor kRulerColour{0xf7, 0xf8, 0xfa};
inline const QColor kRulerBorderColour{0xcf, 0xd4, 0xdc};
inline const QColor kTickColour{0x8a, 0x93, 0xa3};
inline const QColor kRulerNumberColour{0x6b, 0x72, 0x80};
inline const QColor kCornerTextColour{0x9c, 0xa3, 0xaf};
inline const QColor kSelectionColour{0x16, 0x77, 0xff};
inline const QColor kGuideColour{0xff, 0x4d, 0x8f};
inline const QColor kBandFill{22, 119, 255, 31};  // rgba(22, 119, 255, 0.12)

inline constexpr double kHandleSize = 8;
inline constexpr double kHandleRadius = 2;
inline constexpr double kRotationHandleDistance = 28;

// The white face with its rounded corners and outline (the shadow is drawn separately).
void paintLabelFace(QPainter& painter, const QRectF& face, double radius);

// Grid lines over the face every `step` pixels.
void paintGrid(QPainter& painter, const QRectF& face, double step);

// A thin outline of an element's box (selected, maybe locked).
void paintSelectionOutline(QPainter& painter, const Frame& frame);

// The transform frame, its handles and the rotation handle.
void paintTransformer(QPainter& painter, const Frame& frame, const QList<Handle>& handles);

struct Guide {
  bool vertical = true;
  double position = 0;  // px from the label origin
};

// Guides from 48 px before the label to 48 px beyond it; `origin` is the label origin.
void paintGuides(QPainter& painter, const QList<Guide>& guides, const QPointF& origin,
                 const QSizeF& labelPx);

void paintRubberBand(QPainter& painter, const QRectF& band);

// Both rulers and the corner square over the top and left edges of a viewport of `viewport`
// pixels; zero sits at the label origin `origin`.
void paintRulers(QPainter& painter, const QSize& viewport, const QPointF& origin,
                 const QSizeF& labelMm, double scale);

}  // namespace kestrel::ui::canvas
