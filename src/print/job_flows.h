// The pieces a print job is made of, shared by its flows: the job's context and result under
// construction, the driver-page flow, the ZPL/TSPL flows and the following of a spooler job.
#pragma once

#include "print/command_settings.h"
#include "print/label_list.h"
#include "print/print_job.h"

namespace kestrel::print {

struct JobContext {
  const PrintJobRequest& request;
  PrintHost& host;
  const JobHooks& hooks;
  JobControl& control;
  JobClock& clock;
  LabelList list;
  JobResult result;

  void progress(JobPhase phase, int done, int total) const {
    if (hooks.progress) hooks.progress({phase, done, total});
  }
  QString printerName() const { return request.settings.printer; }
  bool sheetLayout() const;
  // Ends the flow as a failure with `message` (also the history text).
  void fail(const QString& message);
  void cancelled();
};

// Each flow fills ctx.result (outcome, texts, job id, counts) and returns; a flow that handed a
// job to the spooler leaves ctx.result.jobId set and outcome Succeeded so it is followed.
void runDriverFlow(JobContext& ctx);
void runDirectFlow(JobContext& ctx);
void runCommandFileFlow(JobContext& ctx);
void runPdfFlow(JobContext& ctx);

// One label's program: ZPL text with a line feed in UTF-8, or TSPL bytes.
QByteArray labelProgram(const QString& language, const document::LabelTemplate& tpl,
                        const data::LabelRowRecord& record, const CommandSettings& settings,
                        const document::Json& counterStates);

struct FollowVerdict {
  bool failed = false;
  QString status;    // the job's status (failures): words with the driver text, or "未知"
  QString lastLine;  // the last status line shown
};

// Polls `job_status` once a second for at most 90 seconds; see the job status rules.
FollowVerdict followSpoolerJob(JobContext& ctx, quint32 jobId);

}  // namespace kestrel::print
