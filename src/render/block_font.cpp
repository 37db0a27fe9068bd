// Glyph outlines of the block font. Upright strokes are 18 units, diagonal bars 16 (15 for
// W, 18 for 7); diagonal bar ends are pulled in by their cap radius so round caps stay
// within the glyph's cell.
#include "render/block_font.h"

namespace kestrel::render {

namespace {

// Coordinates are font units on a cap height of 100, with y growing down, and the placement set by
// blockText moves and scales them. A character with no case here draws nothing, but blockText
// still advances the pen for it.
void drawGlyph(SymbolShapes& s, QChar c) {
  switch (c.unicode()) {
    case u'A':
      // The bar ends sit 8 units inside the cell edges 0 and 76, half the bar width of 16. The
      // round caps then stop at the cell edge.
      s.bar(8, 92, 38, 8, 16);
      s.bar(38, 8, 68, 92, 16);
      s.rect(17, 60, 42, 15);
      break;
    case u'B':
      s.rect(0, 0, 18, 100);
      s.rect(18, 0, 15, 18);
      s.rect(18, 41, 16.5, 18);
      s.rect(18, 82, 16.5, 18);
      s.arcBand(33, 29.5, 29.5, 11.5, 270, 180);
      s.arcBand(34.5, 70.5, 29.5, 11.5, 270, 180);
      break;
    case u'C':
      s.arcBand(50, 50, 50, 32, 56, 248);
      break;
    case u'D':
      s.rect(0, 0, 18, 100);
      s.rect(18, 0, 4, 18);
      s.rect(18, 82, 4, 18);
      s.arcBand(22, 50, 50, 32, 270, 180);
      break;
    case u'E':
      s.rect(0, 0, 18, 100);
      s.rect(18, 0, 46, 18);
      s.rect(18, 41, 38, 18);
      s.rect(18, 82, 46, 18);
      break;
    case u'F':
      s.rect(0, 0, 18, 100);
      s.rect(18, 0, 42, 18);
      s.rect(18, 41, 34, 18);
      break;
    case u'G':
      s.arcBand(50, 50, 50, 32, 47.2, 255.8);
      s.rect(66, 50, 18, 37);
      s.rect(46, 50, 20, 17);
      break;
    case u'H':
      s.rect(0, 0, 18, 100);
      s.rect(18, 41, 32, 18);
      // The right stroke starts at 50 and is 18 wide, so it ends at 68, which is H's advance in
      // blockGlyphWidth.
      s.rect(50, 0, 18, 100);
      break;
    case u'I':
      s.rect(0, 0, 18, 100);
      break;
    case u'K':
      s.rect(0, 0, 18, 100);
      s.bar(14, 62, 64, 8, 16);
      s.bar(34, 48, 64, 92, 16);
      break;
    case u'L':
      s.rect(0, 0, 18, 100);
      s.rect(18, 82, 40, 18);
      break;
    case u'M':
      s.rect(0, 0, 18, 100);
      s.rect(66, 0, 18, 100);
      s.bar(12, 8, 42, 62, 16);
      s.bar(42, 62, 72, 8, 16);
      break;
    case u'N':
      s.rect(0, 0, 18, 100);
      s.rect(52, 0, 18, 100);
      s.bar(10, 8, 60, 92, 16);
      break;
    case u'O':
      s.ring(46, 50, 46, 18);
      break;
    case u'P':
      s.rect(0, 0, 18, 100);
      s.rect(18, 0, 15, 18);
      s.rect(18, 40, 15, 18);
      s.arcBand(33, 29, 29, 11, 270, 180);
      break;
    case u'R':
      s.rect(0, 0, 18, 100);
      s.rect(18, 0, 32, 18);
      s.rect(42, 12, 18, 30);
      s.rect(18, 40, 42, 18);
      s.bar(28, 56, 70, 96, 16);
      break;
    case u'S':
      s.arcBand(35, 29, 29, 11, 90, 250);
      s.arcBand(35, 71, 29, 11, 270, 250);
      break;
    case u'T':
      s.rect(0, 0, 72, 18);
      s.rect(27, 18, 18, 82);
      break;
    case u'U':
      s.rect(0, 0, 18, 65);
      s.rect(52, 0, 18, 65);
      s.arcBand(35, 65, 35, 17, 0, 180);
      break;
    case u'V':
      s.bar(8, 8, 38, 92, 16);
      s.bar(38, 92, 68, 8, 16);
      break;
    case u'W':
      // W's bars are 15 wide, so their ends are pulled in by 7.5. This keeps the caps inside 0 to
      // 88.
      s.bar(7.5, 7.5, 24, 92.5, 15);
      s.bar(24, 92.5, 44, 28, 15);
      s.bar(44, 28, 64, 92.5, 15);
      s.bar(64, 92.5, 80.5, 7.5, 15);
      break;
    case u'X':
      s.bar(8, 8, 66, 92, 16);
      s.bar(66, 8, 8, 92, 16);
      break;
    case u'Y':
      s.bar(8, 8, 37, 50, 16);
      s.bar(66, 8, 37, 50, 16);
      s.rect(28, 46, 18, 54);
      break;
    case u'Z':
      s.rect(0, 0, 68, 18);
      s.rect(0, 82, 68, 18);
      s.bar(58, 14, 10, 86, 16);
      break;
    case u'0':
      s.arcBand(40, 40, 40, 22, 180, 180);
      s.arcBand(40, 60, 40, 22, 0, 180);
      s.rect(0, 40, 18, 20);
      s.rect(62, 40, 18, 20);
      break;
    case u'1':
      s.rect(18, 0, 18, 100);
      s.rect(0, 82, 52, 18);
      s.bar(10, 28, 26, 10, 16);
      break;
    case u'2':
      s.arcBand(35, 33, 33, 15, 170, 215);
      s.bar(56.75, 43.1, 10, 88, 16);
      s.rect(0, 82, 70, 18);
      break;
    case u'3':
      s.arcBand(36, 27, 27, 9, 200, 250);
      s.arcBand(35, 69, 31, 13, 270, 250);
      break;
    case u'4':
      s.rect(42, 0, 18, 100);
      s.rect(0, 62, 68, 18);
      s.bar(48, 8, 8, 68, 16);
      break;
    case u'5':
      s.rect(6, 0, 58, 18);
      s.rect(6, 0, 18, 48);
      s.arcBand(34, 66, 34, 16, 220, 290);
      break;
    case u'6':
      s.ring(34, 66, 34, 18);
      s.rect(0, 34, 18, 32);
      s.arcBand(34, 34, 34, 16, 180, 125);
      break;
    case u'7':
      s.rect(0, 0, 70, 18);
      // The bar is 18 wide, and its top end at y 12 lies inside the 18-high top rect.
      s.bar(60, 12, 24, 91, 18);
      break;
    case u'8':
      s.ring(34, 25, 25, 16);
      s.ring(34, 70, 30, 17);
      break;
    case u'9':
      s.ring(34, 34, 34, 18);
      s.rect(50, 34, 18, 32);
      s.arcBand(34, 66, 34, 16, 0, 125);
      break;
    case u'e':
      s.arcBand(36, 36, 36, 18, 180, 180);
      s.rect(0, 36, 18, 28);
      s.arcBand(36, 64, 36, 18, 40, 140);
      s.rect(18, 42, 54, 16);
      s.rect(54, 36, 18, 22);
      break;
    default:
      break;
  }
}

}  // namespace

// The widths are grouped by value. Example: E's longest arm is the rect from 18 spanning 46 units,
// ending at 64, and 64 is E's advance.
double blockGlyphWidth(QChar c) {
  switch (c.unicode()) {
    case u'I':
      return 18;
    case u'1':
      return 52;
    case u'L':
      return 58;
    case u'F':
      return 60;
    case u'P':
      return 62;
    case u'E':
    case u'B':
      return 64;
    case u'3':
      return 66;
    case u'H':
    case u'Z':
    case u'4':
    case u'5':
    case u'6':
    case u'8':
    case u'9':
      return 68;
    case u'U':
    case u'S':
    case u'N':
    case u'2':
    case u'7':
      return 70;
    case u'T':
    case u'D':
    case u'K':
    case u'e':
      return 72;
    case u'R':
    case u'X':
    case u'Y':
      return 74;
    case u'A':
    case u'V':
      return 76;
    case u'C':
      return 78;
    case u'0':
      return 80;
    case u'G':
    case u'M':
      return 84;
    case u'W':
      return 88;
    case u'O':
      return 92;
    default:
      return 36;  // the space, and anything the font lacks
  }
}

double blockTextWidth(const QString& text, double size) {
  if (text.isEmpty()) return 0;
  // The count and the loop both work on UTF-16 units, so a character outside the Basic
  // Multilingual Plane counts as two glyphs with space advances. Example: "HI" at size 50 gives 68
  // + 18 + 12 = 98 units, which is 49 after scaling.
  double units = 12.0 * double(text.size() - 1);
  for (const QChar c : text) units += blockGlyphWidth(c);
  return units * size / 100;
}

void blockText(SymbolShapes& shapes, const QString& text, double x, double y, double size) {
  // Every glyph gets its own placement at the pen. The pen then moves by the advance plus the
  // 12-unit gap, scaled, so the drawn glyphs line up with blockTextWidth. The gap after the last
  // glyph moves the pen but is never drawn.
  const double scale = size / 100;
  double pen = x;
  for (const QChar c : text) {
    shapes.setPlacement(pen, y, scale);
    drawGlyph(shapes, c);
    pen += (blockGlyphWidth(c) + 12) * scale;
  }
  // Without this, the last glyph's placement would stay set on `shapes` after the call.
  shapes.resetPlacement();
}

void centredBlockText(SymbolShapes& shapes, const QString& text, double boxW, double boxH,
                      double size, double dy) {
  // The text height is taken as the cap height `size`. Example: "HI" at size 50 in a 100 × 80 box
  // is 49 wide, so x = 25.5 and y = 15 + dy. Text wider than the box gets a negative x and
  // overhangs both sides equally.
  blockText(shapes, text, (boxW - blockTextWidth(text, size)) / 2, (boxH - size) / 2 + dy, size);
}

}  // namespace kestrel::render
