// The printer choices the print dialog offers beyond the job's own rules (printer_rules.h):
// which printer it opens with, and the printer resolutions it lists with their marks.
#pragma once

#include "print/print_settings.h"
#include "print/printer_rules.h"

#include <optional>

namespace kestrel::print {

// The record named `name`, if listed.
std::optional<PrinterInfo> findPrinter(const QList<PrinterInfo>& printers, const QString& name);

// The preferred printer when it is listed, else the first usable label printer, else a real
// printer, else the system default, else the first; "" for an empty list. Offline printers are
// passed over unless every printer is offline.
QString choosePrinter(const QList<PrinterInfo>& printers, const QString& preferred);

// The resolution the printer reports by itself (probed, else listed, snapped), 0 when neither
// says. Choosing it in the dialog clears the profile's override.
int detectedPrinterDpi(const std::optional<PrinterCapabilities>& caps,
                       const std::optional<PrinterInfo>& printer);

enum class DpiMark { None, Detected, DriverDefault };
struct DpiChoice {
  int dpi = 0;
  DpiMark mark = DpiMark::None;
  friend bool operator==(const DpiChoice&, const DpiChoice&) = default;
};
// 203, 300, 600 and `current`, ascending without duplicates; a choice within 4 dpi of the
// probed resolution is "detected", else within 4 dpi of the listed one "driver default".
QList<DpiChoice> printerDpiChoices(int current, const std::optional<PrinterCapabilities>& caps,
                                   const std::optional<PrinterInfo>& printer);
// The profile's `dpi` after choosing `choice`: 0 (no override) for the detected resolution.
int printerDpiOverride(int choice, const std::optional<PrinterCapabilities>& caps,
                       const std::optional<PrinterInfo>& printer);

}  // namespace kestrel::print
