// Jobs at scale through the command line, as a user runs them: a CSV of the product label's six
// columns (generated here), or the xlsx `kestrel-cli data export` makes of it, to a Z64 command
// file with `kestrel-cli zpl --z64`, for 10 000, 100 000 and 1 000 000 rows. Reports labels per
// second end to end (reading and importing the sheet, rendering on every core, encoding, writing)
// and the peak memory of the run, which should grow only by the compact rows themselves.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs the command line and returns its exit code and peak resident memory in kB.
struct Run {
  int exitCode = -1;
  long peakKb = 0;
};

Run runCli(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string program = KESTREL_CLI;
  argv.push_back(program.data());
  std::vector<std::string> copies = args;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  Run run;
  int status = 0;
  rusage usage{};
  if (child > 0 && ::wait4(child, &status, 0, &usage) == child) {
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakKb = usage.ru_maxrss;
  }
  return run;
}

// Product rows as an export from a shop system would hold them: names and sizes repeat, batch
// numbers change every 500 rows, barcodes and links are unique.
QByteArray productCsv(int rows) {
  QByteArray csv = "品名,规格,批号,生产日期,条码,二维码\n";
  csv.reserve(qsizetype(rows) * 100);
  for (int i = 0; i < rows; ++i) {
    csv += "有机燕麦片 " + QByteArray::number(i % 97) + " 号," +
           QByteArray::number(250 + i % 4 * 250) + "g/袋,2026" +
           QByteArray::number(i / 500).rightJustified(4, '0') + "A,2026-10-" +
           QByteArray::number(1 + i % 28).rightJustified(2, '0') + ",69012345" +
           QByteArray::number(i).rightJustified(5, '0') + ",https://example.com/p/" +
           QByteArray::number(i) + '\n';
  }
  return csv;
}

void cliZ64File(benchmark::State& state, bool xlsx) {
  const int rows = int(state.range(0));
  QTemporaryDir folder;
  const std::string tpl = folder.filePath(QStringLiteral("product.label.json")).toStdString();
  const std::string csv = folder.filePath(QStringLiteral("rows.csv")).toStdString();
  const std::string data = xlsx ? folder.filePath(QStringLiteral("rows.xlsx")).toStdString() : csv;
  const QString out = folder.filePath(QStringLiteral("job.zpl"));
  if (runCli({"template", "new", "--sample", "-o", tpl}).exitCode != 0) {
    state.SkipWithError("kestrel-cli template new failed");
    return;
  }
  {
    QFile file(QString::fromStdString(csv));
    if (!file.open(QIODevice::WriteOnly) || file.write(productCsv(rows)) < 0) {
      state.SkipWithError("cannot write the CSV");
      return;
    }
  }
  if (xlsx && runCli({"data", "export", csv, "-o", data}).exitCode != 0) {
    state.SkipWithError("kestrel-cli data export failed");
    return;
  }
  Run run;
  for (auto _ : state) {
    run = runCli({"zpl", tpl, "--data", data, "--z64", "-o", out.toStdString()});
    if (run.exitCode != 0) state.SkipWithError("kestrel-cli zpl failed");
  }
  state.counters["labels/s"] =
      benchmark::Counter(double(rows) * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["peak_MB"] = double(run.peakKb) / 1024.0;
  state.counters["data_MB"] = double(QFileInfo(QString::fromStdString(data)).size()) / 1e6;
  state.counters["file_MB"] = double(QFileInfo(out).size()) / 1e6;
}

void BM_CliZ64File(benchmark::State& state) {
  cliZ64File(state, false);
}
void BM_CliZ64FileXlsx(benchmark::State& state) {
  cliZ64File(state, true);
}

// 10 000, 100 000 and 1 000 000 rows, each run once: a run is a whole job.
void rowCounts(benchmark::internal::Benchmark* b) {
  b->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
}

}  // namespace

BENCHMARK(BM_CliZ64File)->Apply(rowCounts);
BENCHMARK(BM_CliZ64FileXlsx)->Apply(rowCounts);
