// Logos out of PDFs: the region rules and texts, and a certificate made by an office suite
// (LibreOffice Writer, with a 320 × 160 px PNG placed 40 × 20 mm) read end to end.
#include "import/pdf_logos.h"

#include "import/picture_preparation.h"

#include <QBuffer>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <gtest/gtest.h>

using namespace kestrel;
using namespace kestrel::import;
using namespace Qt::StringLiterals;

namespace {

QByteArray certificate() {
  QFile file(QStringLiteral(KESTREL_FIXTURES "/pictures/certificate.pdf"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll();
}

TEST(PdfLogos, RegionRules) {
  struct Case {
    std::optional<QRectF> box;
    bool usable;
    const char* text;
    int px;
  };
  const Case cases[] = {
      {std::nullopt, false, "还没有框选。", 0},
      {QRectF(5, 5, 10, 2), false, "框太小了，至少 3 × 3 mm。", 0},
      {QRectF(5, 5, 2.9, 40), false, "框太小了，至少 3 × 3 mm。", 0},
      {QRectF(5, 5, 40, 20), true, "选区 40 × 20 mm，将按 600 dpi 渲染为 945 px 宽", 945},
      {QRectF(0, 0, 3, 3), true, "选区 3 × 3 mm，将按 601 dpi 渲染为 71 px 宽", 71},
      // A long box is capped at 2400 px on its longer side.
      {QRectF(0, 0, 200, 50), true, "选区 200 × 50 mm，将按 305 dpi 渲染为 2400 px 宽", 2400},
      {QRectF(0, 0, 50, 200), true, "选区 50 × 200 mm，将按 305 dpi 渲染为 600 px 宽", 600},
      {QRectF(0, 0, 12.34, 5.66), true, "选区 12.3 × 5.7 mm，将按 599 dpi 渲染为 291 px 宽", 291},
  };
  for (const Case& c : cases) {
    const RegionCheck check = checkRegion(c.box);
    EXPECT_EQ(check.usable, c.usable) << c.text;
    EXPECT_EQ(check.text, QString::fromUtf8(c.text));
    EXPECT_EQ(check.px, c.px) << c.text;
  }
}

TEST(PdfLogos, DragsBecomeBoxesClampedToThePage) {
  EXPECT_EQ(regionFromDrag({0.8, 0.6}, {0.2, 0.1}), QRectF(QPointF(0.2, 0.1), QPointF(0.8, 0.6)));
  EXPECT_EQ(regionFromDrag({-0.5, 0.5}, {0.5, 1.7}), QRectF(QPointF(0, 0.5), QPointF(0.5, 1)));
  EXPECT_FALSE(regionFromDrag({0.3, 0.3}, {0.304, 0.8}));  // under 0.005 wide
  EXPECT_EQ(regionMm(QRectF(0.1, 0.5, 0.2, 0.25), QSizeF(210, 297)), QRectF(21, 148.5, 42, 74.25));
}

TEST(PdfLogos, ViewTexts) {
  EXPECT_EQ(logoPageLimitText(12), QString());
  EXPECT_EQ(logoPageLimitText(30), u" · 只看前 12 页（共 30 页）"_s);
  EXPECT_EQ(logoPageLimit(30), 12);
  EXPECT_EQ(logoPageLimit(3), 3);
  EXPECT_EQ(logoWholePageToolTip(QSizeF(210, 297)), u"整页按最长边 2400 px 渲染，约 205 dpi"_s);
  EXPECT_EQ(logoPictureSource(u"证书.pdf"_s, 2), u"证书.pdf 第 2 页"_s);
  EXPECT_EQ(logoWholePageSource(u"证书.pdf"_s, 2), u"证书.pdf 第 2 页（整页）"_s);
  EXPECT_EQ(logoRegionSource(u"证书.pdf"_s, 2), u"证书.pdf 第 2 页（框选）"_s);
  EXPECT_TRUE(logoIntroText(false).startsWith(u"这份 PDF 里没有嵌入的位图"_s));
  EXPECT_TRUE(logoIntroText(true).contains(u"按 300 dpi 能清晰印到的宽度"_s));
}

TEST(PdfLogos, ACertificateFromAnOfficeSuite) {
  if (!pdfImportBuilt()) GTEST_SKIP() << "built without PDF import";
  auto pdf = openLogoPdf(certificate());
  ASSERT_TRUE(pdf.ok()) << pdf.error().toStdString();
  ASSERT_EQ(pdf.value()->pageCount(), 1);
  const auto page = loadLogoPage(*pdf.value(), 1);
  ASSERT_TRUE(page.ok()) << page.error().toStdString();
  EXPECT_EQ(logoPageTitle(1, page.value().sizeMm), u"第 1 页 210 × 297 mm"_s);
  // The thumbnail at 3 px per mm.
  EXPECT_NEAR(page.value().thumbnail.width(), 630, 1);
  EXPECT_NEAR(page.value().thumbnail.height(), 891, 1);
  ASSERT_EQ(page.value().pictures.size(), 1);
  const PdfPictureInfo& logo = page.value().pictures[0];
  EXPECT_EQ(logo.naturalW, 320);
  EXPECT_EQ(logo.naturalH, 160);
  EXPECT_EQ(logoPictureSizeText(logo), u"40 × 20 mm"_s);
  EXPECT_EQ(logoPictureDetailText(logo), u"320 px · 清晰到 27.1 mm"_s);
  EXPECT_EQ(logoPictureToolTip(logo),
            u"页面上 40 × 20 mm，原始 320 × 160 px；按 300 dpi 最大可清晰印到 27.1 × 13.5 mm"_s);

  // The embedded picture goes into preparation as it is: the red plate is kept, its white
  // surround trimmed to the 2 % margin.
  PreparationInput input;
  input.bytes = logo.png;
  input.from = logoPictureSource(u"certificate.pdf"_s, 1);
  const auto prepared = preparePicture(input);
  ASSERT_TRUE(prepared.ok()) << prepared.error().toStdString();
  EXPECT_LE(prepared.value().naturalW, 320);
  EXPECT_GT(prepared.value().naturalW, 290);

  // The logo's place on the page rendered as a region: 40 × 20 mm at 600 dpi.
  const QRectF region(QPointF(0, 0), QSizeF(40, 20));
  const auto rendered = renderLogoRegion(*pdf.value(), 1, region);
  ASSERT_TRUE(rendered.ok());
  EXPECT_EQ(rendered.value().width(), checkRegion(region).px);
  EXPECT_EQ(rendered.value().width(), 945);

  const auto whole = renderLogoWholePage(*pdf.value(), 1);
  ASSERT_TRUE(whole.ok());
  EXPECT_EQ(whole.value().height(), 2400);
  EXPECT_NEAR(whole.value().width(), 1697, 2);
}

TEST(PdfLogos, APdfWithoutPicturesListsNoneAndRendersItsVectorLogo) {
  if (!pdfImportBuilt()) GTEST_SKIP() << "built without PDF import";
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QSizeF(100, 60), QPageSize::Millimeter));
    writer.setPageMargins({});
    writer.setResolution(254);  // 10 dots per mm
    QPainter p(&writer);
    p.fillRect(QRectF(200, 100, 300, 200), QColor(0, 80, 160));  // 30 × 20 mm at (20, 10) mm
  }
  auto pdf = openLogoPdf(bytes);
  ASSERT_TRUE(pdf.ok());
  const auto page = loadLogoPage(*pdf.value(), 1);
  ASSERT_TRUE(page.ok());
  EXPECT_TRUE(page.value().pictures.isEmpty());
  const auto region = renderLogoRegion(*pdf.value(), 1, QRectF(15, 5, 40, 30));
  ASSERT_TRUE(region.ok());
  EXPECT_EQ(region.value().width(), 945);
  // The logo lands where it was drawn and comes out of trimming at its own size plus margins.
  PreparationInput input;
  input.image = region.value();
  const auto prepared = preparePicture(input);
  ASSERT_TRUE(prepared.ok());
  EXPECT_NEAR(prepared.value().naturalW, 30 * 600 / 25.4 * 1.04, 6);
}

}  // namespace
