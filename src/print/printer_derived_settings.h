// The job settings that follow from the chosen printer and the template's media, filled the
// same way by the print dialog (when a printer is chosen or the dialog opens) and by
// `kestrel-cli print`, before anything the user types on top; and the command settings a
// job's programs are built with.
#pragma once

#include "document/label_template.h"
#include "print/command_settings.h"
#include "print/print_settings.h"
#include "print/printer_rules.h"

#include <optional>

namespace kestrel::print {

// Offsets from the printer's profile (kept as they are without one); the ZPL/TSPL resolution
// from the profile, probe or driver (else the current one, else 203); gap, speed and darkness
// from the media, clamped to what the dialog offers (gap 0–20 mm, speed 0–14 ips, darkness
// 0–15). A media value that is not a number is ignored; a negative media darkness keeps the
// current darkness.
void applyPrinterAndMedia(PrintSettings& settings, const document::LabelTemplate& tpl,
                          const std::optional<PrinterProfile>& profile,
                          const std::optional<PrinterCapabilities>& capabilities,
                          const std::optional<PrinterInfo>& printer);

// What every ZPL/TSPL program of a job says besides its picture, from the job's settings:
// the label size, the printer resolution, darkness, speed, offsets, gap, the template's media,
// one copy per program, and Z64 graphics by the profile's switch. Jobs and the calibration
// page both use it, so a calibration page prints as the job will.
CommandSettings jobCommandSettings(const document::LabelTemplate& tpl,
                                   const PrintSettings& settings,
                                   const std::optional<PrinterProfile>& profile,
                                   const std::optional<PrinterInfo>& printer);

}  // namespace kestrel::print
