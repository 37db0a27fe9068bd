// PDF import on real files made here: exact operators written by hand, and pages painted with
// Qt's PDF writer. Positions are checked to 0.2 mm.
#include "import/pdf_fixture.h"

#include "document/label_template.h"
#include "import/import_conversion.h"
#include "import/pdf_document.h"
#include "import/pdf_page_analysis.h"
#include "render/code_renderer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>

using namespace kestrel;
using import::testing::handWrittenPdf;
using import::testing::streamObject;

namespace {

constexpr double kMm = 25.4 / 72;

// Opens the bytes and analyses page 1, with pages counted from 1. Failures are recorded as
// non-fatal expectations, and an empty ImportPage comes back, so the caller's later ASSERT_EQ on
// counts stops the test with both messages shown.
auto analyze(const QByteArray& pdf) -> import::ImportPage {
  auto doc = import::PdfDocument::open(pdf);
  EXPECT_TRUE(doc.ok()) << doc.error().toStdString();
  // EXPECT_TRUE does not stop the test, so this early return is what keeps value() from being
  // called on a failed open.
  if (!doc) return {};
  auto page = doc.value()->analyzePage(1);
  EXPECT_TRUE(page.ok()) << page.error().toStdString();
  return page ? page.value() : import::ImportPage{};
}

// The dark runs of a code's middle row, as fractions of the bitmap width.
QList<QPair<double, double>> barRuns(const QImage& image) {
  // Each run is (start, length), both divided by the image width; for example a 6 px run starting
  // at pixel 60 of a 600 px bitmap gives (0.1, 0.01).
  QList<QPair<double, double>> runs;
  const int y = image.height() / 2;
  int start = -1;
  // The loop goes one step past the last pixel, where dark is forced false, so a run touching the
  // right edge is still closed and appended.
  for (int x = 0; x <= image.width(); ++x) {
    // A pixel counts only if it is both dark and mostly opaque, so transparent margins are never
    // read as bars whatever their RGB.
    const bool dark =
        x < image.width() && qGray(image.pixel(x, y)) < 128 && qAlpha(image.pixel(x, y)) > 128;
    if (dark && start < 0) start = x;
    if (!dark && start >= 0) {
      runs.append({double(start) / image.width(), double(x - start) / image.width()});
      start = -1;
    }
  }
  return runs;
}

// Bars of a Code 128 drawn as filled rectangles, `x`, `top` and sizes in pt (PDF y upward).
QByteArray codeAsBars(const QString& value, double x, double top, double w, double h,
                      double pageH) {
  // Renders a real Code 128 bitmap and copies its bar pattern, so the importer has to decode
  // actual bars rather than a made-up pattern.
  document::BarcodeProps code;
  code.kind = QStringLiteral("code128");
  // With the text off, nothing but the bars can add dark runs to the scanned row.
  code.showText = false;
  const auto bitmap = render::renderCode(code, value, 60, 10, 600, value);
  QByteArray ops = "0 0 0 rg\n";
  // Each run is scaled from bitmap fractions to `w` points and offset by `x`. The bottom edge is
  // pageH − top − h, because PDF y grows upward; for example 300 − 20 − 40 = 240.
  for (const auto& [from, width] : barRuns(bitmap.image))
    ops += QByteArray::number(x + from * w, 'f', 3) + " " +
           QByteArray::number(pageH - top - h, 'f', 3) + " " +
           QByteArray::number(width * w, 'f', 3) + " " + QByteArray::number(h, 'f', 3) + " re f\n";
  return ops;
}

// The 0.2 mm default is the positional tolerance used throughout; the bound is inclusive.
bool near(double a, double b, double tol = 0.2) {
  return std::abs(a - b) <= tol;
}

}  // namespace

