// Raw jobs: printer command bytes (ZPL, TSPL) handed to the spooler unchanged, either as one
// block (`print_raw`) or streamed through a session, always as one job of one page.
#pragma once

#include "host/print/print_session.h"
#include "host/print/spooler.h"
#include "host/result.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace kestrel::host::print {

// The job id of the spooled block.
Result<quint32> printRaw(Spooler& spooler, const QString& printer, const QString& jobName,
                         const QByteArray& bytes);

SessionWorker rawSessionWorker(std::shared_ptr<Spooler> spooler, QString printer, QString jobName);

}  // namespace kestrel::host::print
