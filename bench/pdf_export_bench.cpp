// PDF export of a sheet job: a 70 × 42.3 mm label (text, Code 128, QR) on the 3 × 7 A4 sheet,
// 1 000 and 20 000 labels, as bitmaps at 300 dpi and as vector pages. Reports the wall time,
// labels per second, the job's peak memory (which must not grow with the label count: pages are
// streamed to disk) and the file size.
#include "document/element_factory.h"
#include "host/command_table.h"
#include "print/print_job.h"
#include "render/font_setup.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using namespace kestrel;

// Reads one field of /proc/self/status, whose lines look like "VmRSS:   12345 kB": the text after
// the key is trimmed, split on spaces, and the first piece is parsed as kB. Returns 0 when the
// file cannot be opened or the key is absent.
long procStatusKb(const char* key) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(key))
      return line.mid(int(strlen(key))).trimmed().split(' ').value(0).toLong();
  return 0;
}

// Writing 5 to clear_refs resets VmHWM to the current resident size on Linux, so the peak read
// after the job belongs to this run and not to earlier benchmarks in the same process. If the file
// cannot be opened, the peak stays the whole process's peak.
void resetPeak() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

// A 70 × 42.3 mm label laid out 3 across and 7 down: 7 × 42.3 = 296.1 mm plus the 0.45 mm top and
// bottom margins comes to 297 mm, the height of an A4 page.
document::LabelTemplate sheetLabel() {
  document::LabelTemplate tpl = document::newTemplate(70, 42.3);
  tpl.name = QStringLiteral("货架标签");
  tpl.sheet.mode = QStringLiteral("sheet");
  tpl.sheet.cols = 3;
  tpl.sheet.rows = 7;
  tpl.sheet.marginTopMm = 0.45;
  tpl.sheet.marginBottomMm = 0.45;
  document::LabelElement name = document::makeElement(document::ElementType::Text);
  name.x = 3;
  name.y = 2.5;
  name.w = 64;
  name.h = 8;
  // The {{…}} placeholders name the columns that rows() supplies.
  name.text()->text = QStringLiteral("{{品名}} · {{规格}}");
  name.text()->fontSize = 11;
  document::LabelElement code = document::makeElement(document::ElementType::Barcode);
  code.x = 3;
  code.y = 13;
  code.w = 40;
  code.h = 24;
  code.barcode()->value = QStringLiteral("{{条码}}");
  // Both codes are barcode elements: code keeps its default kind, while qr is switched to qrcode
  // and given a 21 × 21 square box.
  document::LabelElement qr = document::makeElement(document::ElementType::Barcode);
  qr.x = 46;
  qr.y = 13;
  qr.w = 21;
  qr.h = 21;
  qr.barcode()->kind = QStringLiteral("qrcode");
  qr.barcode()->value = QStringLiteral("{{网址}}");
  tpl.elements = {name, code, qr};
  return tpl;
}

// Names repeat every 97 rows and sizes cycle through 250, 500, 750 and 1000 (250 + i % 4 * 250),
// while barcode and link are unique per row; for i = 42 the barcode is 69012345 followed by 00042.
data::DataSource rows(int count) {
  data::DataSource source;
  source.columns = {QStringLiteral("品名"), QStringLiteral("规格"), QStringLiteral("条码"),
                    QStringLiteral("网址")};
  for (int i = 0; i < count; ++i) {
    data::DataRow row;
    row.set(QStringLiteral("品名"), QStringLiteral("有机燕麦片 %1 号").arg(i % 97));
    row.set(QStringLiteral("规格"), QStringLiteral("%1g/袋").arg(250 + i % 4 * 250));
    row.set(QStringLiteral("条码"), QStringLiteral("69012345%1").arg(i, 5, 10, QLatin1Char('0')));
    row.set(QStringLiteral("网址"), QStringLiteral("https://example.com/p/%1").arg(i));
    source.rows.append(row);
  }
  return source;
}

void exportPdf(benchmark::State& state, bool vector) {
  render::installFontSubstitutions();
  print::PrintJobRequest request;
  request.tpl = sheetLabel();
  request.dataset = rows(int(state.range(0)));
  request.action = print::JobAction::Pdf;
  request.settings.dpi = 300;
  request.pdfVector = vector;
  // Rendering is fixed at two threads, so the label rate does not scale with the machine's core
  // count.
  request.renderThreads = 2;
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("labels.pdf"));
  print::JobHooks hooks;
  // The path offer is answered with the temporary file. QTemporaryDir deletes the folder when this
  // function returns, which is after file_MB has read the size.
  hooks.choosePdfPath = [&](const print::PdfOffer&) { return std::optional<QString>(path); };
  host::CommandTable table;  // a PDF export never calls the host
  print::CommandTablePrintHost unused(table);
  long labels = 0;
  // The peak is reset and the resident size sampled only after the dataset is built, so
  // peak_over_start_MB counts the job's own growth and not the rows held in memory.
  resetPeak();
  const long baseKb = procStatusKb("VmRSS:");
  for (auto _ : state) {
    const print::JobResult result = print::runPrintJob(request, unused, hooks);
    // A failed job marks the benchmark as skipped with the job's message, but its result.labels is
    // still added to the count.
    if (!result.ok()) state.SkipWithError(result.message.toStdString().c_str());
    labels += result.labels;
  }
  state.counters["labels/s"] = benchmark::Counter(double(labels), benchmark::Counter::kIsRate);
  state.counters["peak_MB"] = double(procStatusKb("VmHWM:")) / 1024.0;
  state.counters["peak_over_start_MB"] = double(procStatusKb("VmHWM:") - baseKb) / 1024.0;
  state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
}

void BM_PdfExportRaster300(benchmark::State& state) {
  exportPdf(state, false);
}

void BM_PdfExportVector(benchmark::State& state) {
  exportPdf(state, true);
}

}  // namespace

// One iteration per size, timed on the wall clock: a run is a whole job, and the rendering
// threads' work would not show in the main thread's CPU time.
BENCHMARK(BM_PdfExportRaster300)
    ->Arg(1000)
    ->Arg(20000)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(BM_PdfExportVector)
    ->Arg(1000)
    ->Arg(20000)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();
