// Command handlers of the print service. Arguments are converted and every payload decoded
// before a printer is opened, so a malformed call never leaves a job behind.
#include "host/print/print_commands.h"

#include "host/base64.h"
#include "host/print/driver_print.h"
#include "host/print/print_session.h"
#include "host/print/printer_list.h"
#include "host/print/printer_probe.h"
#include "host/print/raw_print.h"

#ifdef _WIN32
#include "host/print/windows/windows_spooler.h"
#else
#include "host/print/cups_spooler.h"
#endif

namespace kestrel::host::print {
namespace {

// Holds the one spooler and session table that every registered command shares. Each handler
// captures the same shared_ptr, so the table and its open sessions live as long as any command
// does.
struct PrintService {
  std::shared_ptr<Spooler> spooler;
  SessionTable sessions;

  // A spec whose kind reads "raw" (in any ASCII case) gets a raw worker, which is given only the
  // printer and job name. Every other kind, including an empty one, gets the driver worker with
  // the whole spec. Either way the answer is the session table's begin record.
  Result<Json> begin(const PrintJobSpec& spec) {
    if (spec.isRaw()) return sessions.begin(rawSessionWorker(spooler, spec.printer, spec.jobName));
    return sessions.begin(driverSessionWorker(spooler, spec));
  }
};

// All or nothing: the first item that fails to decode ends the call with `prefix` plus the
// decoder's message. No partial list is returned, so a caller never writes half a batch.
Result<QList<QByteArray>> decodeAll(const QStringList& items, const QString& prefix) {
  QList<QByteArray> decoded;
  decoded.reserve(items.size());
  for (const QString& item : items) {
    auto bytes = decodeBase64(item);
    if (!bytes) return fail(prefix + bytes.error());
    decoded.append(std::move(bytes).value());
  }
  return decoded;
}

}  // namespace

// Chosen at compile time: the Windows spooler when building for Windows, the CUPS spooler
// everywhere else.
std::shared_ptr<Spooler> makeSystemSpooler() {
#ifdef _WIN32
  return std::make_shared<WindowsSpooler>();
#else
  return std::make_shared<CupsSpooler>();
#endif
}

// Each command declares its argument names and types, runs on a worker thread and reaches the
// spooler through `service`. Handlers convert and decode their input before they touch a printer
// or a session.
void registerPrintCommands(CommandTable& table, std::shared_ptr<Spooler> spooler) {
  auto service = std::make_shared<PrintService>();
  service->spooler = std::move(spooler);
  const auto worker = CommandThread::Worker;

  table.add("list_printers", {}, worker,
            [service](const CommandArgs&) { return listPrinters(*service->spooler); });

  table.add("job_status", {{"printer", ArgType::String}, {"jobId", ArgType::UInt32}}, worker,
            [service](const CommandArgs& args) {
              return jobStatus(*service->spooler, args.string("printer"), args.uint32("jobId"));
            });

  table.add("probe_printer", {{"printer", ArgType::String}}, worker,
            [service](const CommandArgs& args) {
              return probePrinter(*service->spooler, args.string("printer"));
            });

  table.add(
      "print_raw",
      {{"printer", ArgType::String}, {"jobName", ArgType::String}, {"dataBase64", ArgType::String}},
      worker, [service](const CommandArgs& args) -> Result<Json> {
        // Decoding comes before printRaw, so a bad payload fails without a printer being opened.
        auto bytes = decodeBase64(args.string("dataBase64"));
        if (!bytes) return fail(QStringLiteral("指令数据解码失败: ") + bytes.error());
        auto jobId = printRaw(*service->spooler, args.string("printer"), args.string("jobName"),
                              bytes.value());
        if (!jobId) return Failure{jobId.error()};
        return Json(jobId.value());
      });

  table.add("print_begin", {{"spec", ArgType::Object}}, worker,
            [service](const CommandArgs& args) -> Result<Json> {
              // The record is read strictly; a failure already names the `spec` argument and
              // `print_begin`.
              auto spec = readPrintJobSpec(args.json("spec"), "spec", "print_begin");
              if (!spec) return Failure{spec.error()};
              return service->begin(spec.value());
            });

  table.add("print_write", {{"session", ArgType::UInt32}, {"items", ArgType::StringArray}}, worker,
            [service](const CommandArgs& args) -> Result<Json> {
              // Items are decoded before the session is taken out of the table, so one bad item
              // fails the call while the session stays open and usable.
              auto items = decodeAll(args.stringList("items"), QStringLiteral("数据解码失败: "));
              if (!items) return Failure{items.error()};
              auto written = service->sessions.write(args.uint32("session"), items.value());
              if (!written) return Failure{written.error()};
              return Json(nullptr);
            });

  table.add("print_end", {{"session", ArgType::UInt32}}, worker,
            [service](const CommandArgs& args) -> Result<Json> {
              // Ending removes the session whatever the outcome; the success answer is the
              // worker's final log text.
              auto log = service->sessions.end(args.uint32("session"));
              if (!log) return Failure{log.error()};
              return Json(log.value().toStdString());
            });

  table.add("print_abort", {{"session", ArgType::UInt32}}, worker,
            [service](const CommandArgs& args) -> Result<Json> {
              // Abort reports success once the session is found; how its worker ended is
              // discarded.
              auto aborted = service->sessions.abort(args.uint32("session"));
              if (!aborted) return Failure{aborted.error()};
              return Json(nullptr);
            });

  table.add("print_bitmaps", {{"job", ArgType::Object}}, worker,
            [service](const CommandArgs& args) -> Result<Json> {
              auto job = readBitmapPrintJob(args.json("job"), "job", "print_bitmaps");
              if (!job) return Failure{job.error()};
              auto pages =
                  decodeAll(job.value().pagesBase64, QStringLiteral("页面图片 base64 解码失败: "));
              if (!pages) return Failure{pages.error()};
              PrintJobSpec spec = job.value().spec;
              // The bitmap job always goes through the driver worker: a "raw" kind in the record
              // is overwritten here.
              spec.kind = QStringLiteral("driver");
              auto begun = service->begin(spec);
              if (!begun) return Failure{begun.error()};
              // The begin record carries the session id and the begin log. The id drives the write
              // and end below, and the log is kept to prefix the final answer.
              const quint32 session = begun.value()["session"].get<quint32>();
              const std::string beginLog = begun.value()["log"].get<std::string>();
              // All pages go in one write, and the worker acknowledges each page before the next
              // is sent.
              if (auto written = service->sessions.write(session, pages.value()); !written) {
                (void)service->sessions.abort(session);
                return Failure{written.error()};
              }
              auto ended = service->sessions.end(session);
              if (!ended) return Failure{ended.error()};
              // The answer is the begin log followed by the end log; if end fails, only its
              // failure is returned.
              return Json(beginLog + ended.value().toStdString());
            });
}

}  // namespace kestrel::host::print
