// The blocking checks: no printer, a virtual printer or a sheet layout in a direct mode.
#include "print/preflight_checks.h"

#include <gtest/gtest.h>

namespace kestrel::print {
namespace {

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
    const auto checks = preflightChecks({*c.tpl, settings, c.printer, std::nullopt, 1});
    QStringList keys;
    for (const CheckItem& item : checks) {
      keys << item.key;
      EXPECT_EQ(item.level, CheckLevel::Error);
    }
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(hasErrorCheck(checks), !c.keys.isEmpty());
  }
  PrintSettings zpl;
  zpl.mode = QStringLiteral("zpl");
  const auto virtualCheck = preflightChecks({single, zpl, pdf, std::nullopt, 1});
  ASSERT_EQ(virtualCheck.size(), 1);
  EXPECT_EQ(virtualCheck[0].values.value(QStringLiteral("mode")), QStringLiteral("ZPL"));
  EXPECT_EQ(virtualCheck[0].values.value(QStringLiteral("name")), QStringLiteral("PDF"));
}

}  // namespace
}  // namespace kestrel::print
