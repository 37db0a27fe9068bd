// Calibration page and media sensing calls: the command, the page size and resolution, the
// black-and-white switch, and the bytes of the direct modes.
#include "print/one_shot_calls.h"

#include "host/base64.h"
#include "print/printer_commands.h"

#include <gtest/gtest.h>

#include <QImage>

namespace kestrel::print {
namespace {

// Decodes the base64 `dataBase64` argument of a raw call. A failed decode gives an empty array, so
// the byte checks fail instead of throwing.
QByteArray rawBytes(const OneShotCall& call) {
  return host::decodeBase64(call.args["dataBase64"].get<std::string>()).valueOr({});
}

// Decodes the first page of a bitmap job back into an image. The test checks its pixel width
// against the job's width and resolution.
QImage firstPage(const OneShotCall& call) {
  const auto png =
      host::decodeBase64(call.args["job"]["pages"][0]["png_base64"].get<std::string>());
  return QImage::fromData(png.valueOr({}), "PNG");
}

class OneShotCallsTest : public ::testing::Test {
 protected:
  // The offsets are nonzero and the label is 50 × 30 mm, so every call can be checked for carrying
  // them into its job or bytes.
  OneShotCallsTest() {
    printer.name = QStringLiteral("Label");
    settings.printer = printer.name;
    settings.offsetXMm = 1.5;
    settings.offsetYMm = -0.5;
    tpl.label.widthMm = 50;
    tpl.label.heightMm = 30;
  }
  // Built on each call from the fixture's current fields, so a test changes `printer`, `settings`
  // or `tpl` before asking for a call.
  OneShotContext context() const { return {tpl, settings, printer, {}, {}}; }

