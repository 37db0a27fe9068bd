// The print dialog's printer choices: the printer it opens with, the resolution choices and
// their marks, the drop-down groups and the language-neutral summary parts.
#include "print/printer_choice.h"
#include "print/printer_info.h"

#include <gtest/gtest.h>

namespace kestrel::print {
namespace {

// Tests how the print dialog picks and describes printers: the printer it opens with, which
// resolution choice is stored as an override, how choices are marked, the drop-down groups and the
// summary parts. The helper builds a printer record from a name, driver and virtual flag, leaving
// the rest at defaults.
PrinterInfo printer(const char* name, const char* driver = "", bool isVirtual = false) {
  PrinterInfo p;
  p.name = QString::fromUtf8(name);
  p.driver = QString::fromUtf8(driver);
  p.isVirtual = isVirtual;
  return p;
}

TEST(PrinterChoiceTest, ChoosesTheDefaultPrinter) {
  auto offline = [](PrinterInfo p) {
    p.offline = true;
    return p;
  };
  auto systemDefault = [](PrinterInfo p) {
    p.isDefault = true;
    return p;
  };
  auto a4 = [](PrinterInfo p) {
    p.paperWMm = 210;
    p.paperHMm = 297;
    return p;
  };
  const PrinterInfo pdf = printer("PDF", "pdf", true);
  const PrinterInfo office = a4(printer("Office", "Generic"));
  const PrinterInfo zebra = printer("Zebra", "ZDesigner");
  struct Case {
    const char* name;
    QList<PrinterInfo> list;
    const char* preferred;
    const char* chosen;
  };
  // The cases show the order: the remembered name if listed, else online printers unless none are
  // online, label printers before others, real before virtual, then the system default among
  // virtual ones, else the first listed. An empty list gives an empty name.
  const Case cases[] = {
      {"preferred and listed", {office, zebra}, "Office", "Office"},
      {"preferred but gone: the label printer", {office, zebra}, "Gone", "Zebra"},
      {"offline label printer passed over", {office, offline(zebra)}, "", "Office"},
      {"all offline: all are candidates", {offline(office), offline(zebra)}, "", "Zebra"},
      {"a real printer before a virtual one", {pdf, office}, "", "Office"},
      {"only virtual: the system default",
       {pdf, systemDefault(printer("XPS", "xps", true))},
       "",
       "XPS"},
      {"only virtual, no default: the first", {pdf}, "", "PDF"},
      {"no printers", {}, "Office", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(choosePrinter(c.list, QString::fromUtf8(c.preferred)), QString::fromUtf8(c.chosen));
  }
  EXPECT_TRUE(findPrinter({office, zebra}, QStringLiteral("Zebra")).has_value());
  // Names are compared exactly, so case matters.
  EXPECT_FALSE(findPrinter({office, zebra}, QStringLiteral("zebra")).has_value());
}

TEST(PrinterChoiceTest, TheDetectedResolutionStoresNoOverride) {
  PrinterCapabilities probed;
  probed.dpiX = 304;
  PrinterInfo listed = printer("Zebra");
  listed.dpiX = 599;
  EXPECT_EQ(detectedPrinterDpi(probed, listed), 300);  // the probe first, snapped
  // Without a probe the listed 599 snaps to 600; with neither source the result is 0.
  EXPECT_EQ(detectedPrinterDpi(std::nullopt, listed), 600);
  EXPECT_EQ(detectedPrinterDpi(std::nullopt, std::nullopt), 0);

  struct Case {
    int choice;
    int stored;
  };
  // Choosing the detected 300 stores 0 rather than a fixed value; any other choice is stored as it
  // is.
  for (const Case& c : {Case{300, 0}, Case{600, 600}, Case{203, 203}})
    EXPECT_EQ(printerDpiOverride(c.choice, probed, listed), c.stored) << c.choice;
  EXPECT_EQ(printerDpiOverride(203, std::nullopt, std::nullopt), 203);  // nothing detected
}

TEST(PrinterChoiceTest, ResolutionChoicesAreMarked) {
  PrinterCapabilities probed;
  probed.dpiX = 304;
  PrinterInfo listed = printer("Zebra");
  listed.dpiX = 203;
  using M = DpiMark;
  // The probed 304 snaps to 300 and is marked detected, the listed 203 is the driver default, and
  // the current 250, not a standard value, is added unmarked in sorted order.
  EXPECT_EQ(printerDpiChoices(250, probed, listed),
            (QList<DpiChoice>{
                {203, M::DriverDefault}, {250, M::None}, {300, M::Detected}, {600, M::None}}));
  EXPECT_EQ(printerDpiChoices(300, std::nullopt, std::nullopt),
            (QList<DpiChoice>{{203, M::None}, {300, M::None}, {600, M::None}}));
  listed.dpiX = 300;  // probed and listed agree: the probe's mark wins
  EXPECT_EQ(printerDpiChoices(203, probed, listed)[1], (DpiChoice{300, M::Detected}));
}

TEST(PrinterInfoTest, GroupsAndSummaries) {
  PrinterInfo office = printer("Office", "Generic");
  office.paperWMm = 210;
  office.paperHMm = 297;
  const QList<PrinterInfo> list{printer("PDF", "pdf", true), office, printer("Zebra", "ZDesigner"),
                                printer("TSC")};
  // Label printers come first, the second one by name alone since it has no driver; then the A4
  // office printer; then virtual ones.
  const auto groups = groupPrinters(list);
  ASSERT_EQ(groups.size(), 3);
  EXPECT_EQ(groups[0].group, PrinterGroup::Label);
  EXPECT_EQ(groups[0].indices, (QList<int>{2, 3}));
  EXPECT_EQ(groups[1].group, PrinterGroup::Other);
  EXPECT_EQ(groups[1].indices, (QList<int>{1}));
  EXPECT_EQ(groups[2].group, PrinterGroup::Virtual);
  // Groups without members are left out.
  EXPECT_EQ(groupPrinters({printer("Zebra"), printer("TSC")}).size(), 1);
  EXPECT_TRUE(groupPrinters({}).isEmpty());

  PrinterInfo p = printer("Zebra", "ZDesigner GK420d");
  p.port = QStringLiteral("USB001");
  p.dpiX = 203;
  p.dpiY = 406;
  p.paperWMm = 101.6;
  p.paperHMm = 152;
  const auto summary = printerSummaryParts(p);
  // X and Y resolutions differ here, so both appear.
  EXPECT_EQ(summary.parts, (QStringList{QStringLiteral("ZDesigner GK420d"),
                                        QStringLiteral("USB001"), QStringLiteral("203×406 dpi")}));
  EXPECT_TRUE(summary.paperKnown);
  EXPECT_EQ(summary.paperW, QStringLiteral("101.6"));
  EXPECT_EQ(summary.paperH, QStringLiteral("152"));
  p.dpiY = 203;
  EXPECT_EQ(printerSummaryParts(p).parts.last(), QStringLiteral("203 dpi"));
  // A driver equal to the name is dropped, and with no port, resolution or paper size nothing is
  // left.
  const auto bare = printerSummaryParts(printer("Same", "Same"));
  EXPECT_TRUE(bare.parts.isEmpty());
  EXPECT_FALSE(bare.paperKnown);

  struct Size {
    double mm;
    const char* text;
  };
  // formatMm rounds to one decimal, drops a trailing zero, and gives 0 rather than -0 for a tiny
  // negative value.
  for (const Size& s : {Size{60, "60"}, Size{62.5, "62.5"}, Size{99.96, "100"}, Size{0.04, "0"},
                        Size{215.9, "215.9"}, Size{-0.04, "0"}})
    EXPECT_EQ(formatMm(s.mm), QString::fromLatin1(s.text)) << s.mm;
}

}  // namespace
}  // namespace kestrel::print
