// Which element a point on the canvas belongs to, and which elements a rubber band or
// "select all" takes. Positions are screen pixels from the label's top-left corner.
#pragma once

#include "document/label_template.h"

#include <QPointF>
#include <QRectF>
#include <QStringList>

namespace kestrel::ui::canvas {

// Lines answer within this distance of their stroke, rectangles of their outline.
inline constexpr double kLineHitReach = 12;
inline constexpr double kRectHitReach = 10;

// Whether `point` falls on the element: lines near their stroke, rectangles near their outline
// (or anywhere inside when filled), every other kind anywhere in its box. Rotation counts.
bool hitsElement(const document::LabelElement& element, const QPointF& point, double scale);

// The topmost visible element under `point`; invisible elements take no mouse input.
const document::LabelElement* elementAt(const document::LabelTemplate& tpl, const QPointF& point,
                                        double scale);

// The visible, unlocked elements whose unrotated box overlaps `band` with a non-zero area, in
// document order.
QStringList elementsInBand(const document::LabelTemplate& tpl, const QRectF& band, double scale);

// Every visible, unlocked element, in document order.
QStringList selectableElements(const document::LabelTemplate& tpl);

}  // namespace kestrel::ui::canvas
