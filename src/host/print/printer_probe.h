// `probe_printer`: what the driver can do, as the print dialog needs it to choose a resolution
// and warn about paper sizes.
#pragma once

#include "host/json.h"
#include "host/print/spooler.h"
#include "host/result.h"

namespace kestrel::host::print {

Json capabilitiesRecord(const QString& printer, const ProbeData& data);
Result<Json> probePrinter(Spooler& spooler, const QString& printer);

}  // namespace kestrel::host::print
