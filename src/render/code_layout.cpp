// Module scale fitting and the own-text band.
#include "render/code_layout.h"

#include <algorithm>
#include <cmath>

namespace kestrel::render {

// Example with target 300: natural 95 gives lround(3.16) = 3, and 285 ≥ 276 keeps 3. Natural 130
// gives 2, but 260 < 276, so the result is 3 (390 px, overshooting). Natural values below 1 count
// as 1.
int fitScale(int target, double natural) {
  const double modules = std::max(1.0, natural);
  int n = std::max(1, int(std::lround(target / modules)));
  if (n * modules < 0.92 * target) ++n;
  return std::clamp(n, 1, 32);
}

int boxPixels(double mm, double dpi, int minimum) {
  // Converts millimetres to inches, then to pixels.
  return std::max(minimum, int(std::lround(mm / 25.4 * dpi)));
}

OwnTextLayout ownTextLayout(double textSize, int lineCount, int boxHeight, double dpi) {
  const int n = std::max(1, lineCount);
  OwnTextLayout layout;
  layout.fontPixels = std::max(8, int(std::lround(textSize * dpi / 72)));
  auto bandFor = [n](int f) { return int(std::ceil(n * f * 1.35)) + 2; };
  layout.bandHeight = bandFor(layout.fontPixels);
  // Example: 8 pt at 300 dpi gives f = 33 and band 47. A box of 80 gives limit 40, so f shrinks to
  // 28 and the band to 40.
  const int limit = std::max(layout.fontPixels + 2, int(std::floor(boxHeight * 0.5)));
  if (layout.bandHeight > limit) {
    layout.fontPixels = std::max(8, int(std::floor((limit - 2) / (n * 1.35))));
    layout.bandHeight = bandFor(layout.fontPixels);
  }
  // The 8 px floor means symbol and band can exceed a very small box.
  layout.symbolHeight = std::max(8, boxHeight - layout.bandHeight);
  return layout;
}

}  // namespace kestrel::render
