// The spooler on Windows: the print spooler and GDI, through the Qt-free calls of win_spooler.h.
// Each call opens its own handles, so commands and sessions on different threads share nothing.
#pragma once

#include "host/print/spooler.h"

namespace kestrel::host::print {

class WindowsSpooler final : public Spooler {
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
