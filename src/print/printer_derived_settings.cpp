// One rule for the dialog and the command line, so a job prints the same from both.
#include "print/printer_derived_settings.h"

#include "document/element_factory.h"

#include <algorithm>
#include <cmath>

namespace kestrel::print {

void applyPrinterAndMedia(PrintSettings& settings, const document::LabelTemplate& tpl,
                          const std::optional<PrinterProfile>& profile,
                          const std::optional<PrinterCapabilities>& capabilities,
                          const std::optional<PrinterInfo>& printer) {
  // Without a profile, the offsets already in `settings` are kept; with one, each is clamped to
  // ±50 mm.
  if (profile) {
    settings.offsetXMm = std::clamp(profile->offsetXMm, -50.0, 50.0);
    settings.offsetYMm = std::clamp(profile->offsetYMm, -50.0, 50.0);
  }
  // The current resolution is the fallback only when it is positive, else 203. For example, with
  // no profile override and no probe, a driver reporting 299 dpi gives 300.
  settings.printerDpi = printerDpiFor(profile, capabilities, printer,
                                      settings.printerDpi > 0 ? settings.printerDpi : 203);
  const document::MediaSettings media = document::completeMedia(tpl);
  // A non-numeric gap becomes 2 mm before clamping; 25 mm becomes 20.
  settings.gapMm = std::clamp(std::isfinite(media.gapMm) ? media.gapMm : 2.0, 0.0, 20.0);
  settings.speed =
      int(std::lround(std::clamp(std::isfinite(media.speed) ? media.speed : 0.0, 0.0, 14.0)));
  // A media darkness of 20 becomes 15. A negative or non-numeric one leaves `settings.darkness` as
  // it was.
  if (std::isfinite(media.darkness) && media.darkness >= 0)
    settings.darkness = int(std::lround(std::min(media.darkness, 15.0)));
}

CommandSettings jobCommandSettings(const document::LabelTemplate& tpl,
                                   const PrintSettings& settings,
                                   const std::optional<PrinterProfile>& profile,
                                   const std::optional<PrinterInfo>& printer) {
  CommandSettings c;
  c.widthMm = tpl.label.widthMm;
  c.heightMm = tpl.label.heightMm;
  c.dpi = settings.printerDpi;
  c.copies = 1;
  c.darkness = settings.darkness;
  // A negative speed becomes 0, which buildZplBytes and buildTspl treat as no speed command.
  c.speed = std::max(0, settings.speed);
  c.offsetXMm = settings.offsetXMm;
  c.offsetYMm = settings.offsetYMm;
  c.media = document::completeMedia(tpl);
  c.compress = z64For(profile, printer);
  c.gapMm = settings.gapMm;
  return c;
}

}  // namespace kestrel::print
