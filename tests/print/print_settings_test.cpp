// Remembered print settings and printer profiles: defaults for missing or wrongly typed
// fields, clamping to the dialog's ranges, and a lossless round trip.
#include "print/print_settings.h"

#include <gtest/gtest.h>

namespace kestrel::print {
namespace {

// Checks that reading remembered print settings from JSON never fails: a field of the wrong type
// or with an unknown value keeps its default, numbers are clamped or rounded into the dialog's
// ranges, and settings and printer profiles survive a write and read unchanged.
TEST(PrintSettingsTest, MissingOrBadFieldsKeepDefaultsAndNumbersAreClamped) {
  const auto s = printSettingsFromJson(host::Json::parse(R"({
    "printer": 7, "mode": "pdf", "copies": 5000, "dpi": 250, "printerDpi": 300,
    "offsetXMm": -80, "offsetYMm": 12.5, "darkness": "dark", "speed": 3.6, "gapMm": 25
  })"));
  EXPECT_EQ(s.printer, QString());
  EXPECT_EQ(s.mode, QStringLiteral("driver"));
  EXPECT_EQ(s.copies, 999);
  // The result is the default, not the nearest offered value, since 203 is closer to 250 than 300
  // is.
  EXPECT_EQ(s.dpi, 300);  // only 203, 300 and 600 are offered
  EXPECT_EQ(s.printerDpi, 300);
  EXPECT_DOUBLE_EQ(s.offsetXMm, -50);
  EXPECT_DOUBLE_EQ(s.offsetYMm, 12.5);
  EXPECT_EQ(s.darkness, 8);
  EXPECT_EQ(s.speed, 4);
  EXPECT_DOUBLE_EQ(s.gapMm, 20);
  // A document that is not an object gives all defaults, one copy among them.
  EXPECT_EQ(printSettingsFromJson(host::Json("not an object")).copies, 1);
}

TEST(PrintSettingsTest, SettingsAndProfilesRoundTrip) {
  PrintSettings s;
  s.printer = QStringLiteral("标签机");
  s.mode = QStringLiteral("tspl");
  s.copies = 3;
  s.offsetXMm = 1.5;
  s.startSlot = 4;
  const auto back = printSettingsFromJson(toJson(s));
  EXPECT_EQ(toJson(back), toJson(s));

  PrinterProfile p{QStringLiteral("Zebra"),
                   0.3,
                   -0.2,
                   300,
                   QStringLiteral("zpl"),
                   QStringLiteral("on"),
                   QString(),
                   QStringLiteral("2026-12-13T10:00:00Z")};
  EXPECT_EQ(toJson(printerProfileFromJson(QStringLiteral("Zebra"), toJson(p))), toJson(p));
  // An empty document still yields a profile under the name passed in, with dpi 0 and no mode.
  const auto missing = printerProfileFromJson(QStringLiteral("新打印机"), host::Json());
  EXPECT_EQ(missing.name, QStringLiteral("新打印机"));
  EXPECT_EQ(missing.dpi, 0);
  EXPECT_TRUE(missing.mode.isEmpty());
}

}  // namespace
}  // namespace kestrel::print
