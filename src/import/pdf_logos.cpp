// Logo extraction from PDFs: page loading, renderings and the size rules and texts.
#include "import/pdf_logos.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace kestrel::import {
namespace {

QString qs(const char* text) {
  return QString::fromUtf8(text);
}

// Millimetres as shown: rounded to 0.1, without a trailing ".0".
QString mm(double value) {
  // The value is rounded to one decimal before formatting, and only a trailing ".0" is stripped.
  // For example, 12.04 becomes "12.0" and then "12", while 12.06 stays "12.1".
  return QString::number(std::round(value * 10) / 10, 'f', 1)
      .remove(QRegularExpression(QStringLiteral("\\.0$")));
}

// There are 25.4 mm to the inch, so 300 dpi gives about 11.81 px per mm.
double pxPerMmAt(double dpi) {
  return dpi / 25.4;
}

// Pixels divided by the print dpi give inches, and times 25.4 gives millimetres, rounded to 0.1.
// At 300 dpi, 600 px gives 2 in, which is 50.8 mm.
double sharpWidthMm(int px) {
  return std::round(px / kLogoPrintDpi * 25.4 * 10) / 10;
}

}  // namespace

host::Result<std::shared_ptr<PdfDocument>> openLogoPdf(const QByteArray& bytes) {
  return PdfDocument::open(bytes);
}

// Negative counts become 0 and anything above kLogoPdfMaxPages is cut to it; logoPageLimitText
// tells the user when pages were cut.
int logoPageLimit(int pageCount) {
  return std::clamp(pageCount, 0, kLogoPdfMaxPages);
}

// Size, thumbnail and pictures are fetched in that order. The first failure is returned as is and
// the partly filled page is dropped.
host::Result<LogoPdfPage> loadLogoPage(PdfDocument& pdf, int pageNo) {
  LogoPdfPage page;
  page.pageNo = pageNo;
  auto size = pdf.pageSizeMm(pageNo);
  if (!size) return host::fail(size.error());
  page.sizeMm = size.value();
  auto thumbnail = pdf.renderPageCanvas(pageNo, kLogoThumbnailPxPerMm);
  if (!thumbnail) return host::fail(thumbnail.error());
  page.thumbnail = thumbnail.value();
  auto pictures = pdf.extractPageImages(pageNo);
  if (!pictures) return host::fail(pictures.error());
  page.pictures = pictures.value();
  return page;
}

// The whole page is rendered as a region from the origin, so it gets the same dpi and the same
// kLogoRenderMaxPx cap as a dragged region.
host::Result<QImage> renderLogoWholePage(PdfDocument& pdf, int pageNo) {
  auto size = pdf.pageSizeMm(pageNo);
  if (!size) return host::fail(size.error());
  return pdf.renderPageRegion(pageNo, QRectF(QPointF(0, 0), size.value()),
                              pxPerMmAt(kLogoRegionDpi), kLogoRenderMaxPx);
}

host::Result<QImage> renderLogoRegion(PdfDocument& pdf, int pageNo, const QRectF& regionMm) {
  return pdf.renderPageRegion(pageNo, regionMm, pxPerMmAt(kLogoRegionDpi), kLogoRenderMaxPx);
}

// Points are fractions of the page. Non-finite values become 0 and the rest are clamped to 0..1.
// The corners are sorted so any drag direction works. A plain click gives a zero-size box and so
// no region.
std::optional<QRectF> regionFromDrag(QPointF a, QPointF b) {
  const auto clamp01 = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; };
  const double x1 = clamp01(a.x()), y1 = clamp01(a.y());
  const double x2 = clamp01(b.x()), y2 = clamp01(b.y());
  const QRectF box(QPointF(std::min(x1, x2), std::min(y1, y2)),
                   QPointF(std::max(x1, x2), std::max(y1, y2)));
  if (box.width() < kMinRegionFraction || box.height() < kMinRegionFraction) return std::nullopt;
  return box;
}

// Each axis is scaled on its own. Fraction (0.1, 0.2, 0.5, 0.25) on a 210 × 297 mm page gives (21,
// 59.4, 105, 74.25) mm.
QRectF regionMm(const QRectF& fraction, const QSizeF& pageMm) {
  return QRectF(fraction.x() * pageMm.width(), fraction.y() * pageMm.height(),
                fraction.width() * pageMm.width(), fraction.height() * pageMm.height());
}

// This uses the same scale rule as renderPageRegion: the smaller of the region dpi and the pixel
// cap over the longer side. With a 2400 px cap, a 200 × 100 mm region is held to at most 12 px/mm,
// giving at most 2400 px wide. A zero, negative or NaN size returns 0.
int regionRenderWidthPx(const QSizeF& region) {
  const double longer = std::max(region.width(), region.height());
  if (!(longer > 0)) return 0;
  const double pxPerMm = std::min(pxPerMmAt(kLogoRegionDpi), double(kLogoRenderMaxPx) / longer);
  return int(std::lround(pxPerMm * region.width()));
}