TEST(PdfImportTest, PathOperatorsWidthsColoursAndInvisibleText) {
  if (!import::pdfImportBuilt()) GTEST_SKIP() << "built without PDF import";
  // The page is 200 × 150 pt. Each line below tests one operator family; the q/Q pairs keep the
  // colour, width and matrix changes from leaking into later lines.
  const QByteArray content =
      "q 1 0 0 RG 0 0 1 rg 2 w 10 10 50 30 re B Q\n"           // filled and stroked: one box
      "0 0 0 RG 0.5 w 100 100 m 180 100 l S\n"                 // a rule
      "q 2 0 0 2 0 0 cm 1 w 0 0.5 0 RG 50 20 m 90 20 l S Q\n"  // width through the matrix
      "0.2 0.4 0.6 0.1 k 120 5 60 4 re f\n"                    // CMYK to sRGB: a light brown
      "BT /F1 12 Tf 3 Tr 20 130 Td (Hidden) Tj ET\n"           // invisible text
      "BT /F2 10 Tf 20 115 Td (Bold text) Tj ET\n";
  const QByteArray resources =
      "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> "
      "/F2 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >> >>";
  // The fonts are standard Type 1 names, so no font program has to be embedded.
  const auto page = analyze(handWrittenPdf(200, 150, content, resources));
  EXPECT_NEAR(page.widthMm, 200 * kMm, 0.01);
  EXPECT_NEAR(page.heightMm, 150 * kMm, 0.01);

  // Only the B box and the CMYK fill become rects; stroked lines become segs and text goes to
  // texts.
  ASSERT_EQ(page.rects.size(), 2);
  const auto& box = page.rects[0];
  // y is measured from the page top: 150 − (10 + 30) = 110 pt.
  EXPECT_TRUE(near(box.x, 10 * kMm) && near(box.y, 110 * kMm));
  EXPECT_TRUE(near(box.w, 50 * kMm) && near(box.h, 30 * kMm));
  EXPECT_EQ(box.fill.value_or(QString()), QStringLiteral("#0000ff"));
  ASSERT_TRUE(box.stroke.has_value());
  EXPECT_EQ(box.stroke->color, QStringLiteral("#ff0000"));
  EXPECT_NEAR(box.stroke->width, 2 * kMm, 0.01);
  // C 0.2, M 0.4, Y 0.6, K 0.1 is (1 − c)(1 − k) per channel, about (184, 138, 92), before the
  // colour management nudges it.
  const QColor cmyk(page.rects[1].fill.value_or(QString()));
  ASSERT_TRUE(cmyk.isValid());
  // The ±20 tolerance leaves room for the colour-management shift; the ordering checks below still
  // pin the brown hue.
  EXPECT_NEAR(cmyk.red(), 184, 20);
  EXPECT_NEAR(cmyk.green(), 138, 20);
  EXPECT_NEAR(cmyk.blue(), 92, 20);
  EXPECT_GT(cmyk.red(), cmyk.green());
  EXPECT_GT(cmyk.green(), cmyk.blue());

  // Segments keep drawing order, so the plain rule comes first and the matrix-scaled one second.
  ASSERT_EQ(page.segs.size(), 2);
  // The rule at PDF y 100 lies 150 − 100 = 50 pt from the top.
  EXPECT_TRUE(near(page.segs[0].y1, 50 * kMm) && near(page.segs[0].x1, 100 * kMm));
  EXPECT_NEAR(page.segs[0].width, 0.5 * kMm, 0.01);
  // The 2× matrix doubles everything: y 20 becomes 40 pt, so 110 pt from the top; x 90 becomes
  // 180; width 1 becomes 2 pt.
  EXPECT_TRUE(near(page.segs[1].y1, 110 * kMm) && near(page.segs[1].x2, 180 * kMm));
  EXPECT_NEAR(page.segs[1].width, 2 * kMm, 0.01);
  // A green of 0.5 × 255 = 127.5 is expected to round to 0x80.
  EXPECT_EQ(page.segs[1].color, QStringLiteral("#008000"));

  // Text drawn with render mode 3 (invisible) is still imported and comes first in drawing order.
  ASSERT_EQ(page.texts.size(), 2);
  const auto& hidden = page.texts[0];
  EXPECT_EQ(hidden.text, QStringLiteral("Hidden"));
  EXPECT_TRUE(near(hidden.x, 20 * kMm));
  EXPECT_EQ(hidden.fontSize, 12);
  // Helvetica maps to Arial, in line with the font table tested further down.
  EXPECT_EQ(hidden.fontFamily, QStringLiteral("Arial"));
  EXPECT_LT(hidden.y, 20 * kMm);  // the top is above the baseline
  // The baseline is 150 − 130 = 20 pt from the top; the top of the text must lie within 1.2 × 12 =
  // 14.4 pt above it.
  EXPECT_GT(hidden.y, 20 * kMm - 12 * 1.2 * kMm);
  EXPECT_EQ(page.texts[1].text, QStringLiteral("Bold text"));
  // Helvetica-Bold sets the bold flag.
  EXPECT_TRUE(page.texts[1].bold);
  EXPECT_FALSE(hidden.bold);
}

