// Pixel rules of driver pages, in integer arithmetic so every backend draws the same bytes.
#include "host/print/page_image.h"

#include <QBuffer>
#include <QImageReader>

namespace kestrel::host::print {

Result<QImage> decodePagePng(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  // Only PNG is a page image; the reader's allocation limit guards against absurd sizes.
  QImageReader reader(&buffer, "png");
  reader.setDecideFormatFromContent(false);
  QImage image = reader.read();
  if (image.isNull()) return fail(reader.errorString());
  return image.convertToFormat(QImage::Format_RGBA8888);
}

QImage turnClockwise(const QImage& rgba) {
  const int w = rgba.width();
  const int h = rgba.height();
  QImage turned(h, w, rgba.format());
  for (int y = 0; y < h; ++y) {
    const auto* source = reinterpret_cast<const quint32*>(rgba.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      reinterpret_cast<quint32*>(turned.scanLine(x))[h - 1 - y] = source[x];
    }
  }
  return turned;
}

QImage toDeviceBitmap(const QImage& rgba, std::optional<quint8> threshold) {
  QImage out(rgba.width(), rgba.height(), QImage::Format_RGB32);
  for (int y = 0; y < rgba.height(); ++y) {
    const uchar* in = rgba.constScanLine(y);
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < rgba.width(); ++x, in += 4) {
      const int a = in[3];
      auto over = [a](int c) { return (c * a + (255 - a) * 255) / 255; };
      int r = over(in[0]);
      int g = over(in[1]);
      int b = over(in[2]);
      if (threshold) {
        const int luminance = (299 * r + 587 * g + 114 * b) / 1000;
        r = g = b = luminance >= *threshold ? 255 : 0;
      }
      row[x] = qRgb(r, g, b);
    }
  }
  return out;
}

}  // namespace kestrel::host::print
