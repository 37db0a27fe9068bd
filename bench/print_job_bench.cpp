// Whole print jobs of the product label, one row per label: to a ZPL command file, and to the
// raw queue of the private test scheduler when it is running (scripts/test-services.sh).
// Reports labels per second end to end (label list, rendering on two threads, encoding, file
// or spooler) and the job's peak memory, for 1 000 and 10 000 rows to show it does not grow
// with the job.
#include "document/sample_templates.h"
#include "host/command_table.h"
#include "host/host_commands.h"
#include "print/print_job.h"
#include "render/font_setup.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using namespace kestrel;

kestrel::data::DataSource productRows(int rows) {
  data::DataSource source;
  source.columns = {QStringLiteral("品名"),     QStringLiteral("规格"), QStringLiteral("批号"),
                    QStringLiteral("生产日期"), QStringLiteral("条码"), QStringLiteral("二维码")};
  for (int i = 0; i < rows; ++i) {
    data::DataRow row;
    row.set(QStringLiteral("品名"), QStringLiteral("有机燕麦片 %1 号").arg(i % 97));
    row.set(QStringLiteral("规格"), QStringLiteral("%1g/袋").arg(250 + i % 4 * 250));
    row.set(QStringLiteral("批号"),
            QStringLiteral("2026%1A").arg(i / 500, 4, 10, QLatin1Char('0')));
    row.set(QStringLiteral("生产日期"),
            QStringLiteral("2026-10-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')));
    row.set(QStringLiteral("条码"), QStringLiteral("69012345%1").arg(i, 5, 10, QLatin1Char('0')));
    row.set(QStringLiteral("二维码"), QStringLiteral("https://example.com/p/%1").arg(i));
    source.rows.append(row);
  }
  return source;
}

// Resident set size values of this process in kB (VmRSS, or VmHWM for the peak).
long procStatusKb(const char* key) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(key))
      return line.mid(int(strlen(key))).trimmed().split(' ').value(0).toLong();
  return 0;
}

// Starts a new peak measurement (Linux: writing 5 to clear_refs resets VmHWM).
void resetPeak() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

print::PrintJobRequest productJob(int rows) {
  print::PrintJobRequest request;
  request.tpl = document::sampleProductLabel();
  request.dataset = productRows(rows);
  request.settings.printerDpi = 203;
  request.renderThreads = 2;
  return request;
}

void report(benchmark::State& state, long labels, long baseKb) {
  state.counters["labels/s"] = benchmark::Counter(double(labels), benchmark::Counter::kIsRate);
  state.counters["peak_MB"] = double(procStatusKb("VmHWM:")) / 1024.0;
  state.counters["peak_over_start_MB"] = double(procStatusKb("VmHWM:") - baseKb) / 1024.0;
}

void BM_PrintJobToZplFile(benchmark::State& state) {
  render::installFontSubstitutions();
  print::PrintJobRequest request = productJob(int(state.range(0)));
  request.action = print::JobAction::CommandFile;
  request.commandLanguage = QStringLiteral("zpl");
  QTemporaryDir folder;
  print::JobHooks hooks;
  hooks.saveCommandFile = print::saveCommandFileTo(folder.filePath(QStringLiteral("job.zpl")));
  host::CommandTable table;  // a command file never calls the host
  print::CommandTablePrintHost unused(table);
  long labels = 0;
  resetPeak();
  const long baseKb = procStatusKb("VmRSS:");
  for (auto _ : state) {
    const print::JobResult result = print::runPrintJob(request, unused, hooks);
    if (!result.ok()) state.SkipWithError(result.message.toStdString().c_str());
    labels += result.labels;
  }
  report(state, labels, baseKb);
  state.counters["file_MB"] =
      double(QFileInfo(folder.filePath(QStringLiteral("job.zpl"))).size()) / 1e6;
}

// The environment of the private scheduler, when scripts/test-services.sh runs it.
bool loadTestServices() {
  QString path = qEnvironmentVariable("KESTREL_TEST_SERVICES_ENV");
  if (path.isEmpty())
    path = QDir(QCoreApplication::applicationDirPath())
               .filePath(QStringLiteral("../test-services.env"));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  while (!file.atEnd()) {
    const QByteArray line = file.readLine().trimmed();
    const qsizetype eq = line.indexOf('=');
    if (eq > 0) qputenv(line.left(eq).constData(), line.mid(eq + 1));
  }
  return true;
}

void BM_PrintJobToRawQueue(benchmark::State& state) {
  if (!loadTestServices()) {
    state.SkipWithError("no test scheduler: start it with scripts/test-services.sh start");
    return;
  }
  render::installFontSubstitutions();
  host::CommandTable table;
  host::registerHostCommands(table);
  print::CommandTablePrintHost host(table);
  print::PrintJobRequest request = productJob(int(state.range(0)));
  request.settings.printer = qEnvironmentVariable("KESTREL_TEST_RAW_QUEUE");
  request.settings.mode = QStringLiteral("zpl");
  long labels = 0;
  resetPeak();
  const long baseKb = procStatusKb("VmRSS:");
  for (auto _ : state) {
    // Measured until the spooler holds the whole job; following it is waiting, not work.
    print::JobControl control;
    print::JobHooks hooks;
    hooks.reported = [&](const print::JobResult&) { control.stopFollowing(); };
    const print::JobResult result =
        print::runPrintJob(request, host, hooks, control, *print::systemJobClock());
    if (!result.ok()) state.SkipWithError(result.message.toStdString().c_str());
    labels += result.labels;
  }
  report(state, labels, baseKb);
}

}  // namespace

BENCHMARK(BM_PrintJobToZplFile)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(BM_PrintJobToRawQueue)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();
