// The label sizes and resolutions a printer program is made for. Outside them the millimetre to
// dot conversion overflows or the label bitmap cannot be allocated, and the program would come
// out blank or with nonsense sizes while the job still reported success.
#pragma once

#include "host/result.h"

namespace kestrel::print {

struct ProgramLimits {
  static constexpr double kMinLabelMm = 5;  // the editor's label size range
  static constexpr double kMaxLabelMm = 1000;
  static constexpr double kMinDpi = 100;  // the printer resolutions offered
  static constexpr double kMaxDpi = 1200;
  static constexpr int kMaxDots = 32000;                     // ^PW and ^LL accept no more
  static constexpr qint64 kMaxPixels = 256LL * 1024 * 1024;  // one label bitmap
};

// Fails with a sentence naming the value out of range.
host::Result<void> checkProgramLabel(double widthMm, double heightMm, double dpi);

}  // namespace kestrel::print
