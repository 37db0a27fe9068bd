// Draws a library symbol: the one drawing path for the rasterizer, the canvas, the picker
// tiles and the command line.
#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace kestrel::render {

// Fills the symbol's parts, scaled uniformly and centred in `box` and clipped to it; red
// parts in the fixed red, the rest in `color` (black when invalid). An id the library does
// not know draws the box as a dashed grey outline instead. The painter's state is restored.
void drawSymbol(QPainter& painter, const QString& symbolId, const QRectF& box, const QColor& color);

}  // namespace kestrel::render
