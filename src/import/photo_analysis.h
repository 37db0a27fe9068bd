// Photo import from a straightened picture to an import page: codes first (they are painted out
// so their bars are not taken for rules or text), then rules and boxes (painted out too), then
// text in three recognition passes. Also the sizes and scale the photo dialog works with.
#pragma once

#include "host/result.h"
#include "import/import_page.h"
#include "import/photo_geometry.h"
#include "import/photo_source.h"
#include "import/photo_text.h"

#include <QSizeF>

#include <functional>

namespace kestrel::import {

using PhotoProgress = std::function<void(const QString&)>;
using PhotoCancel = std::function<bool()>;

// Analyses a straightened picture of a label of `widthMm` × `heightMm`. Fails only when
// cancelled ("已取消"); recognition failures are warnings of the page.
host::Result<ImportPage> analysePhoto(const QImage& straightened, double widthMm, double heightMm,
                                      const OcrCall& ocr, const PhotoProgress& progress = {},
                                      const PhotoCancel& cancelled = {});

// Pixels per mm of the straightened picture: min(16, max(6, quadrilateral width / width),
// 2600 / the larger label side).
double straightenedScale(const Quad& quad, double widthMm, double heightMm);

// The height that keeps the quadrilateral's proportions, rounded to 0.1 mm.
double heightForWidth(const Quad& quad, double widthMm);

// Width and height from the picture's resolution, rounded to 0.1 mm.
QSizeF sizeFromResolution(const Quad& quad, double pxPerMm);

// Straightens and analyses: "识别失败：…" for a quadrilateral that cannot be straightened.
host::Result<ImportPage> importPhoto(const PhotoSource& source, const Quad& quad, double widthMm,
                                     double heightMm, const OcrCall& ocr,
                                     const PhotoProgress& progress = {},
                                     const PhotoCancel& cancelled = {});

// The template name for a photo source: the name without a trailing picture extension
// (.png, .jpg, .jpeg, .bmp, .webp) or ".pdf" and what follows it.
QString photoTemplateName(const QString& sourceName);

}  // namespace kestrel::import