TEST(PdfImportTest, PicturesWithSoftMasksArePlacedAndTransparent) {
  if (!import::pdfImportBuilt()) GTEST_SKIP() << "built without PDF import";
  QByteArray rgb;
  // The explicit length of 3 is needed because the bytes contain NULs, and the char* constructor
  // would stop at the first one.
  for (int i = 0; i < 16 * 16; ++i) rgb += QByteArray("\xff\x00\x00", 3);
  QByteArray alpha;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) alpha += char(x < 8 ? 0 : 255);
  const QByteArray image = streamObject(
      "/Type /XObject /Subtype /Image /Width 16 /Height 16 /ColorSpace /DeviceRGB "
      "/BitsPerComponent 8 /SMask 6 0 R",
      rgb);
  const QByteArray mask = streamObject(
      "/Type /XObject /Subtype /Image /Width 16 /Height 16 /ColorSpace /DeviceGray "
      "/BitsPerComponent 8",
      alpha);
  // The image and mask take object numbers 5 and 6, which match the /Im1 5 0 R and /SMask 6 0 R
  // references. The matrix scales the unit image square to 40 × 20 pt at (10, 10).
  const QByteArray pdf = handWrittenPdf(200, 150, "q 40 0 0 20 10 10 cm /Im1 Do Q\n",
                                        "/XObject << /Im1 5 0 R >>", {image, mask});
  const auto page = analyze(pdf);
  ASSERT_EQ(page.images.size(), 1);
  const auto& pic = page.images[0];
  // The top edge is 150 − (10 + 20) = 120 pt.
  EXPECT_TRUE(near(pic.x, 10 * kMm) && near(pic.y, 120 * kMm));
  EXPECT_TRUE(near(pic.w, 40 * kMm) && near(pic.h, 20 * kMm));
  EXPECT_EQ(pic.rotation, 0);
  // naturalW is the 16 px pixel width, not the placed width.
  EXPECT_EQ(pic.naturalW, 16);
  // The page has no text at all, so the only warning is the no-vector-text one.
  EXPECT_EQ(page.warnings, QStringList{import::noVectorTextWarning()});

  auto doc = import::PdfDocument::open(pdf);
  ASSERT_TRUE(doc.ok());
  const auto listed = doc.value()->extractPageImages(1);
  ASSERT_TRUE(listed.ok());
  ASSERT_EQ(listed.value().size(), 1);
  const QImage decoded = QImage::fromData(listed.value()[0].png);
  // x = 2 lies in the masked-out half and x = 13 in the opaque red half; the PNG has to carry the
  // soft mask as alpha.
  EXPECT_EQ(qAlpha(decoded.pixel(2, 8)), 0);
  EXPECT_EQ(qAlpha(decoded.pixel(13, 8)), 255);
  EXPECT_EQ(qRed(decoded.pixel(13, 8)), 255);
}

