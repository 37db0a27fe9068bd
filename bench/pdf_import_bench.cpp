// PDF import on hostile-sized pages: a page of 100 000 small curves (the artwork step is capped)
// and a page of 20 000 thin bars (the code detection).
#include "import/pdf_document.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QList>

namespace {

// Builds a minimal PDF 1.4 with four objects: catalog, page tree, one page whose MediaBox is w ×
// h, and the content stream. A cross-reference table follows, with each object's byte offset
// padded to 10 digits so that every entry line has the fixed width the format requires.
QByteArray onePagePdf(double w, double h, const QByteArray& content) {
  QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>",
                            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(w) +
                                " " + QByteArray::number(h) + "] /Contents 4 0 R >>",
                            "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" +
                                content + "\nendstream"};
  QByteArray pdf = "%PDF-1.4\n";
  QList<qsizetype> offsets;
  // Each offset is recorded before its object is appended, so object i + 1 starts at offsets[i].
  for (qsizetype i = 0; i < objects.size(); ++i) {
    offsets.append(pdf.size());
    pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const qsizetype xref = pdf.size();
  // Subsection "0 5" covers the free entry 0 and the four objects, which matches /Size 5 in the
  // trailer.
  pdf += "xref\n0 5\n0000000000 65535 f \n";
  for (qsizetype o : offsets) pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
  // startxref carries the byte offset of the xref keyword, which was taken before the table was
  // appended.
  pdf += "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
  return pdf;
}

// A failed open is treated as a build without PDF import and skips the benchmark. Only
// analyzePage(1) is inside the loop, so parsing the file is not timed.
void analyse(benchmark::State& state, const QByteArray& pdf) {
  auto doc = kestrel::import::PdfDocument::open(pdf);
  if (!doc) {
    state.SkipWithError("no PDF import in this build");
    return;
  }
  for (auto _ : state) {
    auto page = doc.value()->analyzePage(1);
    benchmark::DoNotOptimize(page);
  }
}

// 100 000 filled curve shapes on a 400-column grid, 1.4 by 2.6 units apart. The last row, i / 400
// = 249, sits at y = 5 + 249 × 2.6 = 652.4, and the last column at x = 563.6, both inside the 600
// × 700 page.
void BM_PdfPageOfManyCurves(benchmark::State& state) {
  QByteArray content = "0 0 0 rg\n";
  for (int i = 0; i < 100000; ++i) {
    const double x = 5 + (i % 400) * 1.4;
    const double y = 5 + (i / 400) * 2.6;
    content += QByteArray::number(x) + " " + QByteArray::number(y) + " m " +
               QByteArray::number(x + 1) + " " + QByteArray::number(y + 2) + " " +
               QByteArray::number(x + 1) + " " + QByteArray::number(y) + " " +
               QByteArray::number(x) + " " + QByteArray::number(y + 2) + " c f\n";
  }
  analyse(state, onePagePdf(600, 700, content));
}
BENCHMARK(BM_PdfPageOfManyCurves)->Unit(benchmark::kMillisecond)->Iterations(1);

// 20 000 bars, each 0.5 wide and 12 high, placed 500 to a row on a 1.1 pitch across 40 rows spaced
// 16 apart; the top row starts at y = 5 + 39 × 16 = 629 and ends at 641.
void BM_PdfPageOfManyBars(benchmark::State& state) {
  QByteArray content = "0 0 0 rg\n";
  for (int i = 0; i < 20000; ++i)
    content += QByteArray::number(5 + (i % 500) * 1.1) + " " +
               QByteArray::number(5 + (i / 500) * 16) + " 0.5 12 re f\n";
  analyse(state, onePagePdf(600, 700, content));
}
BENCHMARK(BM_PdfPageOfManyBars)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
