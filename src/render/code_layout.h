// The arithmetic of code bitmaps: whole-pixel module scales and the text band under codes that
// carry our own human-readable lines.
#pragma once

namespace kestrel::render {

// Whole pixels per module that fill `target` pixels with a symbol `natural` modules long: the
// nearest multiple, one more when that falls below 92 % of the target, within 1…32.
int fitScale(int target, double natural);

// Box side in pixels at `dpi`, never below `minimum`.
int boxPixels(double mm, double dpi, int minimum);

struct OwnTextLayout {
  int fontPixels = 8;    // f
  int bandHeight = 0;    // b: the text band at the bottom of the box
  int symbolHeight = 8;  // g: the symbol area above it
};

// `lineCount` lines of `textSize` points under a symbol in a box `boxHeight` pixels high. The
// band takes at most half the box; the font shrinks (not below 8 pixels) to keep it so.
OwnTextLayout ownTextLayout(double textSize, int lineCount, int boxHeight, double dpi);

}  // namespace kestrel::render
