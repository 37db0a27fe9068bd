// What a job needs to know about its printer: the host's printer record and probed
// capabilities as typed values, and the small rules that follow from them (the command
// language a printer speaks, whether it is a label printer, the recommended output mode, the
// resolutions, and the automatic black-and-white and Z64 switches).
#pragma once

#include "document/label_template.h"
#include "host/json.h"
#include "print/print_settings.h"

#include <QList>
#include <QString>

#include <optional>

namespace kestrel::print {

// One record of `list_printers` (the fields the print pipeline reads).
struct PrinterInfo {
  QString name;
  QString driver;
  QString port;
  bool isDefault = false;
  bool isVirtual = false;
  bool offline = false;
  QString statusText;
  int jobs = 0;
  int dpiX = 0;
  int dpiY = 0;
  bool color = false;
  double paperWMm = 0;
  double paperHMm = 0;
};

// The answer of `probe_printer` (the fields the print pipeline reads).
struct PrinterCapabilities {
  int dpiX = 0;
  int dpiY = 0;
  bool color = false;
  double minWMm = 0;
  double minHMm = 0;
  double maxWMm = 0;
  double maxHMm = 0;
  bool customPaper = false;
  QList<int> resolutions;  // horizontal dpi of each offered resolution, in the driver's order
  QString note;
};

// Lenient: missing or wrongly typed fields keep their defaults.
PrinterInfo printerInfoFromJson(const host::Json& json);
QList<PrinterInfo> printerListFromJson(const host::Json& json);  // non-arrays give none
PrinterCapabilities capabilitiesFromJson(const host::Json& json);

// "zpl", "tspl" or "driver", from the driver and printer names; virtual printers are "driver".
QString classifyPrinter(const PrinterInfo& printer);
bool isLabelPrinter(const PrinterInfo& printer);

// The output mode for a template on a printer: a locked profile mode first, then the
// template media's wish where the printer allows it, else the printer's classification.
QString recommendMode(const document::LabelTemplate& tpl, const std::optional<PrinterInfo>& printer,
                      const std::optional<PrinterProfile>& profile);

// A reported resolution within 4 dpi of 203, 300 or 600 becomes that value; any other is
// rounded to a whole number.
int snapDpi(double dpi);

// ZPL / TSPL resolution: the profile override, else the probed or the driver's resolution
// (snapped), else `fallback`.
int printerDpiFor(const std::optional<PrinterProfile>& profile,
                  const std::optional<PrinterCapabilities>& capabilities,
                  const std::optional<PrinterInfo>& printer, int fallback = 203);

// Driver render resolution: the probed, else the driver's resolution (not snapped), else
// `fallback`.
double driverDpiFor(const std::optional<PrinterCapabilities>& capabilities,
                    const std::optional<PrinterInfo>& printer, double fallback);

// Black-and-white driver output and Z64 graphics, from the profile's switch or automatically.
bool monoFor(const std::optional<PrinterProfile>& profile,
             const std::optional<PrinterCapabilities>& capabilities,
             const std::optional<PrinterInfo>& printer);
bool z64For(const std::optional<PrinterProfile>& profile,
            const std::optional<PrinterInfo>& printer);

}  // namespace kestrel::print
