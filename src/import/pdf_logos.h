// Logos out of certificate PDFs for the picture library: the embedded pictures and thumbnails
// of the first pages, a whole page, or a region rendered at 600 dpi, with the size rules and
// texts of the logo-extraction view. Built on PdfDocument; each function may run on a worker
// thread (one document is used by one thread at a time).
#pragma once

#include "host/result.h"
#include "import/pdf_document.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

namespace kestrel::import {

// Only the first pages are read: certificates keep their marks near the front.
inline constexpr int kLogoPdfMaxPages = 12;
inline constexpr double kLogoThumbnailPxPerMm = 3;
inline constexpr double kLogoRegionDpi = 600;
inline constexpr int kLogoRenderMaxPx = 2400;
inline constexpr double kLogoPrintDpi = 300;
inline constexpr double kMinRegionMm = 3;
inline constexpr double kMinRegionFraction = 0.005;

struct LogoPdfPage {
  int pageNo = 0;  // 1-based
  QSizeF sizeMm;
  QImage thumbnail;  // at kLogoThumbnailPxPerMm
  QList<PdfPictureInfo> pictures;
};

// "读不了这个 PDF：…" for broken or encrypted files.
host::Result<std::shared_ptr<PdfDocument>> openLogoPdf(const QByteArray& bytes);
// How many pages are looked at: min(page count, kLogoPdfMaxPages).
int logoPageLimit(int pageCount);
// One page: its size, thumbnail and embedded pictures.
host::Result<LogoPdfPage> loadLogoPage(PdfDocument& pdf, int pageNo);
// The whole page at 600 dpi, its longer side at most 2400 px.
host::Result<QImage> renderLogoWholePage(PdfDocument& pdf, int pageNo);
// The region (mm) at min(600 dpi, 2400 px on the longer side).
host::Result<QImage> renderLogoRegion(PdfDocument& pdf, int pageNo, const QRectF& regionMm);

// Region selection. A drag from `a` to `b` (fractions of the page, clamped to 0..1) as a box;
// nothing when it is under kMinRegionFraction in either direction.
std::optional<QRectF> regionFromDrag(QPointF a, QPointF b);
// The box in mm.
QRectF regionMm(const QRectF& fraction, const QSizeF& pageMm);
struct RegionCheck {
  bool usable = false;  // "存入选区" may be pressed
  QString text;  // "还没有框选。", "框太小了，至少 3 × 3 mm。" or "选区 W × H mm，将按 D dpi 渲染为
                 // P px 宽"
  int px = 0;    // rendered width
  int dpi = 0;
};
RegionCheck checkRegion(const std::optional<QRectF>& regionMm);
// px = round(min(600 / 25.4, 2400 / longer side) × W).
int regionRenderWidthPx(const QSizeF& regionMm);

// View texts.
QString logoPdfHeader();  // "从 PDF 提取标志"
// " · 只看前 12 页（共 n 页）" for more than 12 pages, else empty.
QString logoPageLimitText(int pageCount);
QString logoLoadingText();  // "正在读取…"
// The intro under the header: the no-pictures text or the with-pictures text.
QString logoIntroText(bool anyEmbeddedPicture);
QString logoPageTitle(int pageNo, const QSizeF& sizeMm);  // "第 n 页 W × H mm"
QString logoWholePageToolTip(const QSizeF& sizeMm);  // "整页按最长边 2400 px 渲染，约 D dpi"
QString logoPictureSizeText(const PdfPictureInfo& picture);    // "W × H mm"
QString logoPictureDetailText(const PdfPictureInfo& picture);  // "N px · 清晰到 M mm"
QString logoPictureToolTip(const PdfPictureInfo& picture);
QString logoNoPicturesText();  // "无嵌入图片"
// Source descriptions for the preparation step.
QString logoPictureSource(const QString& fileName, int pageNo);    // name + " 第 n 页"
QString logoWholePageSource(const QString& fileName, int pageNo);  // … + "（整页）"
QString logoRegionSource(const QString& fileName, int pageNo);     // … + "（框选）"
QString regionSelectionHeader();                                   // "框选标志"
QString regionSelectionIntro(int pageNo);  // "第 n 页 · 在页面上按住鼠标拖一个框，…"
QString regionSelectionHint();             // "矢量标志这样取出来不会糊；…"
QString regionTooSmallText();              // "框太小了，至少 3 × 3 mm。"
QString regionMissingText();               // "还没有框选。"

}  // namespace kestrel::import
