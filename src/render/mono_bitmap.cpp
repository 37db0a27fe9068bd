// The threshold rule, in one pass over the pixels, eight at a time.
#include "render/mono_bitmap.h"

#include <algorithm>

namespace kestrel::render {

namespace {

// L' = L·a + 255·(1 − a) < t  ⇔  L·A + 255·(255 − A) < t·255, with L = 0.299R + 0.587G + 0.114B
// scaled by 1000 so the comparison stays in integers and is exact. For an opaque pixel this is
// L·1000 < t·1000, which the fast path below tests.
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
  if (all == 0xffffffffu) return 0;  // white paper: most of a label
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

}  // namespace

MonoBitmap toMonoBitmap(const QImage& source, int threshold) {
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
  const qint64 limit = static_cast<qint64>(threshold) * 255 * 1000;
  // Luminance × 1000 lies in 0..255000, so clamping keeps the opaque test exact for any threshold.
  const quint32 opaqueLimit = static_cast<quint32>(std::clamp(threshold, 0, 256)) * 1000;
  const int whole = mono.width / 8;
  auto* out = reinterpret_cast<quint8*>(mono.bits.data());
  for (int y = 0; y < mono.height; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    quint8* dst = out + qsizetype(y) * mono.bytesPerRow;
    for (int b = 0; b < whole; ++b)
      dst[b] = packEight(row + b * 8, premultiplied, limit, opaqueLimit);
    for (int x = whole * 8; x < mono.width; ++x)
      if (blackAnyAlpha(row[x], premultiplied, limit))
        dst[x >> 3] |= static_cast<quint8>(0x80 >> (x & 7));
  }
  return mono;
}

QImage monoToImage(const MonoBitmap& mono) {
  QImage image(mono.width, mono.height, QImage::Format_Mono);
  image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
  for (int y = 0; y < mono.height; ++y)
    memcpy(image.scanLine(y), mono.bits.constData() + y * mono.bytesPerRow, mono.bytesPerRow);
  return image;
}

}  // namespace kestrel::render
