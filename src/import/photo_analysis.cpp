/*
 * Straightens a photographed label to a chosen size in millimetres and turns it into an import
 * page. importPhoto checks the size and the quadrilateral, picks a pixel-per-mm scale, straightens
 * the picture and passes it to analysePhoto. analysePhoto keeps a colour working copy and a binary
 * image side by side. Each found code is painted out of the copy and cleared from the binary
 * image, and each found rule is painted out of the copy, so later steps do not find them again.
 * Text recognition runs last on the cleaned copy, and the page also gets a small JPEG preview and
 * the full picture as a data-URL backdrop.
 */
#include "import/photo_analysis.h"

#include "import/photo_binary.h"
#include "import/photo_codes.h"
#include "import/photo_lines.h"

#include <QBuffer>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kestrel::import {

namespace {

// Rounds to two decimals: 12.3456 becomes 1234.56, then 1235, then 12.35.
double r2(double v) {
  return std::round(v * 100) / 100;
}

double r1(double v) {
  return std::round(v * 10) / 10;
}

// Encodes the image as JPEG at the given quality into an in-memory byte array instead of a file.
QByteArray jpegBytes(const QImage& image, int quality) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", quality);
  return bytes;
}

QString cancelledMessage() {
  return QStringLiteral("已取消");
}

