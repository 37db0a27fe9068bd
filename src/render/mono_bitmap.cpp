// The threshold rule, in one pass over the pixels, eight at a time. On x86-64 opaque rows go
// through SSE2 or AVX2 without a branch per byte (a rendered label is opaque throughout); rows
// with any translucent pixel, and other processors, take the exact scalar path.
#include "render/mono_bitmap.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KESTREL_MONO_X86 1
#include <immintrin.h>
#endif

namespace kestrel::render {

namespace {

// L' = L·a + 255·(1 − a) < t  ⇔  L·A + 255·(255 − A) < t·255, with L = 0.299R + 0.587G + 0.114B
// scaled by 1000 so the comparison stays in integers and is exact. For an opaque pixel this is
// L·1000 < t·1000, which the fast paths test.
inline bool blackAnyAlpha(QRgb pixel, bool premultiplied, qint64 limit) {
  const QRgb p = premultiplied && qAlpha(pixel) != 255 ? qUnpremultiply(pixel) : pixel;
  const qint64 a = qAlpha(p);
  const qint64 l = 299 * qRed(p) + 587 * qGreen(p) + 114 * qBlue(p);
  return l * a + 255 * 1000 * (255 - a) < limit;
}

inline quint32 luminance1000(QRgb p) {
  return 299 * ((p >> 16) & 0xff) + 587 * ((p >> 8) & 0xff) + 114 * (p & 0xff);
}

// Eight pixels to one byte, most significant bit leftmost.
inline quint8 packEight(const QRgb* p, bool premultiplied, qint64 limit, quint32 opaqueLimit) {
  const quint32 all = p[0] & p[1] & p[2] & p[3] & p[4] & p[5] & p[6] & p[7];
  // White paper, most of a label (a threshold above 255 blackens even white).
  if (all == 0xffffffffu && opaqueLimit <= 255000) return 0;
  quint8 byte = 0;
  if ((all >> 24) == 0xff) {  // opaque: premultiplied or not, the colour is as stored
    for (int i = 0; i < 8; ++i)
      byte |= static_cast<quint8>((luminance1000(p[i]) < opaqueLimit) << (7 - i));
  } else {
    for (int i = 0; i < 8; ++i)
      byte |= static_cast<quint8>(blackAnyAlpha(p[i], premultiplied, limit) << (7 - i));
  }
  return byte;
}

struct RowRule {
  bool premultiplied = false;
  qint64 limit = 0;         // for any alpha
  quint32 opaqueLimit = 0;  // for opaque pixels
};

void packRowScalar(const QRgb* row, int whole, quint8* dst, const RowRule& rule) {
  for (int b = 0; b < whole; ++b)
    dst[b] = packEight(row + b * 8, rule.premultiplied, rule.limit, rule.opaqueLimit);
}

#ifdef KESTREL_MONO_X86

// The vector paths yield pixel i in bit i; the bitmap wants pixel 0 in the top bit.
constexpr std::array<quint8, 256> kReversed = [] {
  std::array<quint8, 256> table{};
  for (int i = 0; i < 256; ++i)
    for (int bit = 0; bit < 8; ++bit)
      if (i & (1 << bit)) table[i] = static_cast<quint8>(table[i] | (0x80 >> bit));
  return table;
}();

// Four pixels' luminance × 1000 against the limit: bit i set when pixel i is black.
inline int blackFourSse2(__m128i pixels, __m128i weights, __m128i limit) {
  const __m128i zero = _mm_setzero_si128();
  // Bytes B G R A widened to 16 bits; madd gives B·114 + G·587 and R·299 + A·0 per pixel.
  const __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi8(pixels, zero), weights);
  const __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi8(pixels, zero), weights);
  const __m128 even =
      _mm_shuffle_ps(_mm_castsi128_ps(lo), _mm_castsi128_ps(hi), _MM_SHUFFLE(2, 0, 2, 0));
  const __m128 odd =
      _mm_shuffle_ps(_mm_castsi128_ps(lo), _mm_castsi128_ps(hi), _MM_SHUFFLE(3, 1, 3, 1));
  const __m128i luminance = _mm_add_epi32(_mm_castps_si128(even), _mm_castps_si128(odd));
  return _mm_movemask_ps(_mm_castsi128_ps(_mm_cmplt_epi32(luminance, limit)));
}

// Packs an opaque row; false (the row untouched past what it wrote) when a pixel is translucent.
bool packOpaqueRowSse2(const QRgb* row, int whole, quint8* dst, quint32 opaqueLimit) {
  const __m128i weights = _mm_setr_epi16(114, 587, 299, 0, 114, 587, 299, 0);
  const __m128i limit = _mm_set1_epi32(static_cast<int>(opaqueLimit));
  __m128i alpha = _mm_set1_epi32(-1);
  for (int b = 0; b < whole; ++b) {
    const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + b * 8));
    const __m128i right = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + b * 8 + 4));
    alpha = _mm_and_si128(alpha, _mm_and_si128(left, right));
    dst[b] = kReversed[blackFourSse2(left, weights, limit) |
                       (blackFourSse2(right, weights, limit) << 4)];
  }
  // Alpha bytes of the AND of every pixel: 0xff only if every pixel is opaque.
  return (_mm_movemask_epi8(_mm_cmpeq_epi8(alpha, _mm_set1_epi32(-1))) & 0x8888) == 0x8888;
}

