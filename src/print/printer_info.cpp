// Printer groups and summary parts for the print dialog.
#include "print/printer_info.h"

#include <cmath>

namespace kestrel::print {

PrinterGroup printerGroupOf(const PrinterInfo& printer) {
  // Checked first, so a virtual printer named like a label printer still goes to Virtual.
  if (printer.isVirtual) return PrinterGroup::Virtual;
  return isLabelPrinter(printer) ? PrinterGroup::Label : PrinterGroup::Other;
}

QList<PrinterGroupEntries> groupPrinters(const QList<PrinterInfo>& printers) {
  QList<PrinterGroupEntries> groups;
  // One pass per group over the whole list keeps list order within a group; each printer has one
  // group, so it is listed once.
  for (PrinterGroup group : {PrinterGroup::Label, PrinterGroup::Other, PrinterGroup::Virtual}) {
    PrinterGroupEntries entries{group, {}};
    for (int i = 0; i < printers.size(); ++i)
      if (printerGroupOf(printers[i]) == group) entries.indices.append(i);
    if (!entries.indices.isEmpty()) groups.append(entries);
  }
  return groups;
}

QString formatMm(double mm) {
  // Rounded to tenths before any test, with non-finite values as 0: 59.96 gives 600 tenths and
  // "60", 62.46 gives 625 and "62.5", and 0.04 gives "0".
  const double tenths = std::isfinite(mm) ? std::round(mm * 10) : 0;
  if (tenths == 0) return QStringLiteral("0");
  if (std::fmod(tenths, 10) == 0) return QString::number(tenths / 10, 'f', 0);
  return QString::number(tenths / 10, 'f', 1);
}

PrinterSummaryParts printerSummaryParts(const PrinterInfo& printer) {
  PrinterSummaryParts summary;
  // The driver is left out when it is empty or equal to the printer name.
  if (!printer.driver.isEmpty() && printer.driver != printer.name) summary.parts << printer.driver;
  if (!printer.port.isEmpty()) summary.parts << printer.port;
  if (printer.dpiX > 0) {
    QString dpi = QString::number(printer.dpiX);
    // The vertical resolution is added only when it is positive and differs from the horizontal
    // one.
    if (printer.dpiY > 0 && printer.dpiY != printer.dpiX)
      dpi += u'×' + QString::number(printer.dpiY);
    summary.parts << dpi + QStringLiteral(" dpi");
  }
  // Paper is reported only when both dimensions are positive.
  if (printer.paperWMm > 0 && printer.paperHMm > 0) {
    summary.paperKnown = true;
    summary.paperW = formatMm(printer.paperWMm);
    summary.paperH = formatMm(printer.paperHMm);
  }
  return summary;
}

}  // namespace kestrel::print
