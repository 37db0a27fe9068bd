// A printer "device context" on CUPS: a page raster at the device resolution for every page,
// sent to the queue (or written to a file) as PWG raster, one job for the whole document.
#pragma once

#include "host/print/spooler.h"

#include <memory>
#include <optional>

namespace kestrel::host::print {

// Nothing when the queue does not exist or takes no PWG raster (a raw queue has no driver).
std::unique_ptr<DeviceContext> createCupsDeviceContext(const QString& printer,
                                                       const std::optional<DeviceMode>& mode);

}  // namespace kestrel::host::print
