// `list_printers` and `job_status`: the printer list with its status words, virtual-printer
// detection and order, and one job's state in the same style.
#pragma once

#include "host/json.h"
#include "host/print/spooler.h"
#include "host/result.h"

#include <QStringList>

namespace kestrel::host::print {

QStringList printerStatusWords(quint32 status, quint32 attributes);
QStringList jobStatusWords(quint32 status);
bool isVirtualPrinter(const QString& name, const QString& driver, const QString& port);

Json printerInfoRecord(const PrinterEntry& entry, const QString& defaultName);
Json jobStatusRecord(const std::optional<JobEntry>& job);

Result<Json> listPrinters(Spooler& spooler);
Result<Json> jobStatus(Spooler& spooler, const QString& printer, quint32 jobId);

}  // namespace kestrel::host::print