  document::LabelTemplate tpl;
  PrintSettings settings;
  PrinterInfo printer;
};

TEST_F(OneShotCallsTest, DriverCalibrationPageFollowsTheDriverResolutionAndColour) {
  struct Case {
    const char* name;
    double listedDpi;
    bool colour;
    bool sheet;
    int dpi;
    bool mono;
    double widthMm;
  };
  // In the first case no resolution is listed and the printer is monochrome, so the job runs at
  // 300 dpi and is sharp with a threshold. In the sheet case two 50 mm columns with a 4 mm gap
  // make 104 mm.
  const Case cases[] = {
      {"mono label printer, no resolution: the dialog's", 0, false, false, 300, true, 50},
      {"colour printer at its listed resolution", 600, true, false, 600, false, 50},
      {"sheet layout prints the sheet", 203, true, true, 203, false, 2 * 50 + 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    printer.dpiX = c.listedDpi;
    printer.color = c.colour;
    printer.paperWMm = 60;  // a small default paper makes it a label printer
    printer.paperHMm = 40;
    tpl.sheet.mode = c.sheet ? QStringLiteral("sheet") : QStringLiteral("single");
    tpl.sheet.cols = 2;
    tpl.sheet.gapXMm = 4;
    const auto call = calibrationPageCall(context());
    ASSERT_TRUE(call.ok()) << call.error().toStdString();
    EXPECT_EQ(call.value().command, "print_bitmaps");
    const host::Json& job = call.value().args["job"];
    EXPECT_EQ(job["kind"], "driver");
    EXPECT_EQ(job["job_name"], "校准页");
    EXPECT_EQ(job["copies"], 1);
    EXPECT_EQ(job["dpi"], c.dpi);
    EXPECT_DOUBLE_EQ(job["width_mm"].get<double>(), c.widthMm);
    EXPECT_DOUBLE_EQ(job["offset_x_mm"].get<double>(), 1.5);
    EXPECT_EQ(job["sharp"], c.mono);
    EXPECT_EQ(job.contains("threshold"), c.mono);
    if (c.mono) {
      EXPECT_EQ(job["threshold"], 160);
    }
    // For example, 104 mm at 203 dpi is 104 × 203 / 25.4 ≈ 831.2, which rounds to 831 pixels; 50
    // mm at 300 dpi rounds to 591.
    EXPECT_EQ(firstPage(call.value()).width(), std::lround(c.widthMm * c.dpi / 25.4));
  }
}

TEST_F(OneShotCallsTest, DirectCalibrationPageIsOneLabelOfCommands) {
  settings.printerDpi = 203;
  settings.darkness = 12;
  settings.gapMm = 3;
  settings.mode = QStringLiteral("zpl");
  auto zpl = calibrationPageCall(context());
  ASSERT_TRUE(zpl.ok());
  EXPECT_EQ(zpl.value().command, "print_raw");
  EXPECT_EQ(zpl.value().args["jobName"], "校准页");
  const QByteArray zplBytes = rawBytes(zpl.value());
  EXPECT_TRUE(zplBytes.startsWith("^XA"));
  EXPECT_TRUE(zplBytes.endsWith("^XZ\n"));
  EXPECT_TRUE(zplBytes.contains("^PW400"));  // 50 mm at 203 dpi
  EXPECT_TRUE(zplBytes.contains("^PQ1,"));
  // The darkness setting of 12 is expected as ~SD24 here but as DENSITY 12 in the TSPL bytes
  // below.
  EXPECT_TRUE(zplBytes.contains("~SD24"));

  settings.mode = QStringLiteral("tspl");
  auto tspl = calibrationPageCall(context());
  ASSERT_TRUE(tspl.ok());
  const QByteArray tsplBytes = rawBytes(tspl.value());
  // TSPL gives the size in millimetres straight from the template, with no conversion to dots.
  EXPECT_TRUE(tsplBytes.startsWith("SIZE 50 mm,30 mm"));
  EXPECT_TRUE(tsplBytes.contains("GAP 3 mm,0 mm"));
  EXPECT_TRUE(tsplBytes.contains("DENSITY 12"));
}

TEST_F(OneShotCallsTest, DirectCalibrationPagePrintsWithTheJobsCommandSettings) {
  // The page checks the job's darkness, speed and offsets, so it must carry exactly those.
  settings.printerDpi = 203;
  settings.darkness = 5;
  settings.speed = 3;
  settings.offsetXMm = 2;  // 16 dots at 203 dpi
  settings.offsetYMm = 1;  // 8 dots
  settings.gapMm = 2.5;
  settings.mode = QStringLiteral("zpl");
  auto zpl = calibrationPageCall(context());
  ASSERT_TRUE(zpl.ok());
  const QByteArray zplBytes = rawBytes(zpl.value());
  // Speed passes through unchanged, while darkness 5 again doubles to ~SD10.
  EXPECT_TRUE(zplBytes.contains("^PR3")) << zplBytes.left(200).toStdString();
  EXPECT_TRUE(zplBytes.contains("~SD10"));
  // The field origin carries the offsets in dots: 2 × 203 / 25.4 ≈ 15.98 gives 16, and 1 mm gives
  // 8.
  EXPECT_TRUE(zplBytes.contains("^FO16,8^GFA,"));

  settings.mode = QStringLiteral("tspl");
  auto tspl = calibrationPageCall(context());
  ASSERT_TRUE(tspl.ok());
  const QByteArray tsplBytes = rawBytes(tspl.value());
  EXPECT_TRUE(tsplBytes.contains("SPEED 3"));
  EXPECT_TRUE(tsplBytes.contains("DENSITY 5"));
  EXPECT_TRUE(tsplBytes.contains("GAP 2.5 mm,0 mm"));
  EXPECT_TRUE(tsplBytes.contains("BITMAP 16,8,")) << tsplBytes.left(200).toStdString();
}

TEST_F(OneShotCallsTest, MediaSensingAndMissingPrinter) {
  settings.mode = QStringLiteral("tspl");
  auto sense = mediaSenseCall(context());
  ASSERT_TRUE(sense.ok());
  EXPECT_EQ(sense.value().args["jobName"], "测纸");
  // The template has no media settings, so the sensing bytes must equal the command built from
  // default MediaSettings.
  EXPECT_EQ(rawBytes(sense.value()),
            mediaSenseCommand(QStringLiteral("tspl"), document::MediaSettings{}));

  settings.mode = QStringLiteral("driver");
  // Driver mode has no raw sensing command, so the call fails.
  EXPECT_FALSE(mediaSenseCall(context()).ok());

  // A default PrinterInfo stands for "no printer", and both calls return the same
  // please-select-a-printer error.
  const OneShotContext none{tpl, settings, {}, {}, {}};
  EXPECT_EQ(calibrationPageCall(none).error(), QStringLiteral("请选择打印机"));
  EXPECT_EQ(mediaSenseCall(none).error(), QStringLiteral("请选择打印机"));

  // The check reads a JSON string result; a null result is not a rejection.
  EXPECT_TRUE(driverRejectedPaper(host::Json("警告：驱动未接受纸张")));
  EXPECT_FALSE(driverRejectedPaper(host::Json("已打印")));
  EXPECT_FALSE(driverRejectedPaper(host::Json(nullptr)));
}

}  // namespace
}  // namespace kestrel::print
