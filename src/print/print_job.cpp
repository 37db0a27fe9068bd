// A print job from start to verdict: the label list, the chosen flow, following the spooler
// job, and the one counter commit of a job that ended well.
#include "print/print_job.h"

#include "document/element_factory.h"
#include "document/sheet_layout.h"
#include "host/atomic_file.h"
#include "print/job_flows.h"
#include "print/print_history.h"
#include "print/printer_commands.h"
#include "print/reprint.h"
#include "render/label_renderer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kestrel::print {

// Each enumerator returns inside the switch; the trailing empty string covers a value outside the
// enum.
QString jobPhaseText(JobPhase phase) {
  switch (phase) {
    case JobPhase::Prepare:
      return QStringLiteral("准备");
    case JobPhase::Render:
      return QStringLiteral("渲染");
    case JobPhase::Send:
      return QStringLiteral("发送");
  }
  return {};
}

QString jobBaseName(const document::LabelTemplate& tpl) {
  return tpl.name.trimmed().isEmpty() ? QStringLiteral("标签") : tpl.name;
}

// For example, a template with no name and 6 selected rows gives "标签 (6张)".
QString jobName(const document::LabelTemplate& tpl, int selectedRows) {
  return jobBaseName(tpl) + QStringLiteral(" (") + QString::number(selectedRows) +
         QStringLiteral("张)");
}

bool JobContext::sheetLayout() const {
  // Judged on the normalised sheet settings, not on the mode as stored.
  return document::normaliseSheet(request.tpl.sheet).mode == u"sheet";
}

// The shown message and the recorded one get the same error text; runPrintJob may later replace
// both.
void JobContext::fail(const QString& message) {
  result.outcome = JobOutcome::Failed;
  result.message = message;
  result.historyMessage = message;
}

void JobContext::cancelled() {
  result.outcome = JobOutcome::Cancelled;
  result.message = QStringLiteral("已取消");
  // The history text is cleared, and a cancelled outcome is never recorded by runPrintJob.
  result.historyMessage.clear();
}

QByteArray labelProgram(const QString& language, const document::LabelTemplate& tpl,
                        const data::LabelRowRecord& record, const CommandSettings& settings,
                        const document::Json& counterStates) {
  // Renders the label at settings.dpi with the given counter states, then encodes it. ZPL gets a
  // trailing newline; any other language is encoded as TSPL.
  const QImage image = render::renderLabel(tpl, record, settings.dpi, {counterStates});
  if (language == u"zpl") return buildZplBytes(image, settings) + '\n';
  return buildTspl(image, settings);
}

CommandFileSaver saveCommandFileTo(const QString& path) {
  return [path](const CommandFileOffer& offer) -> host::Result<std::optional<QString>> {
    // Spooled beside the target (the command line): a rename finishes the file.
    const QFileInfo target(path);
    // A rename is used only when spool and target share a folder and the target is not a symbolic
    // link; otherwise the spool is copied.
    if (!target.isSymLink() && QFileInfo(offer.spoolPath).absolutePath() == target.absolutePath()) {
      if (auto renamed = host::replaceFileWith(offer.spoolPath, path); !renamed)
        return host::fail(QStringLiteral("保存失败: ") + renamed.error());
      return std::optional<QString>(QDir::toNativeSeparators(path));
    }
    QFile spool(offer.spoolPath);
    if (!spool.open(QIODevice::ReadOnly))
      return host::fail(QStringLiteral("保存失败: ") + spool.errorString());
    // QSaveFile writes elsewhere and replaces path only on commit, so a failed copy leaves an
    // existing target untouched.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
      return host::fail(QStringLiteral("保存失败: ") + out.errorString());
    while (!spool.atEnd()) {
      // Copies 1 MiB at a time, so a large file is never held in memory whole.
      const QByteArray chunk = spool.read(1 << 20);
      // An empty read with an error set is a read failure, and cancelWriting discards the partial
      // output.
      if (chunk.isEmpty() && spool.error() != QFileDevice::NoError) {
        out.cancelWriting();
        return host::fail(QStringLiteral("保存失败: ") + spool.errorString());
      }
      if (out.write(chunk) != chunk.size()) {
        // The error text is taken before cancelWriting.
        const QString why = out.errorString();
        out.cancelWriting();
        return host::fail(QStringLiteral("保存失败: ") + why);
      }
    }
    if (!out.commit()) return host::fail(QStringLiteral("保存失败: ") + out.errorString());
    return std::optional<QString>(QDir::toNativeSeparators(path));
  };
}

namespace {

void commitOnce(JobContext& ctx) {
  // Guards against a second commit and skips jobs without counters or without pending updates.
  if (ctx.result.countersCommitted || !ctx.list.usesCounters()) return;
  if (ctx.result.counterUpdates.empty()) return;
  if (ctx.hooks.commitCounters) ctx.hooks.commitCounters(ctx.result.counterUpdates);
  // Set even when no commitCounters hook is given, so the job still counts as committed.
  ctx.result.countersCommitted = true;
}

QString modeOf(const PrintJobRequest& request) {
  const QString& mode = request.settings.mode;
  // Any other settings mode, including an empty one, runs the driver flow.
  return mode == u"zpl" || mode == u"tspl" ? mode : QStringLiteral("driver");
}

}  // namespace

