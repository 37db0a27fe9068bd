// ZPL/TSPL building from a 1-bit label: hexadecimal against Z64, labels per second and bytes.
#include "print/printer_commands.h"
#include "print/zlib_compress.h"
#include "render/mono_bitmap.h"

#include <QPainter>

#include <benchmark/benchmark.h>

#include <zlib.h>

namespace {

// A 100 × 150 mm shipping-style label at 203 dpi: text-like stripes, a bar pattern, boxes.
QImage shippingLabel() {
  // 800 × 1200 px matches 100 × 150 mm at 203 dpi: 100 / 25.4 × 203 ≈ 799 and 150 / 25.4 × 203 ≈
  // 1199.
  QImage image(800, 1200, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter p(&image);
  // Antialiasing leaves grey edge pixels on the frame and the text, so the bitmap is not already
  // black and white.
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 3));
  p.drawRect(20, 20, 760, 1160);
  // 40 bars 3 to 5 px wide (i % 3 + 3) on a 17 px pitch, running from x 60 to 60 + 39 × 17 = 723.
  for (int i = 0; i < 40; ++i) p.fillRect(60 + i * 17, 700, (i % 3) + 3, 220, Qt::black);
  // If this family is not installed, Qt substitutes another, so the text pixels and byte counts
  // can differ between machines.
  QFont font(QStringLiteral("Noto Sans CJK SC"));
  font.setPixelSize(36);
  p.setFont(font);
  for (int line = 0; line < 12; ++line)
    p.drawText(60, 80 + line * 48,
               QStringLiteral("收件人 张三 138 0000 0000 某省某市某区 %1").arg(line));
  return image;
}

// The same label is encoded as hex or as Z64 depending on compress. bytes keeps the size of the
// last program in QString characters.
void zpl(benchmark::State& state, bool compress) {
  const QImage label = shippingLabel();
  kestrel::print::CommandSettings settings;
  settings.widthMm = 100;
  settings.heightMm = 150;
  settings.compress = compress;
  qsizetype bytes = 0;
  for (auto _ : state) {
    const QString program = kestrel::print::buildZpl(label, settings);
    bytes = program.size();
    benchmark::DoNotOptimize(program);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["labels/s"] = benchmark::Counter(state.iterations(), benchmark::Counter::kIsRate);
}

void BM_ZplHex(benchmark::State& state) {
  zpl(state, false);
}
void BM_ZplZ64(benchmark::State& state) {
  zpl(state, true);
}

// Builds TSPL for the same 100 × 150 mm label; no byte counter is kept here.
void BM_Tspl(benchmark::State& state) {
  const QImage label = shippingLabel();
  kestrel::print::CommandSettings settings;
  settings.widthMm = 100;
  settings.heightMm = 150;
  for (auto _ : state) benchmark::DoNotOptimize(kestrel::print::buildTspl(label, settings));
  state.counters["labels/s"] = benchmark::Counter(state.iterations(), benchmark::Counter::kIsRate);
}

// The label is converted to ARGB32 first, so the timed conversion starts from non-premultiplied
// pixels.
void BM_ToMonoBitmap(benchmark::State& state) {
  const QImage label = shippingLabel().convertToFormat(QImage::Format_ARGB32);
  for (auto _ : state) benchmark::DoNotOptimize(kestrel::render::toMonoBitmap(label));
  state.counters["labels/s"] = benchmark::Counter(state.iterations(), benchmark::Counter::kIsRate);
}

// The Z64 deflate alone at each level, on the label's 1-bit bits: the time against the size
// that chose the level programs use (7).
void BM_Z64DeflateLevel(benchmark::State& state) {
  // The bitmap is made once outside the loop. Each iteration compresses the same bits at
  // state.range(0), and bytes records the packed size for that level to weigh against its time.
  const kestrel::render::MonoBitmap mono = kestrel::render::toMonoBitmap(shippingLabel());
  const int level = int(state.range(0));
  qsizetype size = 0;
  for (auto _ : state) {
    const QByteArray packed =
        kestrel::print::zlibCompress(mono.bits.constData(), mono.bits.size(), level);
    size = packed.size();
    benchmark::DoNotOptimize(packed.data());
  }
  state.counters["bytes"] = double(size);
}

// zlib's own level 6, what Z64 used before: the reference for time and size.
void BM_Z64ZlibLevel6(benchmark::State& state) {
  const kestrel::render::MonoBitmap mono = kestrel::render::toMonoBitmap(shippingLabel());
  uLongf size = 0;
  // The buffer is sized by compressBound, zlib's worst case, so compress2 always has room. size is
  // reset on every pass because compress2 overwrites it with the actual packed length.
  QByteArray packed(qsizetype(compressBound(uLong(mono.bits.size()))), Qt::Uninitialized);
  for (auto _ : state) {
    size = uLongf(packed.size());
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
              reinterpret_cast<const Bytef*>(mono.bits.constData()), uLong(mono.bits.size()), 6);
    benchmark::DoNotOptimize(packed.data());
  }
  state.counters["bytes"] = double(size);
}

// From a rendered label to its program's bytes, the path every ZPL/TSPL job takes per label.
void BM_ZplBytesZ64(benchmark::State& state) {
  // The same settings as BM_ZplZ64, with compress on, but built through buildZplBytes.
  const QImage label = shippingLabel();
  kestrel::print::CommandSettings settings;
  settings.widthMm = 100;
  settings.heightMm = 150;
  settings.compress = true;
  for (auto _ : state) benchmark::DoNotOptimize(kestrel::print::buildZplBytes(label, settings));
}

// compress is not set here, so the default in CommandSettings decides the encoding.
void BM_ZplBytesHex(benchmark::State& state) {
  const QImage label = shippingLabel();
  kestrel::print::CommandSettings settings;
  settings.widthMm = 100;
  settings.heightMm = 150;
  for (auto _ : state) benchmark::DoNotOptimize(kestrel::print::buildZplBytes(label, settings));
}

}  // namespace

// DenseRange runs one benchmark for each deflate level from 1 to 9.
BENCHMARK(BM_Z64DeflateLevel)->DenseRange(1, 9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Z64ZlibLevel6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZplBytesZ64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZplBytesHex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZplHex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZplZ64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tspl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToMonoBitmap)->Unit(benchmark::kMillisecond);
