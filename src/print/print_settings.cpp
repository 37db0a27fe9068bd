// Reading and writing the print dialog's settings and the printer profiles.
#include "print/print_settings.h"

#include <algorithm>
#include <cmath>

namespace kestrel::print {
namespace {

// Any value that is not a JSON string, such as a number stored under "printer", gives the fallback
// rather than a converted text.
QString readText(const host::Json& json, const char* key, const QString& fallback) {
  const auto it = json.find(key);
  if (it == json.end() || !it->is_string()) return fallback;
  return QString::fromStdString(it->get<std::string>());
}

// A missing or non-numeric value gives the fallback, and so does a NaN or infinity. Only a finite
// number is clamped, so 75 for an offset with range -50..50 reads as 50.
double readNumber(const host::Json& json, const char* key, double fallback, double lo, double hi) {
  const auto it = json.find(key);
  if (it == json.end() || !it->is_number()) return fallback;
  const double value = it->get<double>();
  if (!std::isfinite(value)) return fallback;
  return std::clamp(value, lo, hi);
}

int readInt(const host::Json& json, const char* key, int fallback, int lo, int hi) {
  // The clamp happens on the double before rounding, so 2.6 copies becomes 3 and 1500 becomes 999.
  return static_cast<int>(std::lround(readNumber(json, key, fallback, lo, hi)));
}

// The match is exact and case-sensitive: "ZPL" is not "zpl" and yields the fallback.
QString oneOf(const QString& value, std::initializer_list<const char16_t*> allowed,
              const QString& fallback) {
  for (const char16_t* a : allowed)
    if (value == QStringView(a)) return value;
  return fallback;
}

}  // namespace

// Writes every field under the same key that printSettingsFromJson reads, so a saved object reads
// back unchanged when its values are inside the reader's ranges.
host::Json toJson(const PrintSettings& s) {
  return host::Json{{"printer", s.printer.toStdString()},
                    {"mode", s.mode.toStdString()},
                    {"copies", s.copies},
                    {"dpi", s.dpi},
                    {"printerDpi", s.printerDpi},
                    {"offsetXMm", s.offsetXMm},
                    {"offsetYMm", s.offsetYMm},
                    {"rangeFrom", s.rangeFrom},
                    {"rangeTo", s.rangeTo},
                    {"gapMm", s.gapMm},
                    {"darkness", s.darkness},
                    {"speed", s.speed},
                    {"startSlot", s.startSlot}};
}

PrintSettings printSettingsFromJson(const host::Json& json) {
  PrintSettings s;
  // A non-object, including null, yields all defaults.
  if (!json.is_object()) return s;
  s.printer = readText(json, "printer", s.printer);
  s.mode = oneOf(readText(json, "mode", s.mode), {u"driver", u"zpl", u"tspl"}, s.mode);
  s.copies = readInt(json, "copies", s.copies, 1, 999);
  // Read through the wide 1..10000 range so any integer survives, then kept only when it is one of
  // the three supported values. So 250 falls back to the default 300, not to the nearest value.
  const int dpi = readInt(json, "dpi", s.dpi, 1, 10000);
  s.dpi = (dpi == 203 || dpi == 300 || dpi == 600) ? dpi : s.dpi;
  s.printerDpi = readInt(json, "printerDpi", s.printerDpi, 100, 1200);
  s.offsetXMm = readNumber(json, "offsetXMm", s.offsetXMm, -50, 50);
  s.offsetYMm = readNumber(json, "offsetYMm", s.offsetYMm, -50, 50);
  s.rangeFrom = readInt(json, "rangeFrom", s.rangeFrom, 1, 1000000);
  s.rangeTo = readInt(json, "rangeTo", s.rangeTo, 1, 1000000);
  s.gapMm = readNumber(json, "gapMm", s.gapMm, 0, 20);
  s.darkness = readInt(json, "darkness", s.darkness, 0, 15);
  s.speed = readInt(json, "speed", s.speed, 0, 14);
  s.startSlot = readInt(json, "startSlot", s.startSlot, 1, 1000000);
  return s;
}

host::Json toJson(const PrinterProfile& p) {
  return host::Json{{"name", p.name.toStdString()},
                    {"offsetXMm", p.offsetXMm},
                    {"offsetYMm", p.offsetYMm},
                    {"dpi", p.dpi},
                    {"mode", p.mode.toStdString()},
                    {"mono", p.mono.toStdString()},
                    {"zplCompress", p.zplCompress.toStdString()},
                    {"updatedAt", p.updatedAt.toStdString()}};
}

PrinterProfile printerProfileFromJson(const QString& name, const host::Json& json) {
  PrinterProfile p;
  // The name comes from the caller's key and is set before the object check, so even a non-object
  // entry gives a named profile with every field automatic.
  p.name = name;
  if (!json.is_object()) return p;
  p.offsetXMm = readNumber(json, "offsetXMm", 0, -50, 50);
  p.offsetYMm = readNumber(json, "offsetYMm", 0, -50, 50);
  // The range starts at 0 so the fallback 0, meaning no override, survives the clamp; a negative
  // value also becomes 0.
  p.dpi = readInt(json, "dpi", 0, 0, 1200);
  p.mode = oneOf(readText(json, "mode", {}), {u"driver", u"zpl", u"tspl"}, {});
  p.mono = oneOf(readText(json, "mono", {}), {u"on", u"off"}, {});
  p.zplCompress = oneOf(readText(json, "zplCompress", {}), {u"on", u"off"}, {});
  p.updatedAt = readText(json, "updatedAt", {});
  return p;
}

}  // namespace kestrel::print