// Paints a found code or rule out of the working copy with the paper's colour around it: pure
// white on a dim or unevenly lit photo leaves bright frames that the text recogniser takes for
// page structure and then skips the text inside them.
void paintOut(QImage& work, const QRect& box) {
  // Clipping first means a box running off the picture paints only its visible part, and a box
  // wholly outside paints nothing.
  const QRect r = box.intersected(work.rect());
  if (r.isEmpty()) return;
  std::vector<int> red, green, blue;
  // The ring is a band up to 2 px wide around the clipped box. Only its pixels are sampled,
  // because the contains test skips the box itself. The scan-line cast needs a 32-bit image, which
  // analysePhoto provides.
  const QRect ring = r.adjusted(-2, -2, 2, 2).intersected(work.rect());
  for (int y = ring.top(); y <= ring.bottom(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(work.constScanLine(y));
    for (int x = ring.left(); x <= ring.right(); ++x) {
      if (r.contains(x, y)) continue;
      red.push_back(qRed(line[x]));
      green.push_back(qGreen(line[x]));
      blue.push_back(qBlue(line[x]));
    }
  }
  // Takes the median of each channel separately. When the box covers the whole picture, the ring
  // equals the box, no pixel is sampled, and the paper colour is white.
  const auto median = [](std::vector<int>& v) {
    if (v.empty()) return 255;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  const QColor paper(median(red), median(green), median(blue));
  QPainter painter(&work);
  painter.fillRect(r, paper);
}

}  // namespace

// fromPhoto is the quadrilateral's pixel width per mm; a non-positive width gives 6. The result is
// clamped to 6..16 and to the cap that keeps the longer side near 2600 px. Example: a 3000 px wide
// quad on a 200 × 100 mm label gives fromPhoto 15, cap 13, so 13 px/mm and a 2600 × 1300 picture.
double straightenedScale(const Quad& quad, double widthMm, double heightMm) {
  const double fromPhoto = widthMm > 0 ? quadWidth(quad) / widthMm : 6;
  return std::min({16.0, std::max(6.0, fromPhoto), 2600 / std::max(widthMm, heightMm)});
}

// Keeps the quadrilateral's width-to-height ratio. Example: an 800 × 400 px quad at width 100 mm
// gives 50.0 mm. A zero-width quad returns the width unchanged.
double heightForWidth(const Quad& quad, double widthMm) {
  const double w = quadWidth(quad);
  return w > 0 ? r1(widthMm * quadHeight(quad) / w) : widthMm;
}

// Divides the quad's mean sides by the resolution. Example: 1181 px at 11.81 px/mm gives 100.0 mm.
QSizeF sizeFromResolution(const Quad& quad, double pxPerMm) {
  return QSizeF(r1(quadWidth(quad) / pxPerMm), r1(quadHeight(quad) / pxPerMm));
}

// The match runs from the extension to the end of the string, so "label.png (2)" gives "label".
// The \b keeps ".pngx" from being stripped. An empty or blank result falls back to the fixed
// default name.
QString photoTemplateName(const QString& sourceName) {
  static const QRegularExpression extension(QStringLiteral("\\.(png|jpe?g|bmp|webp|pdf)\\b.*$"),
                                            QRegularExpression::CaseInsensitiveOption);
  QString name = sourceName;
  name.remove(extension);
  name = name.trimmed();
  return name.isEmpty() ? QStringLiteral("导入的标签") : name;
}

host::Result<ImportPage> analysePhoto(const QImage& straightened, double widthMm, double heightMm,
                                      const OcrCall& ocr, const PhotoProgress& progress,
                                      const PhotoCancel& cancelled) {
  const auto say = [&](const QString& text) {
    if (progress) progress(text);
  };
  const auto stop = [&] { return cancelled && cancelled(); };
  // The pixel-per-mm factor is taken from the width alone. Every mm value divides pixels by it,
  // which holds because importPhoto builds both sides from the same scale.
  const double f = straightened.width() / widthMm;
  QImage work = straightened.convertToFormat(QImage::Format_RGB32);
  // The binary image is built once from the untouched copy. Afterwards only code boxes are cleared
  // from it; painted-out rules stay in it.
  BinaryImage binary = binaryImage(greyImage(work));

  ImportPage page;
  page.pageNo = 1;
  page.widthMm = r2(widthMm);
  page.heightMm = r2(heightMm);

  say(QStringLiteral("正在识读条码…"));
  QList<QRectF> codeBoxes;
  // At most six codes are found. Each search sees the copy with earlier codes painted out, so the
  // same code is not read twice. The loop ends at the first search that finds nothing.
  for (int i = 0; i < 6; ++i) {
    if (stop()) return host::fail(cancelledMessage());
    const auto code = findOneCode(work, binary, f);
    if (!code) break;
    ImportBarcode b;
    // Converts pixels to mm, rounded to 0.01.
    b.x = r2(code->box.x() / f);
    b.y = r2(code->box.y() / f);
    b.w = r2((code->box.width()) / f);
    b.h = r2((code->box.height()) / f);
    b.twoD = code->twoD;
    b.kind = code->reading.kind;
    b.value = code->reading.value;
    page.barcodes.append(b);
    codeBoxes.append(QRectF(b.x, b.y, b.w, b.h));
    // Paints and clears a 0.4 mm margin around the fitted box, to cover ink just outside it. At f
    // = 10 the margin is 4 px.
    const int grow = int(std::lround(0.4 * f));
    const QRect painted = code->box.adjusted(-grow, -grow, grow, grow);
    paintOut(work, painted);
    binary.clear(painted);
  }

  say(QStringLiteral("正在识别线条和表格…"));
  if (stop()) return host::fail(cancelledMessage());
  // Rules are searched in the binary image after the codes are cleared, so code bars are not taken
  // for rules.
  const QList<PhotoLine> horizontal = findPhotoLines(binary, f, true);
  const QList<PhotoLine> vertical = findPhotoLines(binary, f, false);
  const LineFigures figures = figuresFromLines(horizontal, vertical, f);
  page.rects = figures.boxes;
  page.segs = figures.segs;
  {
    // The margin is 0.15 mm but at least 1 px. At f = 10, lround(1.5) gives 2 px.
    const int grow = std::max(1, int(std::lround(0.15 * f)));
    for (const PhotoLine& l : horizontal) paintOut(work, lineBox(l, grow));
    for (const PhotoLine& l : vertical) paintOut(work, lineBox(l, grow));
  }

  if (stop()) return host::fail(cancelledMessage());
  // Runs on the copy with codes and rules painted out and receives the mm code boxes. Cancellation
  // is checked both before and after, since recognition can take long.
  const PhotoTextResult text = recognisePhotoText(work, f, ocr, codeBoxes, progress);
  if (stop()) return host::fail(cancelledMessage());
  page.texts = text.runs;
  page.warnings = text.warnings;

  const int longer = std::max(straightened.width(), straightened.height());
  // Shrinks so the longer side is at most 900 px. Example: 2600 × 1300 becomes 900 × 450.
  const QImage preview = longer > 900
                             ? straightened.scaled(straightened.size() * (900.0 / longer),
                                                   Qt::KeepAspectRatio, Qt::SmoothTransformation)
                             : straightened;
  page.preview = jpegBytes(preview, 85);
  ImportPicture backdrop;
  backdrop.w = page.widthMm;
  backdrop.h = page.heightMm;
  // The backdrop keeps the full straightened resolution and spans the whole page in mm.
  backdrop.src = QStringLiteral("data:image/jpeg;base64,") +
                 QString::fromLatin1(jpegBytes(straightened, 85).toBase64());
  backdrop.naturalW = straightened.width();
  backdrop.naturalH = straightened.height();
  page.backdrop = backdrop;
  return page;
}

host::Result<ImportPage> importPhoto(const PhotoSource& source, const Quad& quad, double widthMm,
                                     double heightMm, const OcrCall& ocr,
                                     const PhotoProgress& progress, const PhotoCancel& cancelled) {
  const QString failed = QStringLiteral("识别失败：");
  // The negated range test also rejects NaN sizes, which fail every comparison.
  if (!(widthMm >= 5 && widthMm <= 500 && heightMm >= 5 && heightMm <= 500))
    return host::fail(QStringLiteral("请先填写标签的实际尺寸（毫米）。"));
  if (!quadIsUsable(quad))
    return host::fail(failed + QStringLiteral("四个角围成的框无效（重合或交叉）"));
  if (progress) progress(QStringLiteral("正在矫正图片…"));
  const double f = straightenedScale(quad, widthMm, heightMm);
  // Both output sides come from one scale, so the straightened picture has equal px per mm both
  // ways, as analysePhoto assumes.
  const int w = int(std::lround(widthMm * f));
  const int h = int(std::lround(heightMm * f));
  const auto straight = straighten(source.image, quad, w, h);
  if (!straight) return host::fail(failed + QStringLiteral("图片无法矫正"));
  auto page = analysePhoto(*straight, widthMm, heightMm, ocr, progress, cancelled);
  // analysePhoto fails only on cancellation, and that message is returned with the failure prefix.
  if (!page) return host::fail(failed + page.error());
  return page;
}

}  // namespace kestrel::import
