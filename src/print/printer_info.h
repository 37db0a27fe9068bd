// What the print dialog shows about printers, apart from the words themselves: the groups of
// the printer drop-down, the language-neutral parts of a printer's summary, and sizes written
// the way people read them ("60", "62.5", never "60.0").
#pragma once

#include "print/printer_rules.h"

#include <QStringList>

namespace kestrel::print {

enum class PrinterGroup { Label, Other, Virtual };

PrinterGroup printerGroupOf(const PrinterInfo& printer);

struct PrinterGroupEntries {
  PrinterGroup group = PrinterGroup::Label;
  QList<int> indices;  // into the printer list, in list order
};
// Label printers, other printers, virtual printers; empty groups are left out.
QList<PrinterGroupEntries> groupPrinters(const QList<PrinterInfo>& printers);

// Whole millimetres without decimals, anything else with one decimal ("62.5", "0.3").
QString formatMm(double mm);

// The summary parts that need no translation: the driver when it differs from the name, the
// port, and the resolution ("203 dpi", "300×600 dpi"). The default paper size follows them in
// the dialog's own words when `paperKnown`.
struct PrinterSummaryParts {
  QStringList parts;
  bool paperKnown = false;
  QString paperW;
  QString paperH;
};
PrinterSummaryParts printerSummaryParts(const PrinterInfo& printer);

}  // namespace kestrel::print