TEST(PdfImportTest, BarsAndModulesBecomeCodes) {
  if (!import::pdfImportBuilt()) GTEST_SKIP() << "built without PDF import";
  const double pageH = 300;
  // The code is 150 × 40 pt with its top 20 pt below the page top.
  QByteArray content = codeAsBars(QStringLiteral("KESTREL-42"), 20, 20, 150, 40, pageH);
  // Eleven thin bars stay rectangles.
  for (int i = 0; i < 11; ++i) content += QByteArray::number(20 + i * 4) + " 150 1.5 30 re f\n";
  // A 30 × 30 black square of modules that is no code.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x)
      content += QByteArray::number(250 + x * 2.8) + " " + QByteArray::number(20 + y * 2.8) +
                 " 2.8 2.8 re f\n";
  const auto page = analyze(handWrittenPdf(400, pageH, content));
  // Barcodes are listed in drawing order, so the 1D code comes before the module square.
  ASSERT_EQ(page.barcodes.size(), 2);
  const auto& bars = page.barcodes[0];
  EXPECT_EQ(bars.kind.value_or(QString()), QStringLiteral("code128"));
  EXPECT_EQ(bars.value.value_or(QString()), QStringLiteral("KESTREL-42"));
  EXPECT_FALSE(bars.twoD);
  EXPECT_TRUE(near(bars.y, 20 * kMm) && near(bars.h, 40 * kMm));
  const auto& square = page.barcodes[1];
  EXPECT_TRUE(square.twoD);
  // An undecoded 2D region keeps no value.
  EXPECT_FALSE(square.value.has_value());
  EXPECT_EQ(page.rects.size(), 11);
  ASSERT_EQ(page.warnings.size(), 1);
  // Only the start and end of the warning are checked because its middle holds the region's
  // position. The ending says the 2D code was not decoded and was placed with default content.
  EXPECT_TRUE(page.warnings[0].startsWith(QStringLiteral("位于 (")));
  EXPECT_TRUE(
      page.warnings[0].endsWith(QStringLiteral("mm 的二维码没有解出内容，已按默认内容放置。")));
}

TEST(PdfImportTest, QrCodeDrawnAsModulesDecodes) {
  if (!import::pdfImportBuilt()) GTEST_SKIP() << "built without PDF import";
  document::BarcodeProps code;
  code.kind = QStringLiteral("qrcode");
  const QImage qr =
      render::renderCode(code, QStringLiteral("https://example.com/x"), 20, 20, 600, {}).image;
  // The code's dark box (the bitmap may hold margins), and the module size from the top-left
  // finder pattern, seven modules wide.
  const auto dark = [&qr](int x, int y) {
    const QRgb p = qr.pixel(x, y);
    return qAlpha(p) > 128 && qGray(p) < 128;
  };
  // These are the bounds of every dark pixel; the bitmap may have margins, so the code box is
  // found rather than assumed.
  int left = qr.width(), top = qr.height(), right = -1;
  for (int y = 0; y < qr.height(); ++y)
    for (int x = 0; x < qr.width(); ++x)
      if (dark(x, y)) {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
      }
  ASSERT_GE(right, 0);
  int run = 0;
  while (left + run < qr.width() && dark(left + run, top + 1)) ++run;
  ASSERT_GT(run, 6);
  const double module = run / 7.0;
  // The width in modules: for example 116 px wide with a 4 px module rounds to 29 modules. The
  // 20–60 bounds below are a sanity check on that estimate.
  const int count = int(std::lround((right - left + 1) / module));
  ASSERT_GT(count, 20);
  ASSERT_LT(count, 60);
  QByteArray content = "0 0 0 rg\n";
  const double cell = 2.5;  // pt
  for (int r = 0; r < count; ++r)
    for (int c = 0; c < count; ++c) {
      // Each module is sampled at its centre, so small errors in the module size do not pick a
      // neighbour. Row r becomes a 2.5 pt square whose bottom is at 250 − (r + 1) × 2.5, keeping
      // the rows top to bottom.
      if (dark(left + int((c + 0.5) * module), top + int((r + 0.5) * module)))
        content += QByteArray::number(50 + c * cell) + " " +
                   QByteArray::number(250 - (r + 1) * cell) + " " + QByteArray::number(cell) + " " +
                   QByteArray::number(cell) + " re f\n";
    }
  const auto page = analyze(handWrittenPdf(300, 300, content));
  ASSERT_EQ(page.barcodes.size(), 1);
  EXPECT_EQ(page.barcodes[0].kind.value_or(QString()), QStringLiteral("qrcode"));
  EXPECT_EQ(page.barcodes[0].value.value_or(QString()), QStringLiteral("https://example.com/x"));
  // The leftmost column starts at x 50 pt.
  EXPECT_TRUE(near(page.barcodes[0].x, 50 * kMm));
  // Every module square must be absorbed into the code, leaving no loose rects.
  EXPECT_TRUE(page.rects.isEmpty());
}

