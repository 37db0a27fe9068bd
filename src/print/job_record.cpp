// Job records as JSON.
#include "print/job_record.h"

namespace kestrel::print {
namespace {

// QString::toStdString yields UTF-8 bytes, so every text field of the JSON, Chinese messages
// included, is UTF-8.
std::string u8(const QString& text) {
  return text.toStdString();
}

}  // namespace

QString jobActionName(JobAction action) {
  switch (action) {
    case JobAction::Print:
      return QStringLiteral("print");
    case JobAction::CommandFile:
      return QStringLiteral("command");
    case JobAction::Pdf:
      return QStringLiteral("pdf");
  }
  // Reached only for a value outside the enum's named cases, which maps to an empty string.
  return {};
}

QString jobOutcomeName(JobOutcome outcome) {
  switch (outcome) {
    case JobOutcome::Succeeded:
      return QStringLiteral("ok");
    case JobOutcome::Failed:
      return QStringLiteral("err");
    case JobOutcome::Cancelled:
      return QStringLiteral("cancelled");
  }
  // As with the action, a value outside the named outcomes gives an empty status string.
  return {};
}

host::Json jobResultToJson(const JobResult& r) {
  // One object per counter range in list order; a job without counters stores an empty array, not
  // a missing key.
  host::Json ranges = host::Json::array();
  for (const data::CounterRange& range : r.counterRanges) {
    ranges.push_back({{"name", u8(range.name)},
                      {"from", range.from},
                      {"to", range.to},
                      {"count", range.count},
                      {"fromText", u8(range.fromText)},
                      {"toText", u8(range.toText)}});
  }
  // Enums are stored by the short names above, the PDF flag goes under "vector", and both times
  // use ISO 8601 with milliseconds; an invalid QDateTime turns into an empty string here.
  return host::Json{{"status", u8(jobOutcomeName(r.outcome))},
                    {"message", u8(r.message)},
                    {"historyMessage", u8(r.historyMessage)},
                    {"action", u8(jobActionName(r.action))},
                    {"mode", u8(r.mode)},
                    {"printer", u8(r.printer)},
                    {"jobName", u8(r.jobName)},
                    {"jobId", r.jobId},
                    {"rows", r.rows},
                    {"labels", r.labels},
                    {"programs", r.programs},
                    {"pages", r.pages},
                    {"dpi", r.dpi},
                    {"savedPath", u8(r.savedPath)},
                    {"vector", r.pdfVector},
                    {"counterText", u8(r.counterText)},
                    {"counterRanges", std::move(ranges)},
                    {"counterUpdates", r.counterUpdates},
                    {"countersCommitted", r.countersCommitted},
                    {"statusText", u8(r.statusText)},
                    {"allRows", r.allRows},
                    {"settings", toJson(r.settings)},
                    {"startedAt", u8(r.startedAt.toString(Qt::ISODateWithMs))},
                    {"finishedAt", u8(r.finishedAt.toString(Qt::ISODateWithMs))}};
}

}  // namespace kestrel::print
