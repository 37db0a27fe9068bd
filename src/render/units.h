// Millimetres to printer dots, the one rounding rule used at every output edge.
#pragma once

#include <cmath>

namespace kestrel::render {

// round(mm / 25.4 × dpi) with halves rounded up (towards positive infinity, negatives too).
inline int mmToDots(double mm, double dpi) {
  return static_cast<int>(std::floor(mm / 25.4 * dpi + 0.5));
}

}  // namespace kestrel::render
