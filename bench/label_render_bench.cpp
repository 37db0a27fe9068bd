// Rendering labels: the product label and a 100 × 100 mm shipping-style label, at 203 and
// 300 dpi, with and without the 1-bit conversion; ZPL for the whole path.
#include "document/element_factory.h"
#include "document/sample_templates.h"
#include "print/printer_commands.h"
#include "render/font_setup.h"
#include "render/label_renderer.h"
#include "render/mono_bitmap.h"

#include <benchmark/benchmark.h>

using namespace kestrel;

namespace {

// Builds a 100 × 100 mm shipping-style label in code: three top-aligned text blocks of 8, 11 and
// 7.5 pt, one barcode element with its default kind spanning 84 × 22 mm, and a row of three
// symbols along the bottom edge.
document::LabelTemplate shippingLabel() {
  document::LabelTemplate t = document::newTemplate(100, 100);
  // Each text element gets its box from x, y, w, h and a point size, and is aligned to the top, so
  // a two-line text starts at the box's top edge however tall the box is.
  auto text = [](double x, double y, double w, double h, const char* content, double pt) {
    document::LabelElement e = document::makeElement(document::ElementType::Text);
    e.x = x;
    e.y = y;
    e.w = w;
    e.h = h;
    e.text()->text = QString::fromUtf8(content);
    e.text()->fontSize = pt;
    e.text()->vAlign = QStringLiteral("top");
    return e;
  };
  t.elements.append(text(4, 3, 20, 5, "收件人", 8));
  t.elements.append(
      text(4, 8, 92, 14, "张三  138 0000 0000\n某省某市某区某街道 88 号 某某大厦 12 层", 11));
  t.elements.append(
      text(4, 30, 92, 9, "某某电子商务有限公司  0755-0000 0000\n某省某市某区工业园 3 栋", 7.5));
  document::LabelElement code = document::makeElement(document::ElementType::Barcode);
  code.x = 8;
  code.y = 60;
  code.w = 84;
  code.h = 22;
  code.barcode()->value = QStringLiteral("SF1234567890123");
  t.elements.append(code);
  // Three 10 mm symbols sit on a 13 mm pitch at y 86: x is 4, 17 and 30, which leaves a 3 mm gap
  // between neighbours.
  for (int i = 0; i < 3; ++i) {
    const char* ids[] = {"fragile", "this-way-up", "keep-dry"};
    document::LabelElement symbol = document::makeElement(document::ElementType::Symbol);
    symbol.x = 4 + 13 * i;
    symbol.y = 86;
    symbol.w = symbol.h = 10;
    symbol.symbol()->symbolId = QString::fromLatin1(ids[i]);
    t.elements.append(symbol);
  }
  return t;
}

// One body serves all four render variants; state.range(0) is the dpi passed by Arg (203 or 300).
// Font substitutions are installed before the loop, so their setup is not timed.
void render(benchmark::State& state, const document::LabelTemplate& tpl, bool mono) {
  render::installFontSubstitutions();
  const double dpi = static_cast<double>(state.range(0));
  for (auto _ : state) {
    QImage image = render::renderLabel(tpl, std::nullopt, dpi);
    // With mono, the 1-bit conversion of each fresh image is timed as well, so a Mono result minus
    // its plain twin gives the conversion's cost at that dpi.
    if (mono) benchmark::DoNotOptimize(render::toMonoBitmap(image));
    benchmark::DoNotOptimize(image);
  }
  // One iteration is one label, so kIsRate turns the iteration count into labels per second.
  state.counters["labels/s"] = benchmark::Counter(state.iterations(), benchmark::Counter::kIsRate);
}

void BM_ProductLabel(benchmark::State& state) {
  render(state, document::sampleProductLabel(), false);
}
void BM_ProductLabelMono(benchmark::State& state) {
  render(state, document::sampleProductLabel(), true);
}
void BM_ShippingLabel(benchmark::State& state) {
  render(state, shippingLabel(), false);
}
void BM_ShippingLabelMono(benchmark::State& state) {
  render(state, shippingLabel(), true);
}

// The whole path for one label at a fixed 203 dpi: render, then build ZPL with compress set, which
// is the Z64 encoding.
void BM_ProductLabelToZ64(benchmark::State& state) {
  render::installFontSubstitutions();
  const auto tpl = document::sampleProductLabel();
  print::CommandSettings settings;
  settings.compress = true;
  for (auto _ : state)
    benchmark::DoNotOptimize(
        print::buildZpl(render::renderLabel(tpl, std::nullopt, 203), settings));
  state.counters["labels/s"] = benchmark::Counter(state.iterations(), benchmark::Counter::kIsRate);
}

}  // namespace

// Each variant runs once at 203 and once at 300 dpi; render reads the value through
// state.range(0).
BENCHMARK(BM_ProductLabel)->Arg(203)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductLabelMono)->Arg(203)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShippingLabel)->Arg(203)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShippingLabelMono)->Arg(203)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductLabelToZ64)->Unit(benchmark::kMillisecond);
