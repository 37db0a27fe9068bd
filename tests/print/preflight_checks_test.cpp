// The preflight check list: the blocking checks, every advisory check in its order against
// printer records and capabilities, both languages, and code module sizes at the job's density.
#include "print/preflight_checks.h"

#include <gtest/gtest.h>

namespace kestrel::print {
namespace {

// Only Error-level keys are collected. A sheet layout or a virtual printer in a direct mode blocks
// the job; driver mode blocks neither.
TEST(PreflightChecksTest, BlockingChecks) {
  PrinterInfo label;
  label.name = QStringLiteral("TSC TTP-244");
  PrinterInfo pdf;
  pdf.name = QStringLiteral("PDF");
  pdf.isVirtual = true;
  document::LabelTemplate single;
  document::LabelTemplate sheet;
  sheet.sheet.mode = QStringLiteral("sheet");
  struct Case {
    const char* name;
    const document::LabelTemplate* tpl;
    const char* mode;
    std::optional<PrinterInfo> printer;
    QStringList keys;
  };
  // When both blocking checks apply, the virtual-printer check comes before the sheet check.
  const Case cases[] = {
      {"no printer", &single, "zpl", std::nullopt, {QStringLiteral("printCheckNoPrinter")}},
      {"driver on a label printer", &sheet, "driver", label, {}},
      {"zpl single", &single, "zpl", label, {}},
      {"tspl sheet", &sheet, "tspl", label, {QStringLiteral("printCheckSheetDirect")}},
      {"zpl virtual sheet",
       &sheet,
       "zpl",
       pdf,
       {QStringLiteral("printCheckVirtualDirect"), QStringLiteral("printCheckSheetDirect")}},
      {"driver virtual", &single, "driver", pdf, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrintSettings settings;
    settings.mode = QString::fromLatin1(c.mode);
    // The context gives the template, settings, printer, capabilities and label count.
    const auto checks = preflightChecks({*c.tpl, settings, c.printer, std::nullopt, 1});
    // The advisory checks around them are tested below.
    QStringList keys;
    for (const CheckItem& item : checks)
      if (item.level == CheckLevel::Error) keys << item.key;
    EXPECT_EQ(keys, c.keys);
    // hasErrorCheck must be true exactly when a case expects an error key.
    EXPECT_EQ(hasErrorCheck(checks), !c.keys.isEmpty());
  }
  PrintSettings zpl;
  zpl.mode = QStringLiteral("zpl");
  const auto virtualCheck = preflightChecks({single, zpl, pdf, std::nullopt, 1});
  ASSERT_GE(virtualCheck.size(), 1);
  // The virtual check's values carry the mode in upper case and the printer's name, for filling in
  // its text.
  EXPECT_EQ(virtualCheck[0].values.value(QStringLiteral("mode")), QStringLiteral("ZPL"));
  EXPECT_EQ(virtualCheck[0].values.value(QStringLiteral("name")), QStringLiteral("PDF"));
}

}  // namespace
}  // namespace kestrel::print

namespace kestrel::print {
namespace {

using namespace Qt::StringLiterals;

// A ready 203 dpi label printer with no paper size, which the cases treat as a label printer.
PrinterInfo zebra() {
  PrinterInfo p;
  p.name = u"ZDesigner GK420t"_s;
  p.driver = u"ZDesigner GK420t"_s;
  p.statusText = u"就绪"_s;
  p.dpiX = p.dpiY = 203;
  return p;
}

// A 600 dpi printer whose default paper is A4.
PrinterInfo office() {
  PrinterInfo p;
  p.name = u"Office Laser"_s;
  p.driver = u"Generic PCL Laser"_s;
  p.statusText = u"就绪"_s;
  p.dpiX = p.dpiY = 600;
  p.paperWMm = 210;
  p.paperHMm = 297;
  return p;
}

PrinterInfo virtualPdf() {
  PrinterInfo p;
  p.name = u"Microsoft Print to PDF"_s;
  p.isVirtual = true;
  return p;
}

// A limit of zero raises no size check, as the width-only case shows. customPaper is true, so the
// no-custom-paper note stays off unless a case clears it.
PrinterCapabilities labelCaps(double maxW, double maxH, double minW = 0, double minH = 0) {
  PrinterCapabilities c;
  c.dpiX = c.dpiY = 203;
  c.maxWMm = maxW;
  c.maxHMm = maxH;
  c.minWMm = minW;
  c.minHMm = minH;
  c.customPaper = true;
  return c;
}

// A QR code gets a URL as its value; any other kind gets a 13-digit number.
document::LabelElement code(const QString& name, const QString& kind, double w, double h,
                            bool visible = true) {
  document::LabelElement e;
  e.name = name;
  e.w = w;
  e.h = h;
  e.visible = visible;
  document::BarcodeProps props;
  props.kind = kind;
  props.value = kind == u"qrcode" ? u"https://example.com"_s : u"6901234567892"_s;
  e.props = props;
  return e;
}

struct Expected {
  CheckLevel level;
  const char* key;
};

// Keeps only level and key, so the order and severity of the list can be compared whole. The texts
// are checked in the next test.
QList<std::pair<CheckLevel, QString>> levelsAndKeys(const QList<CheckItem>& checks) {
  QList<std::pair<CheckLevel, QString>> out;
  for (const CheckItem& c : checks) out.append({c.level, c.key});
  return out;
}

TEST(PreflightChecksTest, EveryCheckInOrderAgainstPrinterRecords) {
  document::LabelTemplate plain;  // 60 × 40, single layout, no codes
  document::LabelTemplate sheet;
  sheet.sheet.mode = u"sheet"_s;
  sheet.sheet.cols = 2;
  sheet.sheet.gapXMm = 5;
  document::LabelTemplate continuousTspl;
  continuousTspl.media = document::MediaSettings{};
  continuousTspl.media->type = u"continuous"_s;
  continuousTspl.media->mode = u"tspl"_s;

  PrinterInfo offline = zebra();
  offline.offline = true;
  offline.statusText = u"脱机"_s;
  PrinterInfo paused = zebra();
  paused.statusText = u"已暂停"_s;
  paused.jobs = 3;
  PrinterInfo printing = zebra();
  printing.statusText = u"打印中"_s;
  PrinterInfo tsc;
  tsc.name = u"TSC TTP-244 Pro"_s;
  tsc.driver = u"TSC TTP-244 Pro"_s;
  PrinterInfo unknownLabel;
  unknownLabel.name = u"Shop label writer"_s;
  unknownLabel.driver = u"Generic Text"_s;
  unknownLabel.dpiX = 203;

  using enum CheckLevel;
  struct Case {
    const char* name;
    const document::LabelTemplate* tpl;
    const char* mode;
    std::optional<PrinterInfo> printer;
    std::optional<PrinterCapabilities> caps;
    int labels;
    QList<Expected> expected;
  };
  // Worked sizes: the sheet is 2 × 60 + 5 = 125 mm wide, over a 100 mm maximum, and 40 mm high,
  // over 30 mm. The 60 × 40 label sits within 0.4 mm of every limit in the half-millimetre case,
  // so nothing is raised. 900 labels with no printer still give only the one error.
  const Case cases[] = {
      {"no printer stops the list",
       &plain,
       "driver",
       std::nullopt,
       std::nullopt,
       900,
       {{Error, "printCheckNoPrinter"}}},
      {"ready zebra in zpl", &plain, "zpl", zebra(), labelCaps(104, 3000), 1, {}},
      {"printing is no trouble", &plain, "zpl", printing, labelCaps(104, 3000), 1, {}},
      {"offline", &plain, "zpl", offline, labelCaps(104, 3000), 1, {{Error, "printCheckOffline"}}},
      {"paused with queued jobs",
       &plain,
       "zpl",
       paused,
       labelCaps(104, 3000),
       1,
       {{Warn, "printCheckStatus"}, {Info, "printCheckQueued"}}},
      {"virtual in a direct mode, sheet layout",
       &sheet,
       "tspl",
       virtualPdf(),
       std::nullopt,
       1,
       {{Error, "printCheckVirtualDirect"},
        {Error, "printCheckSheetDirect"},
        {Warn, "printCheckUnknownDpi"}}},
      {"zebra driven as tspl",
       &plain,
       "tspl",
       zebra(),
       labelCaps(104, 3000),
       1,
       {{Warn, "printCheckModeMismatch"}}},
      {"unknown driver in zpl, resolution from the record only",
       &plain,
       "zpl",
       unknownLabel,
       std::nullopt,
       1,
       {{Info, "printCheckDriverUnconfirmed"}}},
      {"tsc without any resolution",
       &plain,
       "tspl",
       tsc,
       std::nullopt,
       1,
       {{Warn, "printCheckUnknownDpi"}}},
      {"continuous media in tspl",
       &continuousTspl,
       "tspl",
       tsc,
       labelCaps(104, 3000),
       1,
       {{Info, "printCheckContinuousTspl"}}},
      {"continuous media suggested but driver chosen",
       &continuousTspl,
       "driver",
       office(),
       labelCaps(0, 0),
       1,
       {{Info, "printCheckTemplateMode"}}},
      {"page over the maximum width only",
       &plain,
       "driver",
       office(),
       labelCaps(50, 0),
       1,
       {{Warn, "printCheckPageTooWide"}}},
      {"sheet page over both maxima",
       &sheet,
       "driver",
       office(),
       labelCaps(100, 30),
       1,
       {{Warn, "printCheckPageTooWide"}, {Warn, "printCheckPageTooHigh"}}},
      {"under both minima",
       &plain,
       "driver",
       office(),
       labelCaps(0, 0, 70, 50),
       1,
       {{Warn, "printCheckPageTooNarrow"}, {Warn, "printCheckPageTooLow"}}},
      {"within half a millimetre",
       &plain,
       "driver",
       office(),
       labelCaps(59.6, 39.6, 60.4, 40.4),
       1,
       {}},
      {"no custom paper on a single label",
       &plain,
       "driver",
       office(),
       [] {
         // The only change from the default capabilities is turning custom paper off.
         PrinterCapabilities c = labelCaps(0, 0);
         c.customPaper = false;
         return c;
       }(),
       1,
       {{Info, "printCheckNoCustomPaper"}}},
      {"virtual printer, several labels",
       &plain,
       "driver",
       virtualPdf(),
       std::nullopt,
       2,
       {{Info, "printCheckVirtualPages"}}},
      {"virtual printer, sheet layout", &sheet, "driver", virtualPdf(), std::nullopt, 2, {}},
      {"zebra on the driver, large job",
       &plain,
       "driver",
       zebra(),
       labelCaps(104, 3000),
       501,
       {{Info, "printCheckDirectAvailable"}, {Info, "printCheckLargeJob"}}},
      {"large job in a direct mode is not noted",
       &plain,
       "zpl",
       zebra(),
       labelCaps(104, 3000),
       5000,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrintSettings settings;
    settings.mode = QString::fromLatin1(c.mode);
    const auto checks = preflightChecks({*c.tpl, settings, c.printer, c.caps, c.labels});
    QList<std::pair<CheckLevel, QString>> expected;
    for (const Expected& e : c.expected) expected.append({e.level, QString::fromLatin1(e.key)});
    EXPECT_EQ(levelsAndKeys(checks), expected);
    // Every text must have its placeholders filled, so no brace may be left.
    for (const CheckItem& item : checks)
      EXPECT_FALSE(item.text.contains(u'{')) << item.text.toStdString();
  }
}

TEST(PreflightChecksTest, TextsInBothLanguages) {
  document::LabelTemplate sheet;
  sheet.label.widthMm = 62.5;
  sheet.sheet.mode = u"sheet"_s;
  sheet.sheet.cols = 2;
  sheet.sheet.gapXMm = 5;
  // The template suggests ZPL direct while these settings use the driver, so that note follows the
  // width warning at index 1.
  sheet.media = document::MediaSettings{};
  sheet.media->mode = u"zpl"_s;
  PrinterInfo paused = office();
  paused.statusText = u"已暂停"_s;
  PrinterInfo offline = zebra();
  offline.offline = true;
  offline.statusText = u"脱机"_s;
  PrintSettings driver;
  PrintSettings zpl;
  zpl.mode = u"zpl"_s;

  struct Case {
    const document::LabelTemplate* tpl;
    const PrintSettings* settings;
    PrinterInfo printer;
    std::optional<PrinterCapabilities> caps;
    int index;
    QString zh;
    QString en;
  };
  const document::LabelTemplate plain;
  // The 100.25 mm maximum is shown rounded to one decimal, as 100.3.
  const Case cases[] = {
      {&plain, &zpl, offline, std::nullopt, 0,
       u"「ZDesigner GK420t」当前脱机（脱机），请检查电源 / 数据线 / 网络"_s,
       u"“ZDesigner GK420t” is offline (脱机). Check power, the cable, or the network."_s},
      {&plain, &driver, paused, std::nullopt, 0, u"打印机状态：已暂停"_s,
       u"Printer status: 已暂停"_s},
      // The sheet is 62.5 + 5 + 62.5 = 130 mm wide.
      {&sheet, &driver, office(), labelCaps(100.25, 0), 0,
       u"页面宽 130 mm 超过驱动允许的最大 100.3 mm，可能被裁切"_s,
       u"Page width 130 mm is over the driver’s maximum 100.3 mm and may be clipped."_s},
      {&sheet, &driver, office(), labelCaps(100.25, 0), 1,
       u"模板建议用「ZPL 直发」，当前是「打印机驱动」"_s,
       u"The template suggests “ZPL direct”. Current output is “printer driver”."_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zh.toStdString());
    const auto zh = preflightChecks({*c.tpl, *c.settings, c.printer, c.caps, 1});
    // The same context with TextLanguage::En as a sixth field gives the English texts.
    const auto en = preflightChecks({*c.tpl, *c.settings, c.printer, c.caps, 1, TextLanguage::En});
    ASSERT_GT(zh.size(), c.index);
    ASSERT_GT(en.size(), c.index);
    EXPECT_EQ(zh[c.index].text, c.zh);
    EXPECT_EQ(en[c.index].text, c.en);
  }
}

// The module estimate uses the density the job really prints at.
TEST(PreflightChecksTest, ModuleSizeAtTheJobsDensity) {
  // The 300 dpi setting loses in driver mode: the first case warns at the probed 150 dpi.
  PrintSettings driver;
  driver.dpi = 300;
  PrintSettings direct;
  direct.mode = u"zpl"_s;
  // In a direct mode the printer resolution of 150 dpi is used even when the probe reports 600.
  direct.printerDpi = 150;
  PrinterCapabilities caps150 = labelCaps(0, 0);
  caps150.dpiX = 150;
  PrinterCapabilities caps600 = labelCaps(0, 0);
  caps600.dpiX = 600;

  document::LabelTemplate small;
  // The first code is hidden and raises no warning. In each warning case only the 8 mm QR code is
  // named.
  small.elements = {code(u"隐藏码"_s, u"qrcode"_s, 5, 5, false),
                    code(u"条码"_s, u"code128"_s, 40, 10), code(u"二维码"_s, u"qrcode"_s, 8, 8),
                    code(u"小二维码"_s, u"qrcode"_s, 6, 6)};
  struct Case {
    const char* name;
    const PrintSettings* settings;
    std::optional<PrinterCapabilities> caps;
    QString text;  // empty: no module warning
  };
  const Case cases[] = {
      {"driver at the probed 150 dpi", &driver, caps150,
       u"条码「二维码」在 150 dpi 下每个模块只有约 1.4 点，扫描可能困难；加宽条码或减少内容"_s},
      {"driver at the probed 600 dpi", &driver, caps600, {}},
      {"zpl at the printer resolution, not the probe", &direct, caps600,
       u"条码「二维码」在 150 dpi 下每个模块只有约 1.4 点，扫描可能困难；加宽条码或减少内容"_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList modules;
    for (const CheckItem& item : preflightChecks({small, *c.settings, zebra(), c.caps, 1}))
      if (item.key == u"printCheckModuleSize") modules << item.text;
    EXPECT_EQ(modules, c.text.isEmpty() ? QStringList() : QStringList{c.text});
  }

  // The worked examples: 40 mm linear at 203 dpi ≈ 4.6, 10 mm QR ≈ 2.4 (no warning).
  document::LabelTemplate fine;
  fine.elements = {code(u"a"_s, u"code128"_s, 40, 10), code(u"b"_s, u"qrcode"_s, 10, 10)};
  // No capabilities and no printer dpi are set, so the resolution comes from the record's 203 dpi.
  PrintSettings at203;
  at203.mode = u"zpl"_s;
  for (const CheckItem& item : preflightChecks({fine, at203, zebra(), std::nullopt, 1}))
    EXPECT_NE(item.key, u"printCheckModuleSize"_s);
}

}  // namespace
}  // namespace kestrel::print
