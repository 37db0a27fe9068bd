// The print dialog's composed texts: printer entries and information lines, the media line,
// the summary and the resolution labels. Pure functions of their inputs and the language, so
// the wording is tested without a window.
#pragma once

#include "document/label_template.h"
#include "print/print_texts.h"
#include "print/printer_choice.h"
#include "print/printer_info.h"
#include "ui/text/messages.h"

namespace kestrel::ui::print_texts {

// The engine's name for the window's language, for texts the engine words itself.
print::TextLanguage engineLanguage(text::Language language);
// "打印机驱动", "ZPL 直发", "TSPL 直发".
QString modeName(const text::Messages& m, const QString& mode);
QString groupTitle(const text::Messages& m, print::PrinterGroup group);
// The name, then the system-default and offline marks.
QString printerEntry(const text::Messages& m, const print::PrinterInfo& printer);
// Driver, port, resolution and default paper joined by " · "; "—" when there is none.
QString printerSummary(const text::Messages& m, const print::PrinterInfo& printer);
// "设备 203 dpi · 单色 · 纸张 ≤ 104×3000 mm"; empty when the probe gave no resolution.
QString deviceLine(const text::Messages& m, const print::PrinterCapabilities& caps);
// "ZPL 机型" / "虚拟"; empty for other printers.
QString printerChip(const text::Messages& m, const print::PrinterInfo& printer);
// The advanced section's driver line; `caps` null while probing or after a failed probe.
QString capabilityLine(const text::Messages& m,
                       const std::optional<print::PrinterCapabilities>& caps, bool probing);
QString mediaLine(const text::Messages& m, const document::MediaSettings& media, double gapMm);
QString dpiChoice(const text::Messages& m, const print::DpiChoice& choice);
QString driverDpiFixed(const text::Messages& m, double dpi, bool mono);

struct SummaryInput {
  int labels = 0;
  bool sheet = false;
  int pages = 0;
  int perPage = 1;
  int startSlot = 1;
  bool hasData = false;
};
QString summary(const text::Messages& m, const SummaryInput& input);

}  // namespace kestrel::ui::print_texts
