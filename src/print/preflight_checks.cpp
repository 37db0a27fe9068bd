// The checks of a print job, in the order the dialog lists them.
#include "print/preflight_checks.h"

#include "document/sheet_layout.h"
#include "print/dot_grid.h"
#include "print/print_texts.h"
#include "print/printer_info.h"

#include <algorithm>
#include <cmath>

namespace kestrel::print {
namespace {

using Values = QHash<QString, QString>;

bool isDirectMode(const QString& mode) {
  return mode == u"zpl" || mode == u"tspl";
}

bool isKnownMode(const QString& mode) {
  return isDirectMode(mode) || mode == u"driver";
}

// Printing and busy printers are working, not in trouble.
bool isWorkingStatus(const QString& status) {
  return status == u"就绪" || status == u"打印中" || status == u"忙";
}

class CheckList {
 public:
  explicit CheckList(TextLanguage language) : language_(language) {}

  void add(CheckLevel level, const char16_t* key, Values values = {}) {
    CheckItem item{level, QString::fromUtf16(key), std::move(values), {}};
    item.text = printText(language_, item.key, item.values);
    items_.append(std::move(item));
  }
  QString modeName(const QString& mode) const { return modeDisplayName(language_, mode); }
  QList<CheckItem> take() { return std::move(items_); }

