// Linear codes on a printer's dot grid: the fit of a code's module, the snap that makes it a
// whole number of dots (keeping the left edge), and the checks that warn before and not after.
#include "print/dot_grid.h"
#include "print/preflight_checks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrel::print {
namespace {

using namespace Qt::StringLiterals;

// Builds a linear barcode element with the given kind, value and width (w is in mm, since it is
// compared with wholeWidthMm); x 7.5 and h 12 are the values the snap tests expect to survive
// unchanged.
document::LabelElement linear(const QString& kind, const QString& value, double w) {
  document::LabelElement e;
  e.name = u"条码"_s;
  e.x = 7.5;
  e.y = 3;
  e.w = w;
  e.h = 12;
  document::BarcodeProps props;
  props.kind = kind;
  props.value = value;
  e.props = props;
  return e;
}

// Returns the texts of the checks whose key matches, in the order preflightChecks produced them;
// an empty list means that check raised nothing.
QStringList keysOf(const QList<CheckItem>& checks, const QString& key) {
  QStringList texts;
  for (const CheckItem& c : checks)
    if (c.key == key) texts << c.text;
  return texts;
}

// At 203 dpi a 20 mm EAN-13 module is not a whole number of dots, so exactly one dot-grid warning
// appears, naming the whole-dot width to two decimals; once the element takes that width the
// warning is gone.
TEST(DotGridTest, Ean13TwentyMillimetresAt203WarnsUntilSnapped) {
  document::LabelTemplate tpl;
  tpl.elements = {linear(u"ean13"_s, u"6901234567892"_s, 20)};
  PrintSettings zpl;
  zpl.mode = u"zpl"_s;
  zpl.printerDpi = 203;
  PrinterInfo printer;
  printer.name = u"ZDesigner GK420t"_s;
  printer.dpiX = 203;

  // No printer capabilities are passed here; the 203 dpi reaches the check through the ZPL
  // settings and the printer info.
  const auto before = preflightChecks({tpl, zpl, printer, std::nullopt, 1});
  const QStringList warnings = keysOf(before, u"printCheckDotGrid"_s);
  ASSERT_EQ(warnings.size(), 1);
  const auto fit = dotGridFit(tpl, tpl.elements[0], 203);
  ASSERT_TRUE(fit);
  EXPECT_FALSE(fit->onGrid);
  EXPECT_TRUE(warnings[0].startsWith(u"条码「条码」在 203 dpi 下每个模块约 "_s))
      << warnings[0].toStdString();
  EXPECT_TRUE(warnings[0].contains(QString::number(fit->wholeWidthMm, 'f', 2) + u" mm"_s));

  // The snap changes only the width: the left edge x and the height h must stay as they were.
  const auto snapped = snapCodeToDotGrid(tpl, tpl.elements[0], 203);
  ASSERT_TRUE(snapped);
  EXPECT_EQ(snapped->x, 7.5);
  EXPECT_EQ(snapped->h, 12);
  EXPECT_EQ(snapped->w, fit->wholeWidthMm);
  tpl.elements = {*snapped};
  EXPECT_TRUE(keysOf(preflightChecks({tpl, zpl, printer, std::nullopt, 1}), u"printCheckDotGrid"_s)
                  .isEmpty());
  // Refitting the snapped element must land on the grid with the same dot count the first fit
  // proposed, so snapping twice changes nothing.
  const auto after = dotGridFit(tpl, tpl.elements[0], 203);
  ASSERT_TRUE(after);
  EXPECT_TRUE(after->onGrid);
  EXPECT_EQ(after->wholeDots, fit->wholeDots);
}

// Seven kinds × three resolutions × three widths give 63 cases; each snapped code must fit the
// grid and keep its x.
TEST(DotGridTest, SnapGivesWholeDotsForEveryLinearKindAndResolution) {
  const document::LabelTemplate tpl;
  struct Code {
    const char* kind;
    const char* value;
  };
  const Code codes[] = {{"ean13", "6901234567892"}, {"ean8", "9638507"},
                        {"upca", "03600029145"},    {"code128", "KESTREL-0042"},
                        {"itf14", "1540014128876"}, {"gs1-128", "(01)09501101530003"},
                        {"code39", "ABC-123"}};
  for (const Code& c : codes) {
    for (double dpi : {203.0, 300.0, 600.0}) {
      for (double width : {17.3, 31.0, 48.7}) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(dpi) + " " + std::to_string(width));
        const auto e = linear(QString::fromLatin1(c.kind), QString::fromLatin1(c.value), width);
        const auto snapped = snapCodeToDotGrid(tpl, e, dpi);
        ASSERT_TRUE(snapped);
        const auto fit = dotGridFit(tpl, *snapped, dpi);
        ASSERT_TRUE(fit);
        EXPECT_TRUE(fit->onGrid) << fit->dots;
        // A tolerance of 0.02 dot absorbs floating-point error from converting millimetres to
        // dots.
        EXPECT_NEAR(fit->dots, std::round(fit->dots), 0.02);
        EXPECT_EQ(snapped->x, e.x);
      }
    }
  }
}

