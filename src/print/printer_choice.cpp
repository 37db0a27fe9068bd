// The default printer and the printer resolution choices.
#include "print/printer_choice.h"

#include <algorithm>
#include <cmath>

namespace kestrel::print {

std::optional<PrinterInfo> findPrinter(const QList<PrinterInfo>& printers, const QString& name) {
  for (const PrinterInfo& p : printers)
    if (p.name == name) return p;
  return std::nullopt;
}

QString choosePrinter(const QList<PrinterInfo>& printers, const QString& preferred) {
  // A preferred name wins whenever it is in the list, even if that printer is offline.
  if (!preferred.isEmpty() && findPrinter(printers, preferred)) return preferred;
  QList<const PrinterInfo*> candidates;
  for (const PrinterInfo& p : printers)
    if (!p.offline) candidates.append(&p);
  // When every printer is offline the search uses all of them, so an offline label printer is
  // still chosen.
  if (candidates.isEmpty())
    for (const PrinterInfo& p : printers) candidates.append(&p);
  for (const PrinterInfo* p : candidates)
    if (isLabelPrinter(*p)) return p->name;
  for (const PrinterInfo* p : candidates)
    if (!p->isVirtual) return p->name;
  // Reached only when all candidates are virtual; the system default is then searched in the whole
  // list.
  for (const PrinterInfo& p : printers)
    if (p.isDefault) return p.name;
  return printers.isEmpty() ? QString() : printers.front().name;
}

int detectedPrinterDpi(const std::optional<PrinterCapabilities>& caps,
                       const std::optional<PrinterInfo>& printer) {
  // Probed capabilities come before the listed printer info; 0 means the resolution is unknown.
  if (caps && caps->dpiX > 0) return snapDpi(caps->dpiX);
  if (printer && printer->dpiX > 0) return snapDpi(printer->dpiX);
  return 0;
}

QList<DpiChoice> printerDpiChoices(int current, const std::optional<PrinterCapabilities>& caps,
                                   const std::optional<PrinterInfo>& printer) {
  QList<int> values{203, 300, 600};
  // A nonstandard current value stays selectable: current 400 gives 203, 300, 400, 600 after
  // sorting.
  if (current > 0 && !values.contains(current)) values.append(current);
  std::sort(values.begin(), values.end());
  const int probed = caps ? caps->dpiX : 0;
  const int listed = printer ? printer->dpiX : 0;
  QList<DpiChoice> choices;
  for (int dpi : values) {
    DpiMark mark = DpiMark::None;
    // A match within 4 dpi counts, so a probed 200 marks 203 as Detected; Detected is checked
    // first and wins when both apply.
    if (probed > 0 && std::abs(dpi - probed) <= 4) {
      mark = DpiMark::Detected;
    } else if (listed > 0 && std::abs(dpi - listed) <= 4) {
      mark = DpiMark::DriverDefault;
    }
    choices.append({dpi, mark});
  }
  return choices;
}

int printerDpiOverride(int choice, const std::optional<PrinterCapabilities>& caps,
                       const std::optional<PrinterInfo>& printer) {
  // Returns 0, meaning no override, when the choice equals the detected resolution; any other
  // choice is kept as it is.
  return choice == detectedPrinterDpi(caps, printer) ? 0 : choice;
}

}  // namespace kestrel::print
