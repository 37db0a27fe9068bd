// Printer rules a job depends on: the command language guessed from the names, label
// printers, the recommended mode, resolutions and the automatic black-and-white and Z64
// switches.
#include "print/printer_rules.h"

#include "document/element_factory.h"

#include <gtest/gtest.h>

using namespace kestrel;
using namespace kestrel::print;
using namespace Qt::StringLiterals;

namespace {

// Tests the printer rules a job depends on: the command language a printer is taken to speak,
// whether it is a label printer, the recommended mode, the job and driver resolutions, the
// black-and-white and Z64 switches, and lenient reading of printer records from JSON. The helpers
// build a printer and a profile with the rest at defaults.
PrinterInfo printer(const QString& name, const QString& driver = {}, bool isVirtual = false) {
  PrinterInfo p;
  p.name = name;
  p.driver = driver;
  p.isVirtual = isVirtual;
  return p;
}

PrinterProfile profile(const QString& mode = {}, int dpi = 0) {
  PrinterProfile p;
  p.mode = mode;
  p.dpi = dpi;
  return p;
}

}  // namespace

TEST(PrinterRules, ClassificationAndLabelPrinters) {
  struct Case {
    PrinterInfo printer;
    const char16_t* kind;
    bool label;
  };
  PrinterInfo roll = printer(u"Office"_s, u"Generic"_s);
  roll.paperWMm = 100;
  roll.paperHMm = 150;
  PrinterInfo a4 = printer(u"Office"_s, u"Generic"_s);
  a4.paperWMm = 210;
  a4.paperHMm = 297;
  // A virtual printer is driver and not a label printer even with a label driver. Without a known
  // language a printer can still be a label printer, by name or by label-sized paper: 100 × 150
  // counts, A4 does not.
  const Case cases[] = {
      {printer(u"Shipping"_s, u"ZDesigner GK420d"_s), u"zpl", true},
      {printer(u"TSC TTP-244 Pro"_s), u"tspl", true},
      {printer(u"仓库 ZP450"_s), u"zpl", true},  // the ZPL list wins over "zp-"
      {printer(u"Microsoft Print to PDF"_s, u"Microsoft Print To PDF"_s, true), u"driver", false},
      {printer(u"Zebra on file"_s, u"ZDesigner"_s, true), u"driver", false},
      {printer(u"Brother QL-800"_s), u"driver", true},
      {roll, u"driver", true},
      {a4, u"driver", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(classifyPrinter(c.printer), QString::fromUtf16(c.kind))
        << c.printer.name.toStdString();
    EXPECT_EQ(isLabelPrinter(c.printer), c.label) << c.printer.name.toStdString();
  }
}

TEST(PrinterRules, RecommendedMode) {
  document::LabelTemplate tspl = document::newTemplate();
  tspl.media = document::completeMedia(tspl);
  tspl.media->mode = u"tspl"_s;
  const document::LabelTemplate plain = document::newTemplate();
  const PrinterInfo office = printer(u"Office"_s, u"Generic"_s);
  const PrinterInfo pdf = printer(u"PDF"_s, u"PDF"_s, true);
  const PrinterInfo zebra = printer(u"Zebra ZT410"_s);
  // A template's mode is kept unless the printer is virtual or recognised as speaking another
  // language.
  EXPECT_EQ(recommendMode(tspl, office, std::nullopt), u"tspl"_s);
  EXPECT_EQ(recommendMode(tspl, pdf, std::nullopt), u"driver"_s);
  EXPECT_EQ(recommendMode(tspl, zebra, std::nullopt), u"zpl"_s);  // the printer cannot do TSPL
  // A profile's mode wins over a template without one; an empty profile mode falls back to the
  // printer's language, and with neither the result is driver.
  EXPECT_EQ(recommendMode(plain, office, profile(u"zpl"_s)), u"zpl"_s);
  EXPECT_EQ(recommendMode(tspl, std::nullopt, std::nullopt), u"tspl"_s);
  EXPECT_EQ(recommendMode(plain, std::nullopt, std::nullopt), u"driver"_s);
  EXPECT_EQ(recommendMode(plain, zebra, profile()), u"zpl"_s);
}

TEST(PrinterRules, Resolutions) {
  PrinterCapabilities probed;
  probed.dpiX = 304;
  PrinterInfo record = printer(u"P"_s);
  record.dpiX = 199;
  // The job resolution takes the profile, then the probe, then the listing, snapped; the driver
  // resolution takes the probe or listing as reported. Both use the last argument when nothing is
  // known.
  EXPECT_EQ(printerDpiFor(std::nullopt, probed, record), 300);  // snapped
  EXPECT_EQ(driverDpiFor(probed, record, 300), 304.0);          // as reported
  EXPECT_EQ(printerDpiFor(profile({}, 600), probed, record), 600);
  EXPECT_EQ(printerDpiFor(std::nullopt, std::nullopt, record), 203);
  EXPECT_EQ(driverDpiFor(std::nullopt, record, 300), 199.0);
  EXPECT_EQ(printerDpiFor(std::nullopt, std::nullopt, std::nullopt, 300), 300);
  EXPECT_EQ(driverDpiFor(std::nullopt, std::nullopt, 600), 600.0);
  // Snapping moves 304 and 199 onto 300 and 203 but only rounds 250.4.
  EXPECT_EQ(snapDpi(250.4), 250);
}

TEST(PrinterRules, AutomaticSwitches) {
  PrinterInfo label = printer(u"Label"_s, u"ZDesigner ZD420"_s);
  PrinterInfo colourLaser = printer(u"Office"_s, u"Generic"_s);
  colourLaser.color = true;
  PrinterCapabilities mono;
  PrinterCapabilities colour;
  colour.color = true;
  PrinterProfile on, off;
  on.mono = on.zplCompress = u"on"_s;
  off.mono = off.zplCompress = u"off"_s;
  // A profile setting wins; else a probe decides, mono unless it reports colour; with neither,
  // only a label printer gets mono.
  EXPECT_TRUE(monoFor(std::nullopt, mono, colourLaser));
  EXPECT_FALSE(monoFor(std::nullopt, colour, label));
  EXPECT_TRUE(monoFor(std::nullopt, std::nullopt, label));
  EXPECT_FALSE(monoFor(std::nullopt, std::nullopt, printer(u"Office"_s, u"Generic"_s)));
  EXPECT_FALSE(monoFor(off, mono, label));
  EXPECT_TRUE(monoFor(on, colour, colourLaser));
  EXPECT_FALSE(monoFor(std::nullopt, std::nullopt, std::nullopt));

  // A profile setting wins; else the driver or the name decides, and the bare model number here is
  // not enough.
  EXPECT_TRUE(z64For(std::nullopt, label));
  EXPECT_TRUE(z64For(std::nullopt, printer(u"斑马打印机"_s)));
  EXPECT_FALSE(z64For(std::nullopt, printer(u"ZT410"_s)));
  EXPECT_FALSE(z64For(off, label));
  EXPECT_TRUE(z64For(on, std::nullopt));
}

TEST(PrinterRules, RecordsReadLeniently) {
  const host::Json list = host::Json::parse(
      R"([{"name":"A","driver":"ZDesigner","is_virtual":false,"dpi_x":203,"paper_w_mm":"x"},
          "junk", {"name":7}])");
  // A non-object entry still gives a default record, and a field of the wrong type stays at its
  // default.
  const QList<PrinterInfo> printers = printerListFromJson(list);
  ASSERT_EQ(printers.size(), 3);
  EXPECT_EQ(printers[0].name, u"A"_s);
  EXPECT_EQ(printers[0].dpiX, 203);
  EXPECT_EQ(printers[0].paperWMm, 0);
  EXPECT_EQ(printers[2].name, QString());
  const PrinterCapabilities caps = capabilitiesFromJson(host::Json::parse(
      R"({"dpi_x":600,"color":true,"resolutions":[[300,300],[600,600],"x"],"custom_paper":true})"));
  EXPECT_EQ(caps.dpiX, 600);
  EXPECT_TRUE(caps.color && caps.customPaper);
  // Each number pair gives one resolution and other entries are skipped; an object where a list is
  // expected gives no printers.
  EXPECT_EQ(caps.resolutions, (QList<int>{300, 600}));
  EXPECT_TRUE(printerListFromJson(host::Json::object()).isEmpty());
}
