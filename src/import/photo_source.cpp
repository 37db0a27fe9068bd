/*
 * Turns picture bytes, or an image already in memory, into a PhotoSource. loadPhoto decodes with
 * Qt's image reader and refuses an oversized declared size before decoding. It then passes the
 * picture and the resolution read from the raw header to photoFromImage. photoFromImage scales the
 * picture down to at most kMaxPhotoSide on its longer side and paints it onto white. It rescales
 * the resolution by the same factor, so the resolution stays true for the stored image.
 */
#include "import/photo_source.h"

#include "import/photo_resolution.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kestrel::import {

namespace {

// The suffix is only a hint, because loadPhoto also lets the reader decide from content; an
// unknown suffix falls back to PNG.
QByteArray formatForName(const QString& name) {
  const QString suffix = QFileInfo(name).suffix().toLower();
  if (suffix == u"jpg" || suffix == u"jpeg") return "jpeg";
  if (suffix == u"bmp") return "bmp";
  if (suffix == u"webp") return "webp";
  return "png";
}

}  // namespace

PhotoSource photoFromImage(const QImage& image, const QString& name,
                           std::optional<double> pxPerMm) {
  const int longer = std::max(image.width(), image.height());
  // Example: a 6400 × 4000 picture gives scale 0.5 and a 3200 × 2000 output. Anything at or under
  // the limit keeps scale 1, so it is never enlarged.
  const double scale = longer > kMaxPhotoSide ? double(kMaxPhotoSide) / longer : 1.0;
  // The floor of 1 keeps an extreme aspect ratio from rounding a side to zero pixels.
  const int w = std::max(1, int(std::lround(image.width() * scale)));
  const int h = std::max(1, int(std::lround(image.height() * scale)));
  QImage out(w, h, QImage::Format_RGB32);
  // Filling before drawing flattens any transparent areas onto white in the opaque RGB32 result.
  out.fill(Qt::white);
  QPainter painter(&out);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRectF(0, 0, w, h), image);
  painter.end();
  PhotoSource source{name, out, std::nullopt};
  // The width ratio carries the resolution over: 10 px/mm at 6400 px wide becomes 5 px/mm at 3200.
  if (pxPerMm) source.pxPerMm = *pxPerMm * (double(w) / image.width());
  return source;
}

host::Result<PhotoSource> loadPhoto(const QByteArray& bytes, const QString& name) {
  const QString failed = QStringLiteral("图片无法解码");
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, formatForName(name));
  reader.setDecideFormatFromContent(true);
  // Phone photos are stored sideways with an orientation tag; the user sees them upright.
  reader.setAutoTransform(true);
  // The size is asked before read(), so a picture declaring too many pixels is refused without
  // decoding. When no valid size is declared, only the allocation limit below guards memory.
  const QSize declared = reader.size();
  if (declared.isValid() && qint64(declared.width()) * declared.height() > kMaxPhotoPixels)
    return host::fail(failed + QStringLiteral("：图片有 %1 × %2 像素，超过 4000 万像素的上限")
                                   .arg(declared.width())
                                   .arg(declared.height()));
  // 40 M pixels × 4 bytes is 160,000,000 bytes; shifted right by 20 that is 152 MB, plus 1 gives
  // 153 MB.
  reader.setAllocationLimit(int((kMaxPhotoPixels * 4) >> 20) + 1);
  const QImage image = reader.read();
  if (image.isNull() || image.width() < 1 || image.height() < 1)
    return host::fail(failed + QStringLiteral("：") + reader.errorString());
  return photoFromImage(image, name, photoPxPerMm(bytes));
}

}  // namespace kestrel::import