JobResult runPrintJob(const PrintJobRequest& request, PrintHost& host, const JobHooks& hooks,
                      JobControl& control, JobClock& clock) {
  const LabelSelection selection{request.settings.copies, request.allRows,
                                 request.settings.rangeFrom, request.settings.rangeTo,
                                 request.earlier};
  JobContext ctx{request, host,
                 hooks,   control,
                 clock,   LabelList(request.tpl, request.dataset, selection, request.counterStates),
                 {}};
  JobResult& r = ctx.result;
  // Everything the result and the history need is filled in before any flow runs, so a failed or
  // cancelled job still reports its template, rows and counts.
  r.startedAt = QDateTime::currentDateTime();
  r.action = request.action;
  r.settings = request.settings;
  r.allRows = request.allRows;
  r.printer = request.settings.printer;
  r.mode = modeOf(request);
  r.rows = ctx.list.selectedRows();
  r.labels = ctx.list.labelCount();
  r.jobName = jobName(request.tpl, r.rows);
  r.counterText = ctx.list.counterText();
  r.counterUpdates = ctx.list.counterUpdates();
  r.counterRanges = ctx.list.counterRanges();
  r.templateId = request.tpl.id;
  r.templateName = jobBaseName(request.tpl);
  r.widthMm = request.tpl.label.widthMm;
  r.heightMm = request.tpl.label.heightMm;
  r.dataRows = ctx.list.dataRowCount();
  r.firstRow = ctx.list.firstRow();
  if (ctx.sheetLayout()) {
    // In sheet layout, pages are the sheets the labels fill from startSlot on; otherwise one page
    // per label.
    const int perPage = document::computeLayout(request.tpl.label, request.tpl.sheet).perPage;
    r.layoutPages = document::pageCount(r.labels, perPage, request.settings.startSlot);
  } else {
    r.layoutPages = r.labels;
  }
  r.dataSourceName =
      ctx.list.hasData() && request.dataset ? request.dataset->sourceName : QString();
  r.recordLanguage = request.recordLanguage;
  r.templatePath = request.templatePath;
  r.reprint = request.earlier.has_value();
  // The digest is computed only when there is both a history hook and a template file.
  if (hooks.recordHistory && !request.templatePath.isEmpty())
    r.contentDigest = jobContentDigest(request.tpl, request.dataset);
  ctx.progress(JobPhase::Prepare, 0, r.rows);

  // A cancel before the flow starts still reaches the reported hook; the cancelled outcome keeps
  // it out of history.
  if (control.cancelled()) {
    ctx.cancelled();
  } else {
    switch (request.action) {
      case JobAction::Print:
        if (r.mode == u"driver")
          runDriverFlow(ctx);
        else
          runDirectFlow(ctx);
        break;
      case JobAction::CommandFile:
        runCommandFileFlow(ctx);
        break;
      case JobAction::Pdf:
        runPdfFlow(ctx);
        break;
    }
  }
  if (hooks.reported) hooks.reported(r);
  auto record = [&] {
    if (hooks.recordHistory && r.outcome != JobOutcome::Cancelled)
      hooks.recordHistory(historyRecordFor(r, QDateTime::currentDateTime()));
  };
  // Written as soon as the flow ended: a job that is then followed for a while is on record
  // even if the program is closed meanwhile.
  record();

  // Only print actions that succeeded are followed; command files and PDF exports end with their
  // flow.
  if (r.ok() && r.action == JobAction::Print) {
    const FollowVerdict verdict = followSpoolerJob(ctx, r.jobId);
    r.statusText = verdict.lastLine;
    if (verdict.failed) {
      r.outcome = JobOutcome::Failed;
      r.message = QStringLiteral("打印机报告作业异常：") + verdict.status;
      // With counters, the message says the numbers were not used, since commitOnce below is
      // skipped for a failed job.
      if (ctx.list.usesCounters())
        r.message += QStringLiteral(
            "；流水号未消耗，排除故障后可直接重打。若打印机恢复后把这批也打出来了，请到流水号里"
            "手动调整「下一个号」");
      r.historyMessage = QStringLiteral("作业异常：") + verdict.status;
      // The first record said the job was sent, which it was; this one says how it ended.
      record();
    }
  }
  // Counters commit only after the spooler verdict, so a job the printer reports as failed leaves
  // them unchanged.
  if (r.ok()) commitOnce(ctx);
  r.finishedAt = QDateTime::currentDateTime();
  return r;
}

JobResult runPrintJob(const PrintJobRequest& request, PrintHost& host, const JobHooks& hooks) {
  JobControl control;
  // Uses a fresh control that nothing cancels, with the system clock.
  return runPrintJob(request, host, hooks, control, *systemJobClock());
}

}  // namespace kestrel::print