 private:
  TextLanguage language_;
  QList<CheckItem> items_;
};

// Direct-mode checks, run only when the settings' mode is zpl or tspl. The upper-cased mode is for
// display only. Every comparison below uses the raw in.settings.mode and the `kind` that
// classifyPrinter returned, and those comparisons are case-sensitive.
void directModeChecks(const PreflightInput& in, const QString& kind, bool sheet, CheckList& list) {
  const PrinterInfo& printer = *in.printer;
  const QString mode = in.settings.mode.toUpper();
  if (printer.isVirtual)
    list.add(CheckLevel::Error, u"printCheckVirtualDirect",
             {{QStringLiteral("name"), printer.name}, {QStringLiteral("mode"), mode}});
  if (sheet) list.add(CheckLevel::Error, u"printCheckSheetDirect");
  // Warns only when the printer is classified as the other direct language, e.g. kind "zpl" while
  // the settings say "tspl". A printer classified as "driver" gets the Info line below instead.
  if (isDirectMode(kind) && kind != in.settings.mode)
    list.add(CheckLevel::Warn, u"printCheckModeMismatch",
             {{QStringLiteral("rec"), kind.toUpper()}, {QStringLiteral("mode"), mode}});
  if (kind == u"driver" && !printer.isVirtual)
    list.add(CheckLevel::Info, u"printCheckDriverUnconfirmed",
             {{QStringLiteral("name"), printer.name}, {QStringLiteral("mode"), mode}});
  // The dpi counts as unknown only when neither the probed capabilities nor the printer info
  // report a positive dpiX. The message shows printerDpi, which jobDotDensity returns for direct
  // modes, so it is the density the code checks use.
  const bool probedDpi = in.caps && in.caps->dpiX > 0;
  if (!probedDpi && !(printer.dpiX > 0))
    list.add(CheckLevel::Warn, u"printCheckUnknownDpi",
             {{QStringLiteral("dpi"), QString::number(in.settings.printerDpi)}});
  if (in.settings.mode == u"tspl" && in.tpl.media && in.tpl.media->type == u"continuous")
    list.add(CheckLevel::Info, u"printCheckContinuousTspl");
}

// Driver-mode checks. The page compared with the driver's limits comes from jobPageSize: the whole
// sheet in sheet mode, otherwise one label.
void driverModeChecks(const PreflightInput& in, const QString& kind, bool sheet, CheckList& list) {
  const PrinterInfo& printer = *in.printer;
  if (in.caps) {
    const PrinterCapabilities& caps = *in.caps;
    // Each side has a 0.5 mm tolerance. Against a 100 mm maximum, a 100.4 mm page passes and a
    // 100.6 mm page warns; the minimums work the same way.
    const PageSizeMm page = jobPageSize(in.tpl);
    // A driver that reports no limit reports 0: that is no limit, not a 0 mm one.
    if (caps.maxWMm > 0 && page.w > caps.maxWMm + 0.5)
      list.add(CheckLevel::Warn, u"printCheckPageTooWide",
               {{QStringLiteral("w"), formatMm(page.w)},
                {QStringLiteral("max"), formatMm(caps.maxWMm)}});
    if (caps.maxHMm > 0 && page.h > caps.maxHMm + 0.5)
      list.add(CheckLevel::Warn, u"printCheckPageTooHigh",
               {{QStringLiteral("h"), formatMm(page.h)},
                {QStringLiteral("max"), formatMm(caps.maxHMm)}});
    if (caps.minWMm > 0 && page.w < caps.minWMm - 0.5)
      list.add(CheckLevel::Warn, u"printCheckPageTooNarrow",
               {{QStringLiteral("w"), formatMm(page.w)},
                {QStringLiteral("min"), formatMm(caps.minWMm)}});
    if (caps.minHMm > 0 && page.h < caps.minHMm - 0.5)
      list.add(CheckLevel::Warn, u"printCheckPageTooLow",
               {{QStringLiteral("h"), formatMm(page.h)},
                {QStringLiteral("min"), formatMm(caps.minHMm)}});
    // Skipped in sheet mode, so the note about custom paper appears only for label-sized pages.
    if (!caps.customPaper && !sheet) list.add(CheckLevel::Info, u"printCheckNoCustomPaper");
  }
  // Only for a virtual printer outside sheet mode with more than one label.
  if (printer.isVirtual && !sheet && in.labels > 1)
    list.add(CheckLevel::Info, u"printCheckVirtualPages");
  if (isDirectMode(kind))
    list.add(CheckLevel::Info, u"printCheckDirectAvailable",
             {{QStringLiteral("mode"), kind.toUpper()}});
}

// Pixels per module, roughly: a 2D code of about 33 modules across its shorter side, a linear
// code of about 70 across its width.
double modulePixels(const document::LabelElement& e, double dpi) {
  // Worked example: a 20 mm square 2D code at 300 dpi gives 20/25.4*300/33 ≈ 7.2 px. A 30 mm wide
  // linear code at 203 dpi gives 30/25.4*203/70 ≈ 3.4 px.
  if (document::isTwoDimensionalCode(e)) return std::min(e.w, e.h) / 25.4 * dpi / 33;
  return e.w / 25.4 * dpi / 70;
}

// Display names for the listed kinds; any other kind is shown as stored.
QString kindLabel(const QString& kind) {
  if (kind == u"ean13") return QStringLiteral("EAN-13");
  if (kind == u"ean8") return QStringLiteral("EAN-8");
  if (kind == u"upca") return QStringLiteral("UPC-A");
  if (kind == u"gs1-128") return QStringLiteral("GS1-128");
  if (kind == u"itf14") return QStringLiteral("ITF-14");
  return kind;
}

// Two passes over the visible codes. The first stops at the first code under 1.5 px per module.
// The second covers linear codes only and can warn for every element. Elements for which
// dotGridFit returns nothing get neither the grid check nor the X-dimension check.
void codeChecks(const PreflightInput& in, double dpi, CheckList& list) {
  // Rounded for the message only; the module maths uses the unrounded dpi.
  const QString dpiText = QString::number(std::lround(dpi));
  for (const document::LabelElement& e : in.tpl.elements) {
    if (!e.visible || !e.barcode()) continue;
    const double px = modulePixels(e, dpi);
    if (px < 1.5) {
      list.add(CheckLevel::Warn, u"printCheckModuleSize",
               {{QStringLiteral("name"), e.name},
                {QStringLiteral("dpi"), dpiText},
                {QStringLiteral("px"), QString::number(px, 'f', 1)}});
      break;  // one warning is enough to send the user to the codes
    }
  }
  for (const document::LabelElement& e : in.tpl.elements) {
    if (!e.visible || !e.barcode() || document::isTwoDimensionalCode(e)) continue;
    const std::optional<DotGridFit> fit = dotGridFit(in.tpl, e, dpi);
    if (!fit) continue;
    if (!fit->onGrid)
      list.add(CheckLevel::Warn, u"printCheckDotGrid",
               {{QStringLiteral("name"), e.name},
                {QStringLiteral("dots"), QString::number(fit->dots, 'f', 2)},
                {QStringLiteral("dpi"), dpiText},
                {QStringLiteral("width"), QString::number(fit->wholeWidthMm, 'f', 2)},
                {QStringLiteral("n"), QString::number(fit->wholeDots)}});
    // Only kinds with a known range are checked. A module exactly on a bound passes, because the
    // comparisons are strict.
    if (const auto range = gs1XDimensionRange(e.barcode()->kind);
        range && (fit->moduleMm < range->minMm || fit->moduleMm > range->maxMm))
      list.add(CheckLevel::Warn, u"printCheckXDimension",
               {{QStringLiteral("name"), e.name},
                {QStringLiteral("x"), QString::number(fit->moduleMm, 'f', 3)},
                {QStringLiteral("kind"), kindLabel(e.barcode()->kind)},
                {QStringLiteral("min"), QString::number(range->minMm, 'f', 3)},
                {QStringLiteral("max"), QString::number(range->maxMm, 'f', 3)}});
  }
}

}  // namespace

// Returns an empty string for a value outside the three enumerators.
QString checkLevelName(CheckLevel level) {
  switch (level) {
    case CheckLevel::Error:
      return QStringLiteral("error");
    case CheckLevel::Warn:
      return QStringLiteral("warn");
    case CheckLevel::Info:
      return QStringLiteral("info");
  }
  return {};
}

// Sheet mode is decided by normaliseSheet, the same test preflightChecks uses for its `sheet`
// flag.
PageSizeMm jobPageSize(const document::LabelTemplate& tpl) {
  if (document::normaliseSheet(tpl.sheet).mode == u"sheet") {
    const document::SheetGeometry g = document::computeLayout(tpl.label, tpl.sheet);
    return {g.sheet.sheetWidthMm, g.sheet.sheetHeightMm};
  }
  return {tpl.label.widthMm, tpl.label.heightMm};
}

// Direct modes use the printer dpi from the settings as it stands. Driver mode resolves the dpi
// through driverDpiFor from the capabilities, the printer and settings.dpi.
double jobDotDensity(const PrintSettings& settings, const std::optional<PrinterCapabilities>& caps,
                     const std::optional<PrinterInfo>& printer) {
  if (isDirectMode(settings.mode)) return settings.printerDpi;
  return driverDpiFor(caps, printer, settings.dpi);
}

// Without a printer, the single error is the whole result. Otherwise the items come in a fixed
// order: status, queue, mode-specific checks, template mode, codes, then job size.
QList<CheckItem> preflightChecks(const PreflightInput& in) {
  CheckList list(in.language);
  if (!in.printer) {
    list.add(CheckLevel::Error, u"printCheckNoPrinter");
    return list.take();
  }
  const PrinterInfo& printer = *in.printer;
  // Offline is an error and replaces the status warning. An empty statusText produces no status
  // item at all.
  if (printer.offline)
    list.add(
        CheckLevel::Error, u"printCheckOffline",
        {{QStringLiteral("name"), printer.name}, {QStringLiteral("status"), printer.statusText}});
  else if (!printer.statusText.isEmpty() && !isWorkingStatus(printer.statusText))
    list.add(CheckLevel::Warn, u"printCheckStatus",
             {{QStringLiteral("status"), printer.statusText}});
  if (printer.jobs > 0)
    list.add(CheckLevel::Info, u"printCheckQueued",
             {{QStringLiteral("n"), QString::number(printer.jobs)}});

  const QString kind = classifyPrinter(printer);
  const bool sheet = document::normaliseSheet(in.tpl.sheet).mode == u"sheet";
  const bool direct = isDirectMode(in.settings.mode);
  if (direct)
    directModeChecks(in, kind, sheet, list);
  else
    driverModeChecks(in, kind, sheet, list);

  // Suggests the template's mode only when it is zpl, tspl or driver and differs from the current
  // mode. Any other mode stored in the template is ignored.
  if (in.tpl.media && isKnownMode(in.tpl.media->mode) && in.tpl.media->mode != in.settings.mode)
    list.add(CheckLevel::Info, u"printCheckTemplateMode",
             {{QStringLiteral("suggest"), list.modeName(in.tpl.media->mode)},
              {QStringLiteral("current"), list.modeName(in.settings.mode)}});

  codeChecks(in, jobDotDensity(in.settings, in.caps, in.printer), list);

  // More than 500 labels is noted in driver mode only; a direct job never gets this item.
  if (in.labels > 500 && !direct)
    list.add(CheckLevel::Info, u"printCheckLargeJob",
             {{QStringLiteral("n"), QString::number(in.labels)}});
  return list.take();
}

// True as soon as one item is an Error; warnings and infos never block.
bool hasErrorCheck(const QList<CheckItem>& checks) {
  return std::any_of(checks.begin(), checks.end(),
                     [](const CheckItem& c) { return c.level == CheckLevel::Error; });
}

}  // namespace kestrel::print
