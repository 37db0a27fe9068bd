// The tile drawn in place of a code whose content cannot be encoded.
#pragma once

#include <QImage>
#include <QString>

namespace kestrel::render {

// Box size in pixels at `dpi` (at least 10 × 10), light red, dashed red outline, "条码数据无效"
// above `reason`.
QImage renderErrorTile(double widthMm, double heightMm, double dpi, const QString& reason);

}  // namespace kestrel::render
