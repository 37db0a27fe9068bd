// The print job's flows.
#include "print/print_job.h"

namespace kestrel::print {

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

QString jobName(const document::LabelTemplate& tpl, int selectedRows) {
  return jobBaseName(tpl) + QStringLiteral(" (") + QString::number(selectedRows) +
         QStringLiteral("张)");
}

CommandFileSaver saveCommandFileTo(const QString& path) {
  return [path](const CommandFileOffer&) -> host::Result<std::optional<QString>> {
    return host::fail(QStringLiteral("尚未实现"));
  };
}

JobResult runPrintJob(const PrintJobRequest& request, PrintHost&, const JobHooks&, JobControl&,
                      JobClock&) {
  JobResult result;
  result.settings = request.settings;
  result.message = QStringLiteral("尚未实现");
  return result;
}

JobResult runPrintJob(const PrintJobRequest& request, PrintHost& host, const JobHooks& hooks) {
  JobControl control;
  return runPrintJob(request, host, hooks, control, *systemJobClock());
}

}  // namespace kestrel::print
