// Printer records, capabilities and the rules derived from them.
#include "print/printer_rules.h"

#include "document/element_factory.h"

#include <cmath>
#include <initializer_list>

namespace kestrel::print {
namespace {

QString text(const host::Json& json, const char* key) {
  const auto it = json.find(key);
  // A missing key or a value that is not a string gives an empty string.
  return it != json.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                             : QString();
}

double number(const host::Json& json, const char* key) {
  const auto it = json.find(key);
  // A missing key, a value that is not a number, or a non-finite value gives 0.
  if (it == json.end() || !it->is_number()) return 0;
  const double value = it->get<double>();
  return std::isfinite(value) ? value : 0;
}

int whole(const host::Json& json, const char* key) {
  // Clamped before rounding so the result fits an int: 3e12 gives 1e9.
  return static_cast<int>(std::lround(std::clamp(number(json, key), -1e9, 1e9)));
}

bool flag(const host::Json& json, const char* key) {
  const auto it = json.find(key);
  // Only a JSON boolean true counts; the string "true" gives false.
  return it != json.end() && it->is_boolean() && it->get<bool>();
}

// Driver name, a space and printer name, lower-cased: what the keyword lists are matched in.
QString searchText(const PrinterInfo& printer) {
  return (printer.driver + u' ' + printer.name).toLower();
}

// A plain, case-sensitive substring test; callers pass lower-cased text and lowercase needles.
bool containsAny(const QString& haystack, std::initializer_list<const char16_t*> needles) {
  for (const char16_t* needle : needles)
    if (haystack.contains(QStringView(needle))) return true;
  return false;
}

bool containsZplKeyword(const QString& names) {
  return containsAny(
      names, {u"zdesigner", u"zebra", u"斑马", u"zpl", u"zt2", u"zt4", u"zd4", u"zd6", u"gk420",
              u"gx420", u"gx430", u"zp450", u"zp505", u"lp2844", u"tlp2844"});
}

bool containsTsplKeyword(const QString& names) {
  return containsAny(
      names,
      {u"tsc",   u"tspl",    u"gprinter", u"佳博",       u"jiabo",  u"hprt",  u"汉印",  u"xprinter",
       u"芯烨",  u"deli",    u"得力",     u"idprt",      u"beeprt", u"ttp-",  u"gp-",   u"dl-",
       u"ht300", u"n41",     u"n31",      u"ht100",      u"ht130",  u"ht330", u"ht500", u"hd100",
       u"xp-",   u"dp-",     u"zp-",      u"postek",     u"博思得", u"argox", u"立象",  u"godex",
       u"科诚",  u"citizen", u"sato",     u"printronix", u"poscom"});
}

bool containsOtherLabelKeyword(const QString& names) {
  return containsAny(
      names, {u"label", u"标签", u"brother ql", u"dymo", u"datamax", u"honeywell pc", u"intermec",
              u"bixolon", u"epson tm-c", u"epson cw", u"colorworks", u"ql-", u"pt-", u"条码"});
}

}  // namespace

PrinterInfo printerInfoFromJson(const host::Json& json) {
  PrinterInfo p;
  // A non-object gives all defaults; negative job counts and resolutions are raised to 0.
  if (!json.is_object()) return p;
  p.name = text(json, "name");
  p.driver = text(json, "driver");
  p.port = text(json, "port");
  p.isDefault = flag(json, "is_default");
  p.isVirtual = flag(json, "is_virtual");
  p.offline = flag(json, "offline");
  p.statusText = text(json, "status_text");
  p.jobs = std::max(0, whole(json, "jobs"));
  p.dpiX = std::max(0, whole(json, "dpi_x"));
  p.dpiY = std::max(0, whole(json, "dpi_y"));
  p.color = flag(json, "color");
  p.paperWMm = number(json, "paper_w_mm");
  p.paperHMm = number(json, "paper_h_mm");
  return p;
}

QList<PrinterInfo> printerListFromJson(const host::Json& json) {
  QList<PrinterInfo> list;
  // A non-array gives an empty list; each element goes through printerInfoFromJson, so elements
  // that are not objects become default records.
  if (!json.is_array()) return list;
  for (const host::Json& record : json) list.append(printerInfoFromJson(record));
  return list;
}

PrinterCapabilities capabilitiesFromJson(const host::Json& json) {
  PrinterCapabilities c;
  if (!json.is_object()) return c;
  c.dpiX = std::max(0, whole(json, "dpi_x"));
  c.dpiY = std::max(0, whole(json, "dpi_y"));
  c.color = flag(json, "color");
  c.minWMm = number(json, "min_w_mm");
  c.minHMm = number(json, "min_h_mm");
  c.maxWMm = number(json, "max_w_mm");
  c.maxHMm = number(json, "max_h_mm");
  c.customPaper = flag(json, "custom_paper");
  c.note = text(json, "note");
  // Keeps only the rounded first number of each entry that is an array starting with a number. For
  // example, [[203,203],[300,300],"x"] gives 203 and 300.
  if (const auto it = json.find("resolutions"); it != json.end() && it->is_array()) {
    for (const host::Json& entry : *it) {
      if (entry.is_array() && !entry.empty() && entry.front().is_number())
        c.resolutions.append(static_cast<int>(std::lround(entry.front().get<double>())));
    }
  }
  return c;
}

QString classifyPrinter(const PrinterInfo& printer) {
  // Virtual printers are "driver" whatever their names say.
  if (printer.isVirtual) return QStringLiteral("driver");
  const QString names = searchText(printer);
  // ZPL first, so "zp450" wins over the TSPL entry "zp-".
  if (containsZplKeyword(names)) return QStringLiteral("zpl");
  if (containsTsplKeyword(names)) return QStringLiteral("tspl");
  return QStringLiteral("driver");
}

bool isLabelPrinter(const PrinterInfo& printer) {
  if (printer.isVirtual) return false;
  if (classifyPrinter(printer) != u"driver") return true;
  if (containsOtherLabelKeyword(searchText(printer))) return true;
  // The last test is the default paper size: at most 120 mm wide and 300 mm long. A 100 × 150 mm
  // default counts as a label printer; A4 (210 × 297 mm) does not, being too wide.
  return printer.paperWMm > 0 && printer.paperHMm > 0 && printer.paperWMm <= 120 &&
         printer.paperHMm <= 300;
}

QString recommendMode(const document::LabelTemplate& tpl, const std::optional<PrinterInfo>& printer,
                      const std::optional<PrinterProfile>& profile) {
  // A non-empty profile mode wins outright. Without a printer, the media's wish is used, or
  // "driver" when it is empty.
  if (profile && !profile->mode.isEmpty()) return profile->mode;
  const QString wish = document::completeMedia(tpl).mode;
  if (!printer) return wish.isEmpty() ? QStringLiteral("driver") : wish;
  const QString kind = classifyPrinter(*printer);
  // A ZPL or TSPL wish holds when the printer is classified the same way or as "driver", except on
  // virtual printers. For example, a wish of "tspl" on a printer classified "zpl" gives "zpl". A
  // wish of "zpl" on a non-virtual "driver" printer stays "zpl". Any other wish gives the
  // classification.
  if ((wish == u"zpl" || wish == u"tspl") && (kind == wish || kind == u"driver"))
    return printer->isVirtual ? QStringLiteral("driver") : wish;
  return kind;
}

int snapDpi(double dpi) {
  for (int standard : {203, 300, 600})
    if (std::fabs(dpi - standard) <= 4) return standard;
  return static_cast<int>(std::lround(dpi));
}

int printerDpiFor(const std::optional<PrinterProfile>& profile,
                  const std::optional<PrinterCapabilities>& capabilities,
                  const std::optional<PrinterInfo>& printer, int fallback) {
  // A positive profile resolution wins; the probe and then the driver record are snapped; both are
  // read from dpiX only.
  if (profile && profile->dpi > 0) return profile->dpi;
  if (capabilities && capabilities->dpiX > 0) return snapDpi(capabilities->dpiX);
  if (printer && printer->dpiX > 0) return snapDpi(printer->dpiX);
  return fallback;
}

double driverDpiFor(const std::optional<PrinterCapabilities>& capabilities,
                    const std::optional<PrinterInfo>& printer, double fallback) {
  // Not snapped: a probe reporting 299 stays 299.
  if (capabilities && capabilities->dpiX > 0) return capabilities->dpiX;
  if (printer && printer->dpiX > 0) return printer->dpiX;
  return fallback;
}

bool monoFor(const std::optional<PrinterProfile>& profile,
             const std::optional<PrinterCapabilities>& capabilities,
             const std::optional<PrinterInfo>& printer) {
  // Profile values other than "on" or "off" fall through to the automatic rule.
  if (profile && profile->mono == u"on") return true;
  if (profile && profile->mono == u"off") return false;
  // With a probe, its colour flag alone decides. Without one, only a non-colour label printer gets
  // black and white.
  if (capabilities) return !capabilities->color;
  if (printer) return !printer->color && isLabelPrinter(*printer);
  return false;
}

bool z64For(const std::optional<PrinterProfile>& profile,
            const std::optional<PrinterInfo>& printer) {
  if (profile && profile->zplCompress == u"on") return true;
  if (profile && profile->zplCompress == u"off") return false;
  // Automatically on only for Zebra driver or printer names; no printer gives false.
  return printer && containsAny(searchText(*printer), {u"zdesigner", u"zebra", u"斑马"});
}

}  // namespace kestrel::print