TEST(PdfImportTest, CurvedLogoBecomesTransparentIcon) {
  if (!import::pdfImportBuilt()) GTEST_SKIP() << "built without PDF import";
  // A red disc of radius 15 pt at (60, 100) with a letter inside, and text beside it.
  const QByteArray disc =
      "1 0 0 rg 75 100 m 75 108.3 68.3 115 60 115 c 51.7 115 45 108.3 45 100 c "
      "45 91.7 51.7 85 60 85 c 68.3 85 75 91.7 75 100 c f\n";
  const QByteArray content =
      disc +
      "1 1 1 rg BT /F1 12 Tf 56 96 Td (R) Tj ET\n0 0 0 rg BT /F1 12 Tf 90 96 Td (Brand) Tj ET\n";
  // The white "R" lies inside the disc and the black "Brand" lies outside it.
  const auto page = analyze(handWrittenPdf(200, 200, content,
                                           "/Font << /F1 << /Type /Font /Subtype /Type1 "
                                           "/BaseFont /Helvetica >> >>"));
  ASSERT_EQ(page.images.size(), 1);
  const auto& icon = page.images[0];
  EXPECT_TRUE(icon.artwork);
  // The disc's left edge is at 45 pt and its top at 200 − 115 = 85 pt. The expected corner is
  // shifted 0.3 mm up and left, with a 0.3 mm tolerance, so it may sit anywhere from 0 to 0.6 mm
  // outside the disc.
  EXPECT_TRUE(near(icon.x, 45 * kMm - 0.3, 0.3) && near(icon.y, 85 * kMm - 0.3, 0.3));
  const QImage picture =
      QImage::fromData(QByteArray::fromBase64(icon.src.mid(icon.src.indexOf(u',') + 1).toLatin1()));
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);  // the corner is background
  // The point at a quarter of the width and half the height lies inside the disc, so it must be
  // opaque.
  const QRgb centre = picture.pixel(picture.width() / 4, picture.height() / 2);
  EXPECT_GT(qAlpha(centre), 200);

  // The conversion runs with default options; the icon keeps its name and the leftover text
  // becomes a field.
  const auto result = import::convertImportPage(page, {});
  QStringList texts;
  bool named = false;
  for (const auto& e : result.elements) {
    if (e.text()) texts.append(e.text()->text);
    if (e.image() && e.name == QStringLiteral("图标")) named = true;
  }
  EXPECT_TRUE(named);
  EXPECT_EQ(texts, QStringList{QStringLiteral("{{品名}}")});  // "Brand"; the "R" went
}

TEST(PdfImportTest, WarningsForEmptyAndHugePages) {
  if (!import::pdfImportBuilt()) GTEST_SKIP() << "built without PDF import";
  // A white fill over the whole page counts as no vector content.
  const auto white = analyze(handWrittenPdf(200, 150, "1 1 1 rg 0 0 200 150 re f\n"));
  EXPECT_EQ(white.warnings, QStringList{import::noVectorContentWarning()});

  // More painted curves than are kept: the artwork step is skipped with its warning, the rest
  // of the page still imports.
  QByteArray many = "0 0 0 rg\n";
  // Each pass adds a tiny filled curve on a 300-column grid at a 1.5 pt pitch; for example i = 301
  // lands at (11.5, 11.5).
  for (int i = 0; i < import::kMaxRecordedPaths + 500; ++i) {
    const double x = 10 + (i % 300) * 1.5;
    const double y = 10 + (i / 300) * 1.5;
    many += QByteArray::number(x) + " " + QByteArray::number(y) + " m " +
            QByteArray::number(x + 1) + " " + QByteArray::number(y + 1) + " " +
            QByteArray::number(x + 1) + " " + QByteArray::number(y) + " " + QByteArray::number(x) +
            " " + QByteArray::number(y + 1) + " c f\n";
  }
  // One stroked rule is added after the curves; it must still come through once the artwork step
  // gives up.
  many += "0.5 w 10 500 m 400 500 l S\n";
  const auto crowded = analyze(handWrittenPdf(500, 600, many));
  EXPECT_TRUE(crowded.warnings.contains(import::artworkFailedWarning()));
  EXPECT_EQ(crowded.segs.size(), 1);
}

