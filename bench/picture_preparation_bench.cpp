// Picture preparation at its limits: a 3000 × 2000 photo (decode, trim, scale, JPEG ladder) and
// the background knockout of a 2400 × 2400 picture whose background reaches every pixel.
#include "import/picture_preparation.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>

namespace {

// Fills the image with gradients plus per-pixel noise from a linear congruential generator seeded
// with 7, so every run gets the same picture. seed >> 26 keeps the top 6 bits, which gives noise
// from 0 to 63.
QImage noisyPhoto(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  quint32 seed = 7;
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int noise = int(seed >> 26);
      row[x] = qRgb((x / 12 + noise) % 256, (y / 8 + noise) % 256, (x + y) / 20 % 256);
    }
  }
  return image;
}

void BM_PrepareLargePhoto(benchmark::State& state) {
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  // The photo is encoded to JPEG once, outside the loop, so each iteration starts from the same
  // compressed bytes and times only the preparation.
  noisyPhoto(3000, 2000).save(&buffer, "JPEG", 92);
  kestrel::import::PreparationInput input;
  input.bytes = jpeg;
  for (auto _ : state) {
    auto prepared = kestrel::import::preparePicture(input);
    benchmark::DoNotOptimize(prepared);
  }
}
BENCHMARK(BM_PrepareLargePhoto)->Unit(benchmark::kMillisecond);

// An opaque, all-white 2400 × 2400 picture: every pixel has the background colour, so the knockout
// has to cover the whole image.
void BM_KnockoutWholePicture(benchmark::State& state) {
  QImage white(2400, 2400, QImage::Format_ARGB32);
  white.fill(Qt::white);
  for (auto _ : state) {
    auto knocked = kestrel::import::knockOutBackground(white);
    benchmark::DoNotOptimize(knocked);
  }
}
BENCHMARK(BM_KnockoutWholePicture)->Unit(benchmark::kMillisecond);

}  // namespace
