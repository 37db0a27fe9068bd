/*
 * Checks a label's width, height and resolution against ProgramLimits before a printer program is
 * built. It returns an empty result when all pass. Otherwise it returns a failure whose Chinese
 * sentence names the value out of range, with numbers written to at most six significant digits.
 * The checks run in order: size first, then resolution, then the dot counts those imply, so later
 * checks only ever see finite, in-range inputs.
 */
#include "print/program_limits.h"

#include <QString>

#include <cmath>

namespace kestrel::print {
namespace {

QString number(double value) {
  return QString::number(value, 'g', 6);
}

}  // namespace

host::Result<void> checkProgramLabel(double widthMm, double heightMm, double dpi) {
  using L = ProgramLimits;
  const auto inRange = [](double v, double low, double high) {
    return std::isfinite(v) && v >= low && v <= high;
  };
  // A NaN or infinite value fails `inRange` because of the isfinite test.
  if (!inRange(widthMm, L::kMinLabelMm, L::kMaxLabelMm) ||
      !inRange(heightMm, L::kMinLabelMm, L::kMaxLabelMm))
    return host::fail(QStringLiteral("标签尺寸 %1 × %2 mm 超出范围（%3–%4 mm）")
                          .arg(number(widthMm), number(heightMm), number(L::kMinLabelMm),
                               number(L::kMaxLabelMm)));
  if (!inRange(dpi, L::kMinDpi, L::kMaxDpi))
    return host::fail(QStringLiteral("分辨率 %1 dpi 超出范围（%2–%3 dpi）")
                          .arg(number(dpi), number(L::kMinDpi), number(L::kMaxDpi)));
  // Millimetres to dots, rounding halves up. For example, 100 × 150 mm at 203 dpi gives 799 × 1199
  // dots, and 1000 mm at 1200 dpi gives 47244, which exceeds kMaxDots.
  const double width = std::floor(widthMm / 25.4 * dpi + 0.5);
  const double height = std::floor(heightMm / 25.4 * dpi + 0.5);
  // The area can fail with both sides in range. A 700 mm square at 600 dpi is 16535 dots a side,
  // and 16535² = 273,406,225 exceeds 268,435,456. The message reports the limit as 256 million
  // dots.
  if (width > L::kMaxDots || height > L::kMaxDots || width * height > double(L::kMaxPixels))
    return host::fail(
        QStringLiteral("标签在 %1 dpi 下为 %2 × %3 点，超出打印指令的上限（每边 %4 点，共 %5 "
                       "百万点）；请降低分辨率或缩小标签")
            .arg(number(dpi), number(width), number(height), QString::number(L::kMaxDots),
                 QString::number(L::kMaxPixels / (1024 * 1024))));
  return {};
}

}  // namespace kestrel::print
