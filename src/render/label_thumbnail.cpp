// Library thumbnails through the one label renderer.
#include "render/label_thumbnail.h"

#include "render/label_renderer.h"

#include <QBuffer>

#include <algorithm>
#include <cmath>

namespace kestrel::render {
namespace {

// A label too large for a thumbnail at the lowest resolution is not drawn at all.
constexpr int kMaxThumbnailSide = 4000;

}  // namespace

double thumbnailDpi(const document::LabelTemplate& tpl, int size) {
  const double longer = std::max(tpl.label.widthMm, tpl.label.heightMm);
  if (!std::isfinite(longer) || longer <= 0) return 20;
  // For example, a 60×40 mm label at size 240 gets 25.4×240/60 = 101.6 dpi. A 1000 mm side would
  // give 6.1 and is raised to 20.
  return std::clamp(25.4 * size / longer, 20.0, 300.0);
}

QImage renderThumbnailImage(const document::LabelTemplate& tpl, int size,
                            const document::Json& counterStates) {
  const double dpi = thumbnailDpi(tpl, size);
  const double w = tpl.label.widthMm, h = tpl.label.heightMm;
  // The 20 dpi floor can still leave a long side above 4000 px. For example, 6000 mm at 20 dpi is
  // about 4724 px, so such a label gives a null image instead of a huge render.
  if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0 ||
      w / 25.4 * dpi > kMaxThumbnailSide || h / 25.4 * dpi > kMaxThumbnailSide)
    return {};
  RenderOptions options;
  options.counterStates = counterStates;
  return renderLabel(tpl, std::nullopt, dpi, options);
}

QString renderThumbnail(const document::LabelTemplate& tpl, int size,
                        const document::Json& counterStates) {
  const QImage image = renderThumbnailImage(tpl, size, counterStates);
  if (image.isNull()) return {};
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  // JPEG has no alpha, so the image is flattened to RGB32 first. A failed save returns empty, the
  // same as an undrawable label.
  if (!image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPG", 80)) return {};
  return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(jpeg.toBase64());
}

}  // namespace kestrel::render
