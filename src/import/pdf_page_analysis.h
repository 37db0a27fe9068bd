// One PDF page's collected content turned into an import page: text runs joined into lines with
// their fonts mapped, rectangles and segments, codes drawn as bars or modules and codes inside
// pictures decoded, and vector artwork turned into transparent pictures.
#pragma once

#include "import/import_page.h"
#include "import/pdf_page_content.h"

#include <QImage>

#include <functional>

namespace kestrel::import {

// Renders the page for the analysis; both return a null image on failure.
class PdfPageRenderer {
 public:
  virtual ~PdfPageRenderer() = default;
  // The region (mm) on white at min(pxPerMm, maxPx / longer region side) px per mm.
  virtual QImage renderRegion(const QRectF& regionMm, double pxPerMm, int maxPx) = 0;
};

using CancelCheck = std::function<bool()>;

// Caps that keep a hostile page from taking the machine: past a cap the step is skipped with
// the warning it gives on failure.
inline constexpr int kMaxRecordedPaths = 20000;
inline constexpr int kMaxClusterPaths = 4000;
inline constexpr int kMaxPicturesChecked = 40;
inline constexpr qint64 kMaxPicturePixels = 40'000'000;

// The bounding box of points (also when it is a line or a point).
QRectF pointsBox(const QList<QPointF>& points);

// The warnings the analysis gives.
QString noVectorContentWarning();
QString noVectorTextWarning();
QString artworkFailedWarning();

// Splits one painted path (points in pt) into rectangles and segments: straight subpaths only;
// a closed four-corner subpath on its bounding box's corners is a rectangle, other straight
// pieces are segments when the path is stroked.
void splitPaintedPath(const QList<PdfPathCommand>& commands, const std::optional<QString>& fill,
                      const std::optional<QString>& stroke, double lineWidthPt, bool dash,
                      QList<ImportRect>& rects, QList<ImportSegment>& segs);

// The family, bold and italic a PDF font name maps to.
struct MappedFont {
  QString family;
  bool bold = false;
  bool italic = false;
};
MappedFont mapPdfFont(const QString& fontName);

// Text items (pt) into import runs (mm), joined into lines.
QList<ImportText> joinTextRuns(const QList<PdfTextItem>& items);

// Code regions (mm) found among rectangles; the rectangles used are removed from `rects`.
struct CodeRegion {
  QRectF box;
  bool twoD = false;
};
QList<CodeRegion> findDrawnCodes(QList<ImportRect>& rects);

// The whole analysis after the walk.
ImportPage analyzePdfContent(const PdfPageContent& content, int pageNo, PdfPageRenderer& renderer,
                             const CancelCheck& cancelled);

// Turns the box cut from a page rendering into a transparent picture of the foreground.
QImage removeBackground(const QImage& cut);

}  // namespace kestrel::import
