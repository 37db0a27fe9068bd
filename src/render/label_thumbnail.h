// Library thumbnails: the label drawn without a data row (defaults and system values) at a
// resolution that makes its longer side `size` pixels, as a JPEG data URL.
#pragma once

#include "document/label_template.h"

#include <QImage>
#include <QString>

namespace kestrel::render {

inline constexpr int kThumbnailSize = 240;

// 25.4 × size / the longer label side, kept within 20–300 dpi.
double thumbnailDpi(const document::LabelTemplate& tpl, int size = kThumbnailSize);
// The picture itself; a null image when the label cannot be drawn. Safe on worker threads.
QImage renderThumbnailImage(const document::LabelTemplate& tpl, int size = kThumbnailSize,
                            const document::Json& counterStates = document::Json::object());
// "data:image/jpeg;base64,…" at quality 80; empty when the label cannot be drawn. Safe on
// worker threads.
QString renderThumbnail(const document::LabelTemplate& tpl, int size = kThumbnailSize,
                        const document::Json& counterStates = document::Json::object());

}  // namespace kestrel::render
