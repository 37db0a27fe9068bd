// The threshold rule, in one pass over the pixels.
#include "render/mono_bitmap.h"

namespace kestrel::render {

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
  // L' = L·a + 255·(1 − a) < t  ⇔  L·A + 255·(255 − A) < t·255, with L = 0.299R + 0.587G + 0.114B
  // scaled by 1000 so the comparison stays in integers and is exact.
  const qint64 limit = static_cast<qint64>(threshold) * 255 * 1000;
  auto* out = reinterpret_cast<quint8*>(mono.bits.data());
  for (int y = 0; y < mono.height; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    quint8* dst = out + y * mono.bytesPerRow;
    for (int x = 0; x < mono.width; ++x) {
      const QRgb p = premultiplied && qAlpha(row[x]) != 255 ? qUnpremultiply(row[x]) : row[x];
      const qint64 a = qAlpha(p);
      const qint64 l = 299 * qRed(p) + 587 * qGreen(p) + 114 * qBlue(p);
      if (l * a + 255 * 1000 * (255 - a) < limit)
        dst[x >> 3] |= static_cast<quint8>(0x80 >> (x & 7));
    }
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
