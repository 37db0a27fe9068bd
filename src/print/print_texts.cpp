// The print texts the engine words itself (preflight checks, output mode names), in Chinese
// and English. The window joins this table into its own, so the dialog and kestrel-cli show
// the same words from one place.
#include "print/print_texts.h"

namespace kestrel::print {
namespace {

constexpr document::MessageEntry kEntries[] = {
    // Output mode names.
    {u"printModeDriver", u"打印机驱动", u"printer driver"},
    {u"printModeZpl", u"ZPL 直发", u"ZPL direct"},
    {u"printModeTspl", u"TSPL 直发", u"TSPL direct"},
    // Checks.
    {u"printCheckNoPrinter", u"没有选择打印机", u"No printer selected"},
    {u"printCheckVirtualDirect",
     u"「{name}」是虚拟打印机，不能接收 {mode} 指令，请改用驱动模式或换一台标签机",
     u"“{name}” is a virtual printer and cannot take {mode}. Use the driver, or pick a label "
     u"printer."},
    {u"printCheckSheetDirect",
     u"ZPL/TSPL 直发只支持单张标签，请在「版式」里切换为单张，或改用驱动模式",
     u"ZPL/TSPL direct only supports a single label. Switch the layout to single, or use the "
     u"driver."},
};

}  // namespace

std::span<const document::MessageEntry> printTexts() {
  return kEntries;
}

QString printText(document::Language language, QStringView key, const document::Values& values) {
  static const document::MessageTable table(printTexts());
  return table.lookup(language, key, values);
}

QString modeDisplayName(document::Language language, const QString& mode) {
  if (mode == u"zpl") return printText(language, u"printModeZpl");
  if (mode == u"tspl") return printText(language, u"printModeTspl");
  return printText(language, u"printModeDriver");
}

}  // namespace kestrel::print
