// The raw job paths. A session keeps its document open across calls and aborts it on the first
// failed chunk, so a batch either prints whole or not at all.
#include "host/print/raw_print.h"

#include "host/print/print_messages.h"

namespace kestrel::host::print {
namespace {

// Pairs an open raw printer with the job id of the document started on it; the document stays open
// until the holder ends or aborts it.
struct OpenedRaw {
  std::unique_ptr<RawPrinter> printer;
  quint32 jobId = 0;
};

Result<OpenedRaw> openRawDocument(Spooler& spooler, const QString& printer,
                                  const QString& jobName) {
  auto opened = spooler.openRawPrinter(printer);
  if (!opened) return fail(openPrinterFailed(opened.error()));
  OpenedRaw raw{std::move(opened).value(), 0};
  // A job id of 0 means the document did not start, and the printer's lastError() holds the
  // reason.
  raw.jobId = raw.printer->startDocument(jobName);
  if (raw.jobId == 0) {
    // The error code is read before the reset, because the reset destroys the printer that holds
    // it.
    const quint32 code = raw.printer->lastError();
    raw.printer.reset();
    return fail(QStringLiteral("StartDocPrinter 失败，错误码 %1").arg(code));
  }
  return raw;
}

}  // namespace

Result<quint32> printRaw(Spooler& spooler, const QString& printer, const QString& jobName,
                         const QByteArray& bytes) {
  auto opened = openRawDocument(spooler, printer, jobName);
  if (!opened) return Failure{opened.error()};
  OpenedRaw raw = std::move(opened).value();
  raw.printer->startPage();
  // The whole block goes into a single page of a single document.
  const qint64 written = raw.printer->write(bytes);
  // The document is ended whatever the write did: the spooler decides what a partial job is.
  raw.printer->endPage();
  raw.printer->endDocument();
  raw.printer.reset();
  // A write of -1 is reported as 0 bytes written; for example, -1 of 100 bytes becomes
  // shortWrite(0, 100).
  if (written != bytes.size()) return fail(shortWrite(qMax<qint64>(written, 0), bytes.size()));
  return raw.jobId;
}

// The worker first replies with the job info, then replies once to each Write. End finishes the
// document, and any other command or a closed port aborts it.
SessionWorker rawSessionWorker(std::shared_ptr<Spooler> spooler, QString printer, QString jobName) {
  return [spooler = std::move(spooler), printer = std::move(printer), jobName = std::move(jobName)](
             SessionPort& port, quint32 sessionId) -> Result<QString> {
    auto opened = openRawDocument(*spooler, printer, jobName);
    if (!opened) {
      // The caller waiting on the port gets the failure, and so does the session's own result.
      port.reply(Failure{opened.error()});
      return Failure{opened.error()};
    }
    OpenedRaw raw = std::move(opened).value();
    raw.printer->startPage();
    const QString jobText = QString::number(raw.jobId);
    Json info = Json::object();
    info["session"] = sessionId;
    info["job_id"] = raw.jobId;
    // A raw job has no rendering resolution, so the resolution is reported as 0 and the size is
    // always accepted.
    info["dpi_x"] = 0;
    info["dpi_y"] = 0;
    info["rotated"] = false;
    info["size_ok"] = true;
    info["log"] = (QStringLiteral("raw job=") + jobText).toStdString();
    port.reply(std::move(info));

    quint64 chunks = 0;
    quint64 total = 0;
    while (std::optional<SessionCommand> command = port.next()) {
      if (command->kind == SessionCommand::Kind::Write) {
        const qint64 written = raw.printer->write(command->bytes);
        if (written != command->bytes.size()) {
          const QString message = shortWrite(qMax<qint64>(written, 0), command->bytes.size());
          port.reply(fail(message));
          // Aborting discards the chunks already written, so none of this batch prints.
          raw.printer->abort();
          return fail(message);
        }
        ++chunks;
        total += quint64(command->bytes.size());
        port.reply(Json(nullptr));
      } else if (command->kind == SessionCommand::Kind::End) {
        raw.printer->endPage();
        raw.printer->endDocument();
        // For example, three chunks totalling 4096 bytes on job 12 give "raw job=12 chunks=3
        // bytes=4096".
        return QStringLiteral("raw job=%1 chunks=%2 bytes=%3").arg(jobText).arg(chunks).arg(total);
      } else {
        break;
      }
    }
    // Reached when the port runs dry or sends an unknown command.
    raw.printer->abort();
    return fail(printCancelled());
  };
}

}  // namespace kestrel::host::print