TEST(PdfImportTest, UnreadableFilesAndCancel) {
  if (!import::pdfImportBuilt()) GTEST_SKIP() << "built without PDF import";
  // The three inputs cover garbage bytes, a header with no objects or xref, and empty input.
  for (const QByteArray& bad :
       {QByteArray("not a pdf at all"), QByteArray("%PDF-1.4\n%%EOF\n"), QByteArray()}) {
    const auto doc = import::PdfDocument::open(bad);
    ASSERT_FALSE(doc.ok());
    EXPECT_TRUE(doc.error().startsWith(QStringLiteral("读不了这个 PDF：")))
        << doc.error().toStdString();
  }

  const QByteArray plain = handWrittenPdf(200, 150, "0 0 0 RG 10 10 m 100 10 l S\n");
  QTemporaryDir dir;
  const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
  // This part runs only when the qpdf tool is installed. It encrypts with user password "user",
  // owner password "owner" and a 256-bit key, so opening without a password has to fail with the
  // encrypted-file message.
  if (!qpdf.isEmpty()) {
    QFile in(dir.filePath(QStringLiteral("in.pdf")));
    in.open(QIODevice::WriteOnly);
    in.write(plain);
    in.close();
    const QString out = dir.filePath(QStringLiteral("locked.pdf"));
    QProcess::execute(qpdf,
                      {QStringLiteral("--encrypt"), QStringLiteral("user"), QStringLiteral("owner"),
                       QStringLiteral("256"), QStringLiteral("--"), in.fileName(), out});
    QFile locked(out);
    ASSERT_TRUE(locked.open(QIODevice::ReadOnly));
    const auto doc = import::PdfDocument::open(locked.readAll());
    ASSERT_FALSE(doc.ok());
    EXPECT_EQ(doc.error(), QStringLiteral("读不了这个 PDF：文件已加密，需要密码"));
  }

  auto doc = import::PdfDocument::open(plain);
  ASSERT_TRUE(doc.ok());
  // The flag is set before the call, so the analysis sees a cancellation straight away and must
  // report a parse failure.
  std::atomic<bool> cancel{true};
  const auto cancelled = doc.value()->analyzePage(1, &cancel);
  ASSERT_FALSE(cancelled.ok());
  EXPECT_TRUE(cancelled.error().startsWith(QStringLiteral("解析失败：")));
  // The file has one page, so page 2 is out of range.
  EXPECT_FALSE(doc.value()->analyzePage(2).ok());

  // A page without size fails instead of taking a default size.
  auto flat = import::PdfDocument::open(handWrittenPdf(0, 0, "0 0 0 RG 10 10 m 100 10 l S\n"));
  ASSERT_TRUE(flat.ok()) << flat.error().toStdString();
  const auto sizeless = flat.value()->analyzePage(1);
  ASSERT_FALSE(sizeless.ok());
  EXPECT_EQ(sizeless.error(), QStringLiteral("解析失败：页面尺寸为零或无效"));
}

