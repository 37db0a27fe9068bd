// Draws encoder geometry into a bitmap at whole-pixel module scales: bars on exact pixel edges,
// the human-readable line in a real font at the bitmap's own pixel size.
#pragma once

#include "render/zint_encoder.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QSizeF>
#include <QString>

namespace kestrel::render {

struct HumanReadable {
  enum class Mode {
    None,
    Encoder,    // the encoder's customary line (EAN/UPC digit groups, centred data otherwise)
    Alternate,  // `text` in one centred line instead of the data
  };
  Mode mode = Mode::None;
  QString text;     // Alternate only
  double size = 8;  // font size in modules: points at one module per 1/72 inch
};

// Size in modules of the symbol with its human-readable band.
QSizeF naturalSymbolSize(const SymbolGeometry& geometry, const HumanReadable& text);

// The symbol at `scaleX` × `scaleY` pixels per module on white, bars and text in `color`.
QImage paintSymbol(const SymbolGeometry& geometry, const HumanReadable& text, int scaleX,
                   int scaleY, const QColor& color);
// Its pixel size.
QSize symbolPixels(const SymbolGeometry& geometry, const HumanReadable& text, int scaleX,
                   int scaleY);
// The same drawing on any painter (a PDF page keeps bars as shapes and the text as text), in
// the pixel space of the bitmap, white background included.
void drawSymbol(QPainter& painter, const SymbolGeometry& geometry, const HumanReadable& text,
                int scaleX, int scaleY, const QColor& color);

}  // namespace kestrel::render
