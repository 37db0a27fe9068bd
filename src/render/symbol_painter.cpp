// Symbol drawing: fills only, never strokes, so marks stay the weight they were designed at.
#include "render/symbol_painter.h"

#include "render/symbol_library.h"

#include <QPainter>
#include <QPen>

namespace kestrel::render {

void drawSymbol(QPainter& painter, const QString& symbolId, const QRectF& box,
                const QColor& color) {
  if (!(box.width() > 0) || !(box.height() > 0)) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setClipRect(box, Qt::IntersectClip);
  const SymbolDef* def = getSymbol(symbolId);
  if (!def) {
    // A template from another library version: show where the mark was, in a grey dark
    // enough to survive the 1-bit conversion.
    QPen pen(QColor(0x99, 0x99, 0x99), 1);
    pen.setCosmetic(true);
    pen.setDashPattern({4, 4});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.restore();
    return;
  }
  const double scale = std::min(box.width() / def->vbW, box.height() / def->vbH);
  painter.translate(box.x() + (box.width() - def->vbW * scale) / 2,
                    box.y() + (box.height() - def->vbH * scale) / 2);
  painter.scale(scale, scale);
  painter.setPen(Qt::NoPen);
  const QColor ink = color.isValid() ? color : QColor(Qt::black);
  const QColor red(QString::fromLatin1(kSymbolRed));
  for (const SymbolPart& part : def->parts) {
    if (part.path.isEmpty()) continue;
    painter.setBrush(part.red ? red : ink);
    painter.drawPath(part.path);
  }
  painter.restore();
}

}  // namespace kestrel::render
