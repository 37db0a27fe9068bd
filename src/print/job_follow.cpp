// Following a spooler job after it was sent: `job_status` once a second until the job left
// the queue, reported an error, or 90 seconds passed.
#include "print/job_flows.h"

namespace kestrel::print {
namespace {

constexpr std::chrono::milliseconds kPollInterval{1000};
constexpr std::chrono::milliseconds kFollowLimit{90000};
// The spooler's job status bits: deleted, and printed or complete.
constexpr qint64 kDeletedBit = 0x100;
constexpr qint64 kPrintedBits = 0x80 | 0x1000;

QString jsonText(const host::Json& json, const char* key) {
  const auto it = json.find(key);
  return it != json.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                             : QString();
}

bool jsonFlag(const host::Json& json, const char* key) {
  const auto it = json.find(key);
  return it != json.end() && it->is_boolean() && it->get<bool>();
}

qint64 jsonCount(const host::Json& json, const char* key) {
  const auto it = json.find(key);
  return it != json.end() && it->is_number_integer() ? it->get<qint64>() : 0;
}

}  // namespace

FollowVerdict followSpoolerJob(JobContext& ctx, quint32 jobId) {
  FollowVerdict verdict;
  auto show = [&](const QString& text, bool busy, bool error) {
    verdict.lastLine = text;
    if (ctx.hooks.status) ctx.hooks.status({text, busy, error});
  };
  if (jobId == 0) return verdict;
  show(QStringLiteral("已进入打印队列，等待打印机响应…"), true, false);
  const auto start = ctx.clock.now();
  while (true) {
    // A closed window (or a cancel once the job is queued) ends following: counted as printed.
    if (!ctx.clock.sleep(kPollInterval, ctx.control)) return verdict;
    if (ctx.clock.now() - start > kFollowLimit) break;
    const host::Result<host::Json> answer = ctx.host.call(
        "job_status", host::Json{{"printer", ctx.printerName().toStdString()}, {"jobId", jobId}});
    if (!answer || !answer.value().is_object()) break;
    const host::Json& job = answer.value();
    const bool found = jsonFlag(job, "found");
    if (!found) {
      show(QStringLiteral("作业已离开打印队列（已送达打印机）"), false, false);
      return verdict;
    }
    const QString words = jsonText(job, "status_text");
    const QString driverText = jsonText(job, "driver_text");
    // A job the spooler aborted or that was cancelled is "done" too, but nothing printed: the
    // error bits are read before the done bits, and a job that was removed without printing is
    // a failure, not a finished job.
    const qint64 bits = jsonCount(job, "status");
    const bool removedUnprinted = (bits & kDeletedBit) != 0 && (bits & kPrintedBits) == 0;
    if (jsonFlag(job, "error") || removedUnprinted) {
      const QString withDriver =
          driverText.isEmpty() ? words
                               : words + QStringLiteral("（") + driverText + QStringLiteral("）");
      show(QStringLiteral("作业异常：") + withDriver, false, true);
      verdict.failed = true;
      verdict.status = withDriver.isEmpty() ? QStringLiteral("未知") : withDriver;
      return verdict;
    }
    if (jsonFlag(job, "done")) {
      show(QStringLiteral("打印机已完成这个作业"), false, false);
      return verdict;
    }
    QString line = QStringLiteral("队列中：") + words;
    const qint64 total = jsonCount(job, "total_pages");
    if (total > 0) {
      line += QStringLiteral(" · ") + QString::number(jsonCount(job, "pages_printed")) + u'/' +
              QString::number(total) + QStringLiteral(" 页");
    }
    show(line, true, false);
  }
  show(QStringLiteral("作业仍在队列中（已停止查询），按成功处理"), false, false);
  return verdict;
}

}  // namespace kestrel::print