TEST(PdfImportTest, QtPaintedLabelImportsInPlace) {
  if (!import::pdfImportBuilt()) GTEST_SKIP() << "built without PDF import";
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("label.pdf"));
  {
    // The writer and painter live in an inner block, so the PDF is finished and closed before the
    // file is read back.
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QSizeF(283, 170), QPageSize::Point));  // 100 × 60 mm
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // At 72 dpi one painter unit is one point, so the coordinates below are in pt, like the
    // expected values.
    writer.setResolution(72);
    QPainter painter(&writer);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(20, 30), QStringLiteral("批号：A1"));
    QFont latin(QStringLiteral("Liberation Serif"));
    latin.setPixelSize(10);
    painter.setFont(latin);
    painter.drawText(QPointF(20, 50), QStringLiteral("Serif words"));
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(QPointF(20, 60), QPointF(260, 60));
    painter.setPen(QPen(Qt::blue, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(150, 15, 100, 35));
    QImage photo(40, 30, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    // Asks Qt to store the image losslessly instead of compressing it lossily.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    painter.drawImage(QRectF(200, 100, 40, 30), photo);
  }
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const auto page = analyze(file.readAll());
  EXPECT_NEAR(page.widthMm, 283 * kMm, 0.01);
  // Every text run is expected at x 20 pt. Text is not required to exist here, since the loop
  // simply checks whatever came through.
  for (const auto& t : page.texts) {
    EXPECT_TRUE(near(t.x, 20 * kMm)) << t.text.toStdString() << " " << t.x;
    if (t.text == u"Serif words") {
      EXPECT_EQ(t.fontFamily, QStringLiteral("Times New Roman"));
    }
  }
  bool rule = false;
  for (const auto& s : page.segs)
    if (near(s.y1, 60 * kMm) && near(s.x1, 20 * kMm) && near(s.x2, 260 * kMm)) rule = true;
  // The rule is accepted either as a segment or as a rect centred on y 60 pt and 240 pt long.
  for (const auto& r : page.rects)  // Qt may write the rule as a thin filled box
    if (near(r.y + r.h / 2, 60 * kMm) && near(r.w, 240 * kMm)) rule = true;
  EXPECT_TRUE(rule);
  bool box = false;
  for (const auto& r : page.rects)
    if (near(r.x, 150 * kMm) && near(r.y, 15 * kMm) && near(r.w, 100 * kMm) &&
        near(r.h, 35 * kMm) && r.stroke && r.stroke->color == u"#0000ff")
      box = true;
  EXPECT_TRUE(box);
  // The embedded photo is the only picture, placed at (200, 100) pt and sized 40 × 30 pt.
  ASSERT_EQ(page.images.size(), 1);
  EXPECT_TRUE(near(page.images[0].x, 200 * kMm) && near(page.images[0].y, 100 * kMm));
  EXPECT_TRUE(near(page.images[0].w, 40 * kMm) && near(page.images[0].h, 30 * kMm));
}

TEST(PdfImportTest, FontNamesMapToFamilies) {
  struct Case {
    const char* name;
    const char* family;
    bool bold, italic;
  };
  // The cases show that a subset prefix before "+" is ignored and that Chinese font names map to
  // Chinese families. Serif, mono and sans names map to Times New Roman, Courier New and Arial.
  // Bold and italic come from suffixes such as -Bold, -Italic, -Oblique and -BoldOblique.
  const Case cases[] = {
      {"ABCDEF+SimHei-Bold", "黑体", true, false},
      {"SimSun", "宋体", false, false},
      {"MicrosoftYaHei", "微软雅黑", false, false},
      {"KaiTi", "楷体", false, false},
      {"FangSong", "仿宋", false, false},
      {"LiberationSerif-Italic", "Times New Roman", false, true},
      {"DejaVuSerif-Bold", "Times New Roman", true, false},
      {"LiberationMono", "Courier New", false, false},
      {"DejaVuSansMono-Oblique", "Courier New", false, true},
      {"LiberationSans", "Arial", false, false},
      {"DejaVuSans-BoldOblique", "Arial", true, true},
      {"Roboto-MediumLight", "Arial", false, false},
      {"Helvetica-Bold", "Arial", true, false},
      {"Times-Roman", "Times New Roman", false, false},
      {"CourierNewPS", "Courier New", false, false},
      {" Serif", "宋体", false, false},
      {"NotoSansCJKsc-Medium", "微软雅黑", true, false},
  };
  for (const Case& c : cases) {
    const auto f = import::mapPdfFont(QString::fromUtf8(c.name));
    EXPECT_EQ(f.family, QString::fromUtf8(c.family)) << c.name;
    EXPECT_EQ(f.bold, c.bold) << c.name;
    EXPECT_EQ(f.italic, c.italic) << c.name;
  }
}

