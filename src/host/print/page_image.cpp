// Pixel rules of driver pages, in integer arithmetic so every backend draws the same bytes.
#include "host/print/page_image.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <climits>

namespace kestrel::host::print {

qint64 pageDecodeLimit(qint64 pagePixels) {
  constexpr qint64 kFloor = 32LL * 1024 * 1024;
  return std::max(kFloor, 2 * std::max<qint64>(pagePixels, 0));
}

Result<QImage> decodePagePng(const QByteArray& bytes, qint64 maxPixels) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  // Only PNG is a page image.
  QImageReader reader(&buffer, "png");
  reader.setDecideFormatFromContent(false);
  const QSize size = reader.size();
  if (size.isValid() && qint64(size.width()) * size.height() > maxPixels) {
    return fail(QStringLiteral("图片 %1×%2 像素，超过本页允许的 %3 像素")
                    .arg(size.width())
                    .arg(size.height())
                    .arg(maxPixels));
  }
  // The limit is the page's own (in MB of 32-bit pixels), not Qt's fixed 128 MB.
  reader.setAllocationLimit(int(std::min<qint64>((maxPixels * 4 >> 20) + 1, INT_MAX)));
  QImage image = reader.read();
  if (image.isNull()) return fail(reader.errorString());
  // In place where the decoder gave 32-bit pixels: one page in memory, not two.
  return std::move(image).convertToFormat(QImage::Format_RGBA8888);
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

QImage toDeviceBitmap(QImage rgba, std::optional<quint8> threshold) {
  // Each pixel is read before it is written, so the page converts over itself.
  QImage out = std::move(rgba);
  if (out.format() != QImage::Format_RGBA8888) out.convertTo(QImage::Format_RGBA8888);
  out.reinterpretAsFormat(QImage::Format_RGB32);
  const int width = out.width();
  for (int y = 0; y < out.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    const auto* in = reinterpret_cast<const uchar*>(row);
    for (int x = 0; x < width; ++x, in += 4) {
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
