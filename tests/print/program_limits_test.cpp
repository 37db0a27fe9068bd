// Sizes and resolutions outside what a printer program can hold are refused with a message:
// they used to give ^PW-2147483648 (overflow from millimetres to dots) or a blank ^GFA,0,0,0,
// both reported as success.
#include "print/program_limits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kestrel::print {
namespace {

TEST(ProgramLimits, SizesAndResolutionsOutsideTheRangesAreRefused) {
  struct Case {
    double width, height, dpi;
    QString message;  // empty: accepted
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {60, 40, 203, {}},
      {5, 5, 100, {}},
      {1000, 1000, 203, {}},
      {0, 40, 203, QStringLiteral("标签尺寸 0 × 40 mm 超出范围（5–1000 mm）")},
      {-10, 40, 203, QStringLiteral("标签尺寸 -10 × 40 mm 超出范围（5–1000 mm）")},
      {1e308, 40, 203, QStringLiteral("标签尺寸 1e+308 × 40 mm 超出范围（5–1000 mm）")},
      {60, nan, 203, QStringLiteral("标签尺寸 60 × nan mm 超出范围（5–1000 mm）")},
      {60, 40, 50, QStringLiteral("分辨率 50 dpi 超出范围（100–1200 dpi）")},
      {60, 40, 2400, QStringLiteral("分辨率 2400 dpi 超出范围（100–1200 dpi）")},
      {1000, 1000, 1200,
       QStringLiteral("标签在 1200 dpi 下为 47244 × 47244 点，超出打印指令的上限（每边 32000 "
                      "点，共 256 百万点）；请降低分辨率或缩小标签")},
      {1000, 1000, 600,
       QStringLiteral("标签在 600 dpi 下为 23622 × 23622 点，超出打印指令的上限（每边 32000 "
                      "点，共 256 百万点）；请降低分辨率或缩小标签")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " @ " << c.dpi);
    const host::Result<void> checked = checkProgramLabel(c.width, c.height, c.dpi);
    EXPECT_EQ(checked.ok(), c.message.isEmpty());
    EXPECT_EQ(checked.error(), c.message);
  }
}

}  // namespace
}  // namespace kestrel::print