__attribute__((target("avx2"))) bool packOpaqueRowAvx2(const QRgb* row, int whole, quint8* dst,
                                                       quint32 opaqueLimit) {
  const __m256i weights =
      _mm256_setr_epi16(114, 587, 299, 0, 114, 587, 299, 0, 114, 587, 299, 0, 114, 587, 299, 0);
  const __m256i limit = _mm256_set1_epi32(static_cast<int>(opaqueLimit));
  const __m256i zero = _mm256_setzero_si256();
  __m256i alpha = _mm256_set1_epi32(-1);
  for (int b = 0; b < whole; ++b) {
    const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + b * 8));
    alpha = _mm256_and_si256(alpha, pixels);
    // Per 128-bit half: pixels 0–3 and 4–7; hadd joins each pixel's two products in order.
    const __m256i lo = _mm256_madd_epi16(_mm256_unpacklo_epi8(pixels, zero), weights);
    const __m256i hi = _mm256_madd_epi16(_mm256_unpackhi_epi8(pixels, zero), weights);
    const __m256i luminance = _mm256_hadd_epi32(lo, hi);
    dst[b] =
        kReversed[_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(limit, luminance)))];
  }
  const __m256i opaque = _mm256_cmpeq_epi8(alpha, _mm256_set1_epi32(-1));
  return (static_cast<quint32>(_mm256_movemask_epi8(opaque)) & 0x88888888u) == 0x88888888u;
}

#endif

}  // namespace

namespace detail {

bool monoPathAvailable(MonoPath path) {
  switch (path) {
    case MonoPath::Scalar:
      return true;
#ifdef KESTREL_MONO_X86
    case MonoPath::Sse2:
      return true;
    case MonoPath::Avx2:
      return __builtin_cpu_supports("avx2");
#else
    case MonoPath::Sse2:
    case MonoPath::Avx2:
      return false;
#endif
  }
  return false;
}

MonoBitmap toMonoBitmap(const QImage& source, int threshold, MonoPath path) {
  // Rendered labels are premultiplied and opaque: read them in place (opaque pixels are the
  // same either way) instead of converting the whole image first.
  const bool premultiplied = source.format() == QImage::Format_ARGB32_Premultiplied;
  const QImage image = premultiplied || source.format() == QImage::Format_ARGB32
                           ? source
                           : source.convertToFormat(QImage::Format_ARGB32);
  MonoBitmap mono;
  mono.width = image.width();
  mono.height = image.height();
  mono.bytesPerRow = (mono.width + 7) / 8;
  mono.bits = QByteArray(mono.bytesPerRow * mono.height, '\0');
  RowRule rule;
  rule.premultiplied = premultiplied;
  rule.limit = static_cast<qint64>(threshold) * 255 * 1000;
  // Luminance × 1000 lies in 0..255000, so clamping keeps the opaque test exact for any threshold.
  rule.opaqueLimit = static_cast<quint32>(std::clamp(threshold, 0, 256)) * 1000;
  if (!monoPathAvailable(path)) path = MonoPath::Scalar;
  const int whole = mono.width / 8;
  auto* out = reinterpret_cast<quint8*>(mono.bits.data());
  for (int y = 0; y < mono.height; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    quint8* dst = out + qsizetype(y) * mono.bytesPerRow;
    bool done = false;
#ifdef KESTREL_MONO_X86
    if (path == MonoPath::Avx2)
      done = packOpaqueRowAvx2(row, whole, dst, rule.opaqueLimit);
    else if (path == MonoPath::Sse2)
      done = packOpaqueRowSse2(row, whole, dst, rule.opaqueLimit);
#endif
    if (!done) packRowScalar(row, whole, dst, rule);
    for (int x = whole * 8; x < mono.width; ++x)
      if (blackAnyAlpha(row[x], premultiplied, rule.limit))
        dst[x >> 3] |= static_cast<quint8>(0x80 >> (x & 7));
  }
  return mono;
}

}  // namespace detail

MonoBitmap toMonoBitmap(const QImage& image, int threshold) {
  static const detail::MonoPath fastest =
      detail::monoPathAvailable(detail::MonoPath::Avx2)   ? detail::MonoPath::Avx2
      : detail::monoPathAvailable(detail::MonoPath::Sse2) ? detail::MonoPath::Sse2
                                                          : detail::MonoPath::Scalar;
  return detail::toMonoBitmap(image, threshold, fastest);
}

QImage monoToImage(const MonoBitmap& mono) {
  QImage image(mono.width, mono.height, QImage::Format_Mono);
  image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
  for (int y = 0; y < mono.height; ++y)
    memcpy(image.scanLine(y), mono.bits.constData() + y * mono.bytesPerRow, mono.bytesPerRow);
  return image;
}

}  // namespace kestrel::render