// A missing region or one under kMinRegionMm on either side keeps usable at its default. Otherwise
// the shown dpi is derived back from the pixel width, so it falls below kLogoRegionDpi whenever
// the pixel cap applies.
RegionCheck checkRegion(const std::optional<QRectF>& region) {
  RegionCheck check;
  if (!region) {
    check.text = regionMissingText();
    return check;
  }
  const double w = region->width(), h = region->height();
  if (w < kMinRegionMm || h < kMinRegionMm) {
    check.text = regionTooSmallText();
    return check;
  }
  check.usable = true;
  check.px = regionRenderWidthPx(region->size());
  check.dpi = int(std::lround(check.px / w * 25.4));
  check.text = qs("选区 ") + mm(w) + qs(" × ") + mm(h) + qs(" mm，将按 ") +
               QString::number(check.dpi) + qs(" dpi 渲染为 ") + QString::number(check.px) +
               qs(" px 宽");
  return check;
}

QString logoPdfHeader() {
  return qs("从 PDF 提取标志");
}

// Within the limit this returns an empty string. Otherwise it returns a suffix starting with " · "
// to append to the header.
QString logoPageLimitText(int pageCount) {
  if (pageCount <= kLogoPdfMaxPages) return {};
  return qs(" · 只看前 %1 页（共 %2 页）").arg(kLogoPdfMaxPages).arg(pageCount);
}

QString logoLoadingText() {
  return qs("正在读取…");
}

// The text depends on whether any embedded picture was found. The dpi shown is kLogoPrintDpi
// truncated to an integer.
QString logoIntroText(bool anyEmbeddedPicture) {
  if (!anyEmbeddedPicture)
    return qs(
        "这份 PDF 里没有嵌入的位图——标志多半是矢量画的。点「框选区域…」在页面上框住标志，"
        "软件会按 600 dpi 单独渲染这一块，放多大都清楚。");
  return qs("点一张图进入整理步骤，图下方标着原始像素和按 %1 dpi 能清晰印到的宽度。"
            "证书上的二维码、印章、照片也会列出来，挑标志就行；标志若是矢量画的不会出现在这里，"
            "用「框选区域…」。")
      .arg(int(kLogoPrintDpi));
}

QString logoPageTitle(int pageNo, const QSizeF& sizeMm) {
  return qs("第 %1 页 ").arg(pageNo) + mm(sizeMm.width()) + qs(" × ") + mm(sizeMm.height()) +
         qs(" mm");
}

// The dpi is the pixel cap over the longer side, times 25.4; a zero-size page shows 0. With a 2400
// px cap, a 297 mm side gives about 205 dpi.
QString logoWholePageToolTip(const QSizeF& sizeMm) {
  const double longer = std::max(sizeMm.width(), sizeMm.height());
  const long dpi = longer > 0 ? std::lround(kLogoRenderMaxPx / longer * 25.4) : 0;
  return qs("整页按最长边 %1 px 渲染，约 %2 dpi").arg(kLogoRenderMaxPx).arg(dpi);
}

QString logoPictureSizeText(const PdfPictureInfo& picture) {
  return mm(picture.wMm) + qs(" × ") + mm(picture.hMm) + qs(" mm");
}

// Only the width is given here; the tool tip gives both axes.
QString logoPictureDetailText(const PdfPictureInfo& picture) {
  return QString::number(picture.naturalW) + qs(" px · 清晰到 ") +
         mm(sharpWidthMm(picture.naturalW)) + qs(" mm");
}

QString logoPictureToolTip(const PdfPictureInfo& picture) {
  return qs("页面上 ") + logoPictureSizeText(picture) + qs("，原始 ") +
         QString::number(picture.naturalW) + qs(" × ") + QString::number(picture.naturalH) +
         qs(" px；按 %1 dpi 最大可清晰印到 ").arg(int(kLogoPrintDpi)) +
         mm(sharpWidthMm(picture.naturalW)) + qs(" × ") + mm(sharpWidthMm(picture.naturalH)) +
         qs(" mm");
}

QString logoNoPicturesText() {
  return qs("无嵌入图片");
}

QString logoPictureSource(const QString& fileName, int pageNo) {
  return fileName + qs(" 第 %1 页").arg(pageNo);
}

// The whole-page and region labels extend logoPictureSource, so all three share the file name and
// page format.
QString logoWholePageSource(const QString& fileName, int pageNo) {
  return logoPictureSource(fileName, pageNo) + qs("（整页）");
}

QString logoRegionSource(const QString& fileName, int pageNo) {
  return logoPictureSource(fileName, pageNo) + qs("（框选）");
}

QString regionSelectionHeader() {
  return qs("框选标志");
}

QString regionSelectionIntro(int pageNo) {
  return qs("第 %1 页 · "
            "在页面上按住鼠标拖一个框，框住标志即可，留一点边没关系（整理步骤会裁掉空白）")
      .arg(pageNo);
}

QString regionSelectionHint() {
  return qs("矢量标志这样取出来不会糊；若页面本身是扫描件，清晰度以原扫描为准。");
}

QString regionTooSmallText() {
  return qs("框太小了，至少 3 × 3 mm。");
}

QString regionMissingText() {
  return qs("还没有框选。");
}

}  // namespace kestrel::import
