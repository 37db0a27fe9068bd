// The print dialog's remembered settings (`printSettings` in settings.json) and the per-printer
// profile (`printerProfiles`). Shared by the dialog, the job pipeline and `kestrel-cli print`.
// Reading is forgiving: a missing or wrongly typed field keeps its default and numbers are
// clamped to their ranges, so an old or hand-edited settings file never breaks printing.
#pragma once

#include "host/json.h"

#include <QString>

namespace kestrel::print {

struct PrintSettings {
  QString printer;                          // "" = none chosen
  QString mode = QStringLiteral("driver");  // driver | zpl | tspl
  int copies = 1;                           // 1..999
  int dpi = 300;                            // 203 | 300 | 600: driver fallback and PDF export
  int printerDpi = 203;                     // ZPL / TSPL resolution
  double offsetXMm = 0;                     // -50..50, step 0.1; positive moves right
  double offsetYMm = 0;                     // -50..50, step 0.1; positive moves down
  int rangeFrom = 1;                        // 1-based, used when not printing all rows
  int rangeTo = 1;
  double gapMm = 2;   // 0..20, step 0.5
  int darkness = 8;   // 0..15
  int speed = 0;      // 0..14 ips, 0 = printer default
  int startSlot = 1;  // first cell on the first sheet
};

host::Json toJson(const PrintSettings& settings);
PrintSettings printSettingsFromJson(const host::Json& json);

struct PrinterProfile {
  QString name;
  double offsetXMm = 0;
  double offsetYMm = 0;
  int dpi = 0;          // resolution override for ZPL / TSPL; 0 = none
  QString mode;         // locked output mode; "" = automatic
  QString mono;         // "on" | "off" | "" (automatic)
  QString zplCompress;  // "on" | "off" | "" (automatic)
  QString updatedAt;    // ISO 8601
};

host::Json toJson(const PrinterProfile& profile);
// `name` is the key the profile is stored under.
PrinterProfile printerProfileFromJson(const QString& name, const host::Json& json);

}  // namespace kestrel::print