// dotGridFit returns nothing for a 2D code, a value EAN-13 cannot encode, a zero width, an element
// with no barcode props, or a resolution of 0.
TEST(DotGridTest, NoFitForWhatHasNoLinearModule) {
  const document::LabelTemplate tpl;
  auto qr = linear(u"qrcode"_s, u"hello"_s, 20);
  auto rejected = linear(u"ean13"_s, u"12AB"_s, 20);
  auto zeroWidth = linear(u"code128"_s, u"ABC"_s, 0);
  document::LabelElement text;
  text.w = 20;
  for (const auto* e : {&qr, &rejected, &zeroWidth, &text}) EXPECT_FALSE(dotGridFit(tpl, *e, 203));
  EXPECT_FALSE(dotGridFit(tpl, linear(u"code128"_s, u"ABC"_s, 20), 0));
}

TEST(DotGridTest, Gs1XDimensionRanges) {
  struct Case {
    const char* kind;
    double xMm;  // module width wanted
    bool warns;
  };
  const Case cases[] = {
      {"ean13", 0.33, false},   {"ean13", 0.25, true},   {"ean13", 0.70, true},
      {"upca", 0.50, false},    {"ean8", 0.20, true},    {"itf14", 0.50, false},
      {"itf14", 0.40, true},    {"gs1-128", 1.10, true}, {"gs1-128", 0.60, false},
      {"code128", 0.10, false},
  };
  // The 600 dpi capability keeps the dot-grid check quiet, so only the X-dimension warning is
  // counted.
  PrintSettings settings;  // driver at 600 dpi: fine enough that the module check stays quiet
  PrinterCapabilities caps;
  caps.dpiX = 600;
  caps.customPaper = true;
  PrinterInfo printer;
  printer.name = u"Office"_s;
  const char* values[] = {"6901234567892",      "9638507", "03600029145", "1540014128876",
                          "(01)09501101530003", "ABC"};
  // Each GS1 kind gets a value it accepts; any other kind, here only code128, gets "ABC".
  auto valueFor = [&](const QString& kind) {
    if (kind == u"ean13") return values[0];
    if (kind == u"ean8") return values[1];
    if (kind == u"upca") return values[2];
    if (kind == u"itf14") return values[3];
    if (kind == u"gs1-128") return values[4];
    return values[5];
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.xMm));
    const QString kind = QString::fromLatin1(c.kind);
    document::LabelTemplate tpl;
    tpl.label.widthMm = 200;
    auto e = linear(kind, QString::fromLatin1(valueFor(kind)), 10);
    // The 10 mm width only serves to learn the module count; any width that yields a fit would do.
    const auto fit = dotGridFit(tpl, e, 600);
    ASSERT_TRUE(fit);
    // Setting w to xMm × modules makes each module exactly xMm wide; with 100 modules, 0.33 gives
    // a 33 mm code.
    e.w = c.xMm * fit->modules;
    tpl.elements = {e};
    const QStringList warnings =
        keysOf(preflightChecks({tpl, settings, printer, caps, 1, TextLanguage::En}),
               u"printCheckXDimension"_s);
    // code128 at 0.10 mm stays quiet, as do the GS1 widths inside their ranges.
    EXPECT_EQ(warnings.size(), c.warns ? 1 : 0);
    if (c.warns) {
      const auto range = gs1XDimensionRange(kind);
      ASSERT_TRUE(range);
      // The warning must quote the GS1 range for the kind as min–max with three decimals and an en
      // dash.
      EXPECT_TRUE(warnings[0].contains(QString::number(range->minMm, 'f', 3) + u"–"_s +
                                       QString::number(range->maxMm, 'f', 3) + u" mm"_s))
          << warnings[0].toStdString();
    }
  }
}

}  // namespace
}  // namespace kestrel::print
