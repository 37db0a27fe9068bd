// Text layout of long texts: one unbroken word and a full spreadsheet cell of prose, wrapped and
// auto-shrunk in a label-sized box. Both used to grow with the square of the length.
#include "render/text_layout.h"

#include <benchmark/benchmark.h>

using namespace kestrel;

namespace {

QString longText(bool spaces, int length) {
  QString text;
  text.reserve(length);
  const QString words = QStringLiteral("批号生产日期 Lot 2026-10 ");
  for (int i = 0; text.size() < length; ++i) {
    const QChar c = words[i % words.size()];
    text += (!spaces && c == u' ') ? QChar(u'x') : c;
  }
  return text;
}

void BM_WrapLongText(benchmark::State& state) {
  const QString text = longText(state.range(1) != 0, int(state.range(0)));
  render::TextStyle style;
  style.pixelSize = 24;
  for (auto _ : state) benchmark::DoNotOptimize(render::layoutText(text, style, 400, -1));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WrapLongText)
    ->ArgsProduct({{2000, 8000, 32000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_FitLongText(benchmark::State& state) {
  const QString text = longText(false, int(state.range(0)));
  render::TextStyle style;
  style.pixelSize = 24;
  for (auto _ : state) benchmark::DoNotOptimize(render::fittedTextSize(text, style, 400, 300));
}
BENCHMARK(BM_FitLongText)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace
