// The spooler on CUPS. Queues are the printers; each call opens its own connection to the
// scheduler, so commands and sessions on different threads share nothing.
#pragma once

#include "host/print/spooler.h"

namespace kestrel::host::print {

class CupsSpooler final : public Spooler {
 public:
  Result<QList<PrinterEntry>> enumeratePrinters() override;
  QString defaultPrinter() override;
  Result<std::optional<JobEntry>> findJob(const QString& printer, quint32 jobId) override;
  Result<ProbeData> probe(const QString& printer) override;
  Result<std::unique_ptr<RawPrinter>> openRawPrinter(const QString& printer) override;
  Result<std::unique_ptr<PrinterSetup>> openPrinterSetup(const QString& printer) override;
  std::unique_ptr<DeviceContext> createDeviceContext(
      const QString& printer, const std::optional<DeviceMode>& deviceMode) override;
};

}  // namespace kestrel::host::print
