// The block letter font of the symbol library: upper-case letters (no J, Q), digits and a
// lower-case e, drawn from rectangles, bars, arc bands and rings on a cap height of 100.
#pragma once

#include "render/symbol_shapes.h"

#include <QString>

namespace kestrel::render {

// Advance of one glyph in font units (cap height 100); characters without a glyph
// advance like a space.
double blockGlyphWidth(QChar c);
// Width of a string at cap height `size`: glyph advances plus 12/100 of the size between
// neighbouring glyphs (none after the last).
double blockTextWidth(const QString& text, double size);
// Glyphs with their top-left corner at (x, y) and cap height `size`.
void blockText(SymbolShapes& shapes, const QString& text, double x, double y, double size);
// Text centred in a box of boxW × boxH, moved down by dy.
void centredBlockText(SymbolShapes& shapes, const QString& text, double boxW, double boxH,
                      double size, double dy = 0);

}  // namespace kestrel::render
