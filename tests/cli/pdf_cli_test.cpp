// End to end: `kestrel-cli pdf` as a user runs it, its files read back with the poppler tools.
// The job is the print job (rows, copies, counters, sheets from a start cell); counter
// positions move only once the file is in place; a target that cannot be written fails
// cleanly with nothing left behind.
#include "document/template_file.h"
#include "job_cli_fixture.h"
#include "print/pdf_tools.h"
#include "print/print_job_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace kestrel::print::testing {
namespace {

using namespace Qt::StringLiterals;

// Points per millimetre: 72 pt per inch over 25.4 mm per inch, about 2.8346, so 210 mm is about
// 595.28 pt.
constexpr double kPt = 72.0 / 25.4;

class PdfCliTest : public JobCliTest {
 protected:
  // settings() returns an empty object when the file is missing, and value() then yields null;
  // null therefore means no counter was ever stored.
  host::Json counters() const {
    const host::Json stored = settings();
    return stored.is_object() ? stored.value("counters", host::Json()) : host::Json();
  }

  QString out(const QString& name) const { return home.filePath(name); }
};

// Writing into a missing folder fails with exit 1, status "err", no file, and no stored counters.
// Three rows × 2 copies then give 6 labels, one per page, and the counters are committed only
// after the file exists.
TEST_F(PdfCliTest, RowsTimesCopiesPagesAndCountersAfterTheFile) {
  const QString tpl = writeTemplate(jobTemplate(true), products(3));
  const QString missing = out(u"no-folder/x.pdf"_s);
  const Run failed = cli({u"pdf"_s, tpl, u"--copies"_s, u"2"_s, u"-o"_s, missing});
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_TRUE(failed.err.contains(u"保存失败"_s)) << failed.err.toStdString();
  EXPECT_EQ(failed.result.value("status", ""), "err");
  EXPECT_FALSE(QFileInfo::exists(missing));
  EXPECT_TRUE(counters().is_null()) << "no counter moved: " << counters().dump();

  const QString path = out(u"six.pdf"_s);
  const Run run = cli({u"pdf"_s, tpl, u"--copies"_s, u"2"_s, u"-o"_s, path});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(run.result.value("status", ""), "ok");
  EXPECT_EQ(run.result.value("action", ""), "pdf");
  EXPECT_EQ(run.result.value("mode", ""), "pdf");
  EXPECT_EQ(run.result.value("labels", 0), 6);
  EXPECT_EQ(run.result.value("pages", 0), 6);
  EXPECT_EQ(run.result.value("dpi", 0.0), 300);
  EXPECT_TRUE(run.result.value("countersCommitted", false));
  EXPECT_EQ(
      QString::fromStdString(run.result.value("message", "")),
      u"已导出 PDF："_s + QDir::toNativeSeparators(path) + u"（流水号 SN-00001～SN-00006）"_s);
  const QList<PageSize> sizes = pdfPageSizes(path);
  ASSERT_EQ(sizes.size(), 6);
  // The job template is 50 × 20 mm.
  for (const PageSize& size : sizes) {
    // 50 mm × kPt ≈ 141.732 pt wide and 20 mm ≈ 56.693 pt high.
    EXPECT_NEAR(size.width, 141.732, 0.001);
    EXPECT_NEAR(size.height, 56.693, 0.001);
  }
  EXPECT_FALSE(counters().is_null());
  // The next export goes on from SN-00007.
  const Run next = cli({u"pdf"_s, tpl, u"--rows"_s, u"1"_s, u"-o"_s, out(u"next.pdf"_s)});
  ASSERT_EQ(next.exitCode, 0) << next.err.toStdString();
  EXPECT_EQ(next.result.value("counterText", ""), "（流水号 SN-00007）");
}

// At each resolution, the PDF of row 2 alone must hold exactly one image whose ppi matches the dpi
// and whose pixels equal the PNG that `render` makes for the same row.
TEST_F(PdfCliTest, ImagesMatchRenderAtTheChosenResolution) {
  document::LabelTemplate label = jobTemplate(false, u"行"_s);
  label.elements[0].text()->text = u"{{品名}} 批次 A-17"_s;
  const QString tpl = writeTemplate(label, products(3));
  for (const int dpi : {203, 600}) {
    const QString pdf = out(u"row2-%1.pdf"_s.arg(dpi));
    const QString png = out(u"row2-%1.png"_s.arg(dpi));
    ASSERT_EQ(
        cli({u"pdf"_s, tpl, u"--rows"_s, u"2-2"_s, u"--dpi"_s, QString::number(dpi), u"-o"_s, pdf})
            .exitCode,
        0);
    ASSERT_EQ(
        cli({u"render"_s, tpl, u"--row"_s, u"2"_s, u"--dpi"_s, QString::number(dpi), u"-o"_s, png})
            .exitCode,
        0);
    const QList<ListedImage> listed = pdfImageList(pdf);
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].encoding, u"image"_s);
    EXPECT_NEAR(listed[0].ppi, dpi, 1);
    const QList<QImage> stored = pdfImagesOfPage(pdf, 1);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(stored[0].convertToFormat(QImage::Format_RGB32) ==
                QImage(png).convertToFormat(QImage::Format_RGB32))
        << dpi << " dpi";
  }
}

// The sheet has 2 × 8 = 16 cells of 105 × 37 mm: 210 mm wide and 8 × 37 + 0.5 + 0.5 = 297 mm high,
// an A4 page. Starting at cell 5 leaves 12 cells on the first sheet, so 20 labels fill 12 + 8 over
// two pages.
TEST_F(PdfCliTest, SheetFromStartCellAndVectorText) {
  document::LabelTemplate label = jobTemplate(false, u"多联"_s);
  label.label.widthMm = 105;
  label.label.heightMm = 37;
  label.sheet.mode = u"sheet"_s;
  label.sheet.cols = 2;
  label.sheet.rows = 8;
  label.sheet.marginTopMm = 0.5;
  label.sheet.marginBottomMm = 0.5;
  const QString tpl = writeTemplate(label, products(20));
  for (const bool vector : {false, true}) {
    const QString path = out(vector ? u"v.pdf"_s : u"r.pdf"_s);
    QStringList args{u"pdf"_s, tpl, u"--start"_s, u"5"_s, u"-o"_s, path};
    if (vector) args.append(u"--vector"_s);
    const Run run = cli(args);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The default !vector makes a missing `vector` field fail the check in both passes.
    EXPECT_EQ(run.result.value("vector", !vector), vector);
    const QList<PageSize> sizes = pdfPageSizes(path);
    ASSERT_EQ(sizes.size(), 2);
    for (const PageSize& size : sizes) {
      EXPECT_NEAR(size.width, 210 * kPt, 0.006);
      EXPECT_NEAR(size.height, 297 * kPt, 0.006);
    }
    const QString text = pdfText(path);
    // The row-20 text can be extracted only when `--vector` is given.
    EXPECT_EQ(text.contains(u"品20"_s), vector) << text.toStdString();
  }
  // With this sheet template, `--dpi 150` is refused with exit code 2 and no file is written.
  const Run bad = cli({u"pdf"_s, tpl, u"--dpi"_s, u"150"_s, u"-o"_s, out(u"x.pdf"_s)});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_FALSE(QFileInfo::exists(out(u"x.pdf"_s)));
}

}  // namespace
}  // namespace kestrel::print::testing
