// The settings a job takes from its printer's profile and the template's media, the same for
// the print dialog and `kestrel-cli print`: offsets, the ZPL/TSPL resolution, and gap, speed
// and darkness clamped to the ranges the dialog offers.
#include "print/printer_derived_settings.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kestrel;
using namespace kestrel::print;

namespace {

// Tests applyPrinterAndMedia, which sets a job's offsets, printer resolution, gap, speed and
// darkness from the printer profile, probed capabilities, listed printer and template media. Each
// case starts from the same remembered settings and checks all six results, so it shows which
// source wins and how out-of-range or non-finite media values are treated.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Copied into the template's media settings when a case has media.
struct Media {
  double gap, speed, darkness;
};

TEST(PrinterDerivedSettings, ProfileAndMediaFillTheJobSettings) {
  PrinterProfile shifted;
  shifted.offsetXMm = 1.5;
  shifted.offsetYMm = -0.5;
  PrinterProfile fixedDpi = shifted;
  fixedDpi.dpi = 600;
  PrinterInfo listed300;
  listed300.dpiX = listed300.dpiY = 299;  // snapped to 300
  PrinterCapabilities probed203;
  probed203.dpiX = probed203.dpiY = 203;

  struct Case {
    const char* what;
    std::optional<Media> media;  // nothing: the template has no media settings
    std::optional<PrinterProfile> profile;
    std::optional<PrinterCapabilities> caps;
    std::optional<PrinterInfo> printer;
    double offsetX, offsetY;
    int printerDpi;
    double gap;
    int speed, darkness;
  };
  // The settings start as the dialog remembered them: offsets 3/-2, 300 dpi, darkness 8.
  const Case cases[] = {
      {"nothing known", std::nullopt, std::nullopt, std::nullopt, std::nullopt, 3, -2, 300, 2, 0,
       8},
      {"media in range", Media{3.5, 4.4, 12.6}, std::nullopt, std::nullopt, std::nullopt, 3, -2,
       300, 3.5, 4, 13},
      {"media above the ranges", Media{25, 20, 30}, std::nullopt, std::nullopt, std::nullopt, 3, -2,
       300, 20, 14, 15},
      {"media below the ranges", Media{-1, -2, -1}, std::nullopt, std::nullopt, std::nullopt, 3, -2,
       300, 0, 0, 8},
      {"media not numbers", Media{kNaN, kNaN, kNaN}, std::nullopt, std::nullopt, std::nullopt, 3,
       -2, 300, 2, 0, 8},
      {"media infinite", Media{kInf, kInf, kInf}, std::nullopt, std::nullopt, std::nullopt, 3, -2,
       300, 2, 0, 8},
      {"profile offsets", std::nullopt, shifted, std::nullopt, std::nullopt, 1.5, -0.5, 300, 2, 0,
       8},
      {"listed resolution", std::nullopt, std::nullopt, std::nullopt, listed300, 3, -2, 300, 2, 0,
       8},
      {"probe before listing", std::nullopt, std::nullopt, probed203, listed300, 3, -2, 203, 2, 0,
       8},
      {"profile resolution first", Media{2, 6, 10}, fixedDpi, probed203, listed300, 1.5, -0.5, 600,
       2, 6, 10},
  };
  // Without media, gap and speed become 2 and 0 while darkness keeps 8. Media values are rounded
  // and clamped (gap 0–20, speed 0–14, darkness at most 15); a negative darkness or any NaN or
  // infinite value is ignored. Offsets come only from a profile; the resolution comes from the
  // profile, else the probe, else the snapped listing, else the remembered value.
  for (const Case& c : cases) {
    document::LabelTemplate tpl;
    if (c.media) {
      document::MediaSettings media;
      media.gapMm = c.media->gap;
      media.speed = c.media->speed;
      media.darkness = c.media->darkness;
      tpl.media = media;
    }
    PrintSettings s;
    s.offsetXMm = 3;
    s.offsetYMm = -2;
    s.printerDpi = 300;
    s.darkness = 8;
    // Neither 7 nor 9 is ever expected, so a result keeping them would fail.
    s.gapMm = 7;
    s.speed = 9;
    applyPrinterAndMedia(s, tpl, c.profile, c.caps, c.printer);
    EXPECT_DOUBLE_EQ(s.offsetXMm, c.offsetX) << c.what;
    EXPECT_DOUBLE_EQ(s.offsetYMm, c.offsetY) << c.what;
    EXPECT_EQ(s.printerDpi, c.printerDpi) << c.what;
    EXPECT_DOUBLE_EQ(s.gapMm, c.gap) << c.what;
    EXPECT_EQ(s.speed, c.speed) << c.what;
    EXPECT_EQ(s.darkness, c.darkness) << c.what;
  }
}

TEST(PrinterDerivedSettings, NoResolutionKnownFallsBackTo203) {
  PrintSettings s;
  s.printerDpi = 0;
  // With no source and no remembered resolution, 203 is used.
  applyPrinterAndMedia(s, document::LabelTemplate{}, std::nullopt, std::nullopt, std::nullopt);
  EXPECT_EQ(s.printerDpi, 203);
}

}  // namespace
