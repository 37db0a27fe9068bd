// Small renderings of library symbols shared by the symbol tests.
#pragma once

#include "render/symbol_library.h"
#include "render/symbol_painter.h"

#include <QImage>
#include <QPainter>

namespace kestrel::render::test {

// The symbol drawn black on white into a box of w × h pixels placed at (x, y) in an image of
// imageW × imageH.
inline QImage renderSymbolImage(const QString& id, int imageW, int imageH, QRectF box,
                                QColor color = Qt::black) {
  QImage image(imageW, imageH, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  drawSymbol(painter, id, box, color);
  painter.end();
  return image;
}

inline bool isInk(QRgb pixel) {
  return qGray(pixel) < 160;
}

}  // namespace kestrel::render::test
