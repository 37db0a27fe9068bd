// ZPL and TSPL jobs: programs rendered in parallel and sent in order to a raw spooler session
// in writes of at most 20 programs or about a megabyte, or collected into a command file.
#include "document/template_file.h"
#include "print/job_flows.h"
#include "print/ordered_workers.h"
#include "print/printer_derived_settings.h"
#include "print/program_limits.h"

#include <QDir>
#include <QTemporaryFile>

namespace kestrel::print {
namespace {

// A write goes out as soon as 20 programs are queued or the queued raw bytes pass 1,000,000. The
// byte count is taken before base64, so the JSON message carries about a third more than this.
constexpr int kItemsPerWrite = 20;
constexpr qint64 kBytesPerWrite = 1000000;
// Send units are fetched from the list 64 at a time, so the job's units are never all held in
// memory at once.
constexpr int kUnitsPerSlice = 64;
// Programs are small: several to a worker task keep the threads from waking for each label.
constexpr int kProgramsPerTask = 8;

// The result of `forEachProgram`. Only `Failed` comes with a message, which it writes into the
// caller's `error`.
enum class Streamed { Done, Cancelled, Failed };

// Renders every program of the job in print order and hands each to `sink`; stops at a cancel
// or at the sink's first failure (its message goes to `error`).
Streamed forEachProgram(JobContext& ctx, const QString& language,
                        const std::function<host::Result<void>(const QByteArray&)>& sink,
                        QString& error) {
  // The loop below takes exactly `total` results, one per send unit, whether or not the unit has
  // more than one copy.
  const int total = ctx.list.sendUnitCount();
  // Explicit command settings in the request win. Otherwise they are derived from the template,
  // settings, profile and printer. Either way `copies` is overwritten per unit below.
  const CommandSettings base = ctx.request.commandSettings
                                   ? *ctx.request.commandSettings
                                   : jobCommandSettings(ctx.request.tpl, ctx.request.settings,
                                                        ctx.request.profile, ctx.request.printer);
  const document::LabelTemplate& tpl = ctx.request.tpl;
  const document::Json& states = ctx.request.counterStates;
  JobControl& control = ctx.control;
  // A worker that sees a cancel returns an empty program instead of rendering. It still yields one
  // result per submitted unit, so `take()` stays balanced, and the cancel check after each take
  // keeps that empty program from reaching the sink.
  OrderedWorkers<SendUnit, QByteArray> workers(
      ctx.request.renderThreads,
      [&](const SendUnit& unit) {
        if (control.cancelled()) return QByteArray();
        // `base` is copied per unit, so one unit's copy count never leaks into another unit's
        // program.
        CommandSettings settings = base;
        settings.copies = unit.copies;
        return labelProgram(language, tpl, unit.record, settings, states);
      },
      kProgramsPerTask);
  QList<SendUnit> slice;
  int sliceStart = 0;
  int submitted = 0;
  for (int done = 0; done < total; ++done) {
    // The worker window is refilled before each take, which keeps up to `window()` units rendering
    // ahead of the one being sent.
    while (workers.pending() < workers.window() && submitted < total) {
      // A new slice is fetched when `submitted` runs past the current one. The slice starts empty,
      // so the first pass fetches units 0–63. With submitted 64, sliceStart 0 and size 64, the
      // next fetch covers units 64–127.
      if (submitted - sliceStart >= slice.size()) {
        slice = ctx.list.sendUnits(submitted, kUnitsPerSlice);
        sliceStart = submitted;
      }
      // Each slice element is moved out exactly once; it is never read again after submission.
      workers.submit(std::move(slice[submitted - sliceStart]));
      ++submitted;
    }
    const QByteArray program = workers.take();
    if (control.cancelled()) return Streamed::Cancelled;
    if (auto taken = sink(program); !taken) {
      error = taken.error();
      return Streamed::Failed;
    }
  }
  return Streamed::Done;
}

QString upper(const QString& language) {
  return language.toUpper();
}

}  // namespace

// The steps are: validate, open a raw host session, stream base64 programs into batched writes,
// flush the remainder, then end the session. Every failure after the session opens goes through
// `abort` first.
void runDirectFlow(JobContext& ctx) {
  const QString printer = ctx.printerName();
  if (printer.isEmpty()) return ctx.fail(QStringLiteral("请选择打印机"));
  if (ctx.sheetLayout())
    return ctx.fail(
        QStringLiteral("ZPL/TSPL 直发仅支持单张标签模式，请在版式中切换为「单张标签」"));
  // The language comes from `result.mode`, which was filled in before this flow was chosen.
  const QString language = ctx.result.mode;
  ctx.result.dpi = ctx.request.settings.printerDpi;
  if (auto fits = checkProgramLabel(ctx.request.tpl.label.widthMm, ctx.request.tpl.label.heightMm,
                                    ctx.result.dpi);
      !fits)
    return ctx.fail(fits.error());

  const host::Json spec{{"kind", "raw"},
                        {"printer", printer.toStdString()},
                        {"job_name", ctx.result.jobName.toStdString()}};
  const host::Result<host::Json> begun = ctx.host.call("print_begin", host::Json{{"spec", spec}});
  if (!begun) return ctx.fail(begun.error());
  // When the host reply lacks these keys, the session defaults to 0 and the job id to 0.
  const host::Json session = begun.value().value("session", host::Json(0));
  const quint32 jobId = begun.value().value("job_id", 0u);
  ctx.result.jobId = jobId;  // kept for the record even when the job fails later
  auto abort = [&] { (void)ctx.host.call("print_abort", host::Json{{"session", session}}); };

  const int total = ctx.list.sendUnitCount();
  host::Json items = host::Json::array();
  qint64 pendingBytes = 0;
  int sent = 0;
  // `flush` clears `items` and `pendingBytes` before looking at the result, so a failed write's
  // programs are dropped. `sent` and the send progress advance only on success, counted in
  // programs.
  auto flush = [&]() -> host::Result<void> {
    if (items.empty()) return {};
    const int count = static_cast<int>(items.size());
    auto written = ctx.host.call("print_write", host::Json{{"session", session}, {"items", items}});
    items = host::Json::array();
    pendingBytes = 0;
    if (!written) return host::fail(written.error());
    sent += count;
    ctx.progress(JobPhase::Send, sent, total);
    return {};
  };
  ctx.progress(JobPhase::Send, 0, total);
  QString error;
  const Streamed streamed = forEachProgram(
      ctx, language,
      [&](const QByteArray& program) -> host::Result<void> {
        items.push_back(program.toBase64().toStdString());
        pendingBytes += program.size();
        // For example, the 20th queued program triggers a write. A single program of 1.2 MB is
        // written on its own immediately, because 1,200,000 > 1,000,000.
        if (static_cast<int>(items.size()) >= kItemsPerWrite || pendingBytes > kBytesPerWrite)
          return flush();
        return {};
      },
      error);
  // The remainder of fewer than 20 programs is written only after every program was streamed and
  // no cancel arrived.
  if (streamed == Streamed::Done && !ctx.control.cancelled()) {
    if (auto last = flush(); !last) {
      error = last.error();
    }
  }
  // A cancel noticed during streaming, or after a clean final flush, aborts as cancelled. If a
  // write error is already recorded, the job fails with that error even when a cancel also
  // arrived.
  if (streamed == Streamed::Cancelled || (error.isEmpty() && ctx.control.cancelled())) {
    abort();
    return ctx.cancelled();
  }
  if (!error.isEmpty()) {
    abort();
    return ctx.fail(error);
  }
  // A failing `print_end` still aborts the session before the job is marked failed.
  const host::Result<host::Json> ended =
      ctx.host.call("print_end", host::Json{{"session", session}});
  if (!ended) {
    abort();
    return ctx.fail(ended.error());
  }
  // The host's end reply is used as a log only when it is a string; anything else gives an empty
  // log.
  const QString log = ended.value().is_string()
                          ? QString::fromStdString(ended.value().get<std::string>())
                          : QString();
  // `programs` counts send units, not printed copies.
  ctx.result.programs = total;
  ctx.result.outcome = JobOutcome::Succeeded;
  ctx.result.message = QStringLiteral("已直发 ") + QString::number(total) +
                       QStringLiteral(" 张标签指令到「") + printer + QStringLiteral("」（") +
                       upper(language) + u' ' + QString::number(ctx.request.settings.printerDpi) +
                       QStringLiteral(" dpi）") + ctx.result.counterText;
  ctx.result.historyMessage = ctx.result.message + QStringLiteral(" [") + log + u']';
}

// The language is taken from the request, or else classified from the printer. Only "zpl" and
// "tspl" pass; a request with neither a language nor a printer fails here.
void runCommandFileFlow(JobContext& ctx) {
  QString language = ctx.request.commandLanguage;
  if (language.isEmpty())
    language = ctx.request.printer ? classifyPrinter(*ctx.request.printer) : QString();
  if (language != u"zpl" && language != u"tspl")
    return ctx.fail(QStringLiteral("这台打印机没有对应的指令文件"));
  if (ctx.sheetLayout())
    return ctx.fail(QStringLiteral("ZPL/TSPL 只支持单张标签，请在版式里改成单张后再导出指令"));
  ctx.result.mode = language;
  ctx.result.dpi = ctx.request.settings.printerDpi;
  if (auto fits = checkProgramLabel(ctx.request.tpl.label.widthMm, ctx.request.tpl.label.heightMm,
                                    ctx.result.dpi);
      !fits)
    return ctx.fail(fits.error());

  // The file grows on disk, not in memory, until whoever started the job saves it.
  // Beside the target it is a hidden file until it is renamed into place.
  const bool aside = !ctx.request.spoolFolder.isEmpty();
  // For example, a spool folder gives "<folder>/.kestrel-XXXXXX.zpl", and QTemporaryFile replaces
  // the Xs with a unique part. By default QTemporaryFile deletes the file when `spool` is
  // destroyed at the end of this function, so `saveCommandFile` must take the file over before
  // returning.
  QTemporaryFile spool(QDir(aside ? ctx.request.spoolFolder : QDir::tempPath())
                           .filePath((aside ? QStringLiteral(".kestrel-XXXXXX.")
                                            : QStringLiteral("kestrel-XXXXXX.")) +
                                     language));
  if (!spool.open()) return ctx.fail(QStringLiteral("保存失败: ") + spool.errorString());
  const int total = ctx.list.sendUnitCount();
  int done = 0;
  ctx.progress(JobPhase::Render, 0, total);
  QString error;
  const Streamed streamed = forEachProgram(
      ctx, language,
      [&](const QByteArray& program) -> host::Result<void> {
        // A short write counts as a failure too, not just an error return.
        if (spool.write(program) != program.size())
          return host::fail(QStringLiteral("保存失败: ") + spool.errorString());
        ctx.progress(JobPhase::Render, ++done, total);
        return {};
      },
      error);
  if (streamed == Streamed::Cancelled) return ctx.cancelled();
  if (streamed == Streamed::Failed) return ctx.fail(error);
  // Flushing makes the file on disk complete before its path and size are offered to the hook.
  if (!spool.flush()) return ctx.fail(QStringLiteral("保存失败: ") + spool.errorString());

  ctx.result.programs = total;
  CommandFileOffer offer;
  offer.language = language;
  offer.defaultName = document::defaultBaseName(ctx.request.tpl.name) + u'.' + language;
  offer.filter = {upper(language), {language, QStringLiteral("prn")}};
  offer.spoolPath = spool.fileName();
  offer.size = spool.size();
  // Without a save hook, or after a cancel, the job ends as cancelled with no message, and the
  // spool file is dropped.
  if (!ctx.hooks.saveCommandFile || ctx.control.cancelled()) {
    ctx.cancelled();
    ctx.result.message.clear();
    return;
  }
  // An error fails the job. No value means the dialog was closed. A value may still be an empty
  // path, in which case the message leaves the path out.
  const host::Result<std::optional<QString>> saved = ctx.hooks.saveCommandFile(offer);
  if (!saved) return ctx.fail(saved.error());
  if (!saved.value()) {  // the save dialog was closed: silently, nothing consumed
    ctx.cancelled();
    ctx.result.message.clear();
    return;
  }
  const QString path = *saved.value();
  ctx.result.savedPath = path;
  ctx.result.outcome = JobOutcome::Succeeded;
  ctx.result.message = QStringLiteral("已导出 ") + upper(language) +
                       (path.isEmpty() ? QString() : QStringLiteral("：") + path) +
                       ctx.result.counterText;
  ctx.result.historyMessage = ctx.result.message;
}

}  // namespace kestrel::print