TEST(PdfImportTest, RunsJoinIntoLines) {
  // Every run sits on baseline y 100 in SimHei, with an ascent of 0.9 and a height of 10 unless
  // given; the gaps below are worked from x + width.
  const auto item = [](const QString& text, double x, double width, double size = 10) {
    import::PdfTextItem i;
    i.text = text;
    i.origin = QPointF(x, 100);
    i.height = size;
    i.width = width;
    i.ascent = 0.9;
    i.fontName = QStringLiteral("SimHei");
    return i;
  };
  struct Case {
    QList<import::PdfTextItem> items;
    QStringList lines;
  };
  // First case: 10 + 20 = 30 and the next run starts at 33, a gap of 3 (0.3 of the size), joined
  // with no space.
  const Case cases[] = {
      {{item(QStringLiteral("批号"), 10, 20), item(QStringLiteral("：A1"), 33, 15)},
       {QStringLiteral("批号：A1")}},
      // Chinese next to Chinese: no space even past 0.28 of the size.
      {{item(QStringLiteral("产品"), 10, 20), item(QStringLiteral("名称"), 34, 20)},
       {QStringLiteral("产品名称")}},
      {{item(QStringLiteral("Lot"), 10, 15), item(QStringLiteral("42"), 29, 10)},
       {QStringLiteral("Lot 42")}},
      // Too far apart, or too different in size: two lines.
      {{item(QStringLiteral("A"), 10, 5), item(QStringLiteral("B"), 30, 5)},
       {QStringLiteral("A"), QStringLiteral("B")}},
      {{item(QStringLiteral("A"), 10, 5), item(QStringLiteral("B"), 16, 5, 20)},
       {QStringLiteral("B"), QStringLiteral("A")}},  // the larger one's centre is higher
      {{item(QStringLiteral("  "), 10, 5), item(QStringLiteral("x  y"), 40, 5)},
       {QStringLiteral("x y")}},
      // Kangxi radicals some CJK fonts map their ideographs to read as the ideographs.
      {{item(QStringLiteral("\u2F63产\u2F47期"), 10, 40)}, {QStringLiteral("生产日期")}},
  };
  for (const Case& c : cases) {
    QStringList got;
    for (const auto& t : import::joinTextRuns(c.items)) got.append(t.text);
    EXPECT_EQ(got, c.lines) << c.lines.join(u'|').toStdString();
  }
}

TEST(PdfImportTest, TwelveBarsMakeARegionElevenDoNot) {
  for (const int count : {11, 12}) {
    QList<import::ImportRect> rects;
    for (int i = 0; i < count; ++i) {
      import::ImportRect r;
      // The bars are 0.4 mm wide at a 1 mm pitch and 10 mm tall.
      r.x = 10 + i * 1.0;
      r.y = 10;
      r.w = 0.4;
      r.h = 10;
      r.fill = QStringLiteral("#000000");
      rects.append(r);
    }
    // findDrawnCodes also removes the rects it uses from the list: twelve bars leave none behind,
    // while eleven are all kept and form no region.
    const auto regions = import::findDrawnCodes(rects);
    EXPECT_EQ(regions.size(), count == 12 ? 1 : 0);
    EXPECT_EQ(rects.size(), count == 12 ? 0 : 11);
  }
}

TEST(PdfImportTest, BackgroundRemovalKeepsTheInk) {
  QImage cut(40, 40, QImage::Format_RGB32);
  // A near-white ground with a red square in the middle; the corner should become transparent and
  // the ink should keep its exact colour.
  cut.fill(QColor(250, 250, 245));
  QPainter painter(&cut);
  painter.fillRect(QRect(10, 10, 20, 20), QColor(200, 20, 20));
  painter.end();
  const QImage out = import::removeBackground(cut);
  EXPECT_EQ(qAlpha(out.pixel(2, 2)), 0);
  EXPECT_EQ(qAlpha(out.pixel(20, 20)), 255);
  EXPECT_EQ(QColor(out.pixel(20, 20)).red(), 200);

  QImage flat(20, 20, QImage::Format_RGB32);
  flat.fill(QColor(128, 128, 128));
  // A uniform image has no separate background, so every pixel stays opaque.
  EXPECT_EQ(qAlpha(import::removeBackground(flat).pixel(5, 5)), 255);  // nothing to remove
}
