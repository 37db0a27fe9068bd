// PDF export through the print job: page counts and exact sizes, sheets from the start cell,
// lossless label bitmaps identical to the renderer's, vector pages that read like the bitmap
// ones, and a file that appears (and counters that move) only when the export completed.
// Every PDF is read back with the poppler tools.
#include "document/sheet_layout.h"
#include "pdf_tools.h"
#include "print/label_list.h"
#include "print/pdf_vector_pages.h"
#include "print/pdf_writer.h"
#include "print_job_fixture.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPainter>
#include <QSet>

namespace kestrel::print::testing {
namespace {

// Records what one run saw: the job result, how often counters were committed and with what
// update, and how often the save path was asked for and what was offered.
struct Export {
  JobResult result;
  int commits = 0;
  document::Json committed;
  int asked = 0;
  PdfOffer offer;
};

class PdfExportTest : public ::testing::Test {
 protected:
  QString pathOf(const QString& name) const { return dir.filePath(name); }

  // Runs a PDF job writing to `path` (nothing: the save dialog is closed).
  Export run(PrintJobRequest request, const std::optional<QString>& path,
             std::function<void(const JobProgress&, JobControl&)> onProgress = {}) {
    // The action is forced to Pdf, so any request built by job() can be passed in.
    request.action = JobAction::Pdf;
    Export out;
    JobControl control;
    JobHooks hooks;
    // The hooks capture `out` by reference, which holds because runPrintJob returns before run
    // does. Returning nullopt acts as a closed save dialog.
    hooks.choosePdfPath = [&](const PdfOffer& offer) {
      ++out.asked;
      out.offer = offer;
      return path;
    };
    hooks.commitCounters = [&](const document::Json& updates) {
      ++out.commits;
      out.committed = updates;
    };
    // The progress hook is installed only when given. It hands the same JobControl to the
    // callback, so a test can cancel the running job from inside a progress report.
    if (onProgress) hooks.progress = [&](const JobProgress& p) { onProgress(p, control); };
    out.result = runPrintJob(request, host, hooks, control, *systemJobClock());
    return out;
  }

  // When rows is 0 the dataset is left unset. Two render threads make the job render through its
  // pool.
  static PrintJobRequest job(document::LabelTemplate tpl, int rows, int copies) {
    PrintJobRequest request;
    request.tpl = std::move(tpl);
    if (rows > 0) request.dataset = products(rows);
    request.settings.copies = copies;
    request.renderThreads = 2;
    return request;
  }

  // The first element is made 2 mm smaller than the label in each dimension.
  static document::LabelTemplate sized(double w, double h) {
    document::LabelTemplate tpl = jobTemplate(false);
    tpl.label.widthMm = w;
    tpl.label.heightMm = h;
    tpl.elements[0].w = w - 2;
    tpl.elements[0].h = h - 2;
    return tpl;
  }

  // The "A4 · 2列×8行 (105×37)" sheet.
  static document::LabelTemplate sheet2x8() {
    document::LabelTemplate tpl = sized(105, 37);
    tpl.sheet.mode = QStringLiteral("sheet");
    tpl.sheet.cols = 2;
    tpl.sheet.rows = 8;
    // The margins make eight 37 mm rows plus 0.5 mm top and bottom add up to 297 mm, the exact A4
    // height.
    tpl.sheet.marginTopMm = 0.5;
    tpl.sheet.marginBottomMm = 0.5;
    return tpl;
  }

  QTemporaryDir dir;
  host::CommandTable table;
  RecordingHost host{table};
};

// Points per millimetre: 72 pt per 25.4 mm, about 2.835.
constexpr double kPt = 72.0 / 25.4;

// Gives the label size and data for one export, then the expected page count and page size in
// millimetres.
struct SizeCase {
  const char* name;
  double w, h;
  int rows, copies;
  bool sheet;
  double startCell;
  int pages;
  double pageW, pageH;  // mm
};

class PdfPageSizeTest : public PdfExportTest,
                        public ::testing::WithParamInterface<std::tuple<SizeCase, bool>> {};

// Each layout runs once as raster and once as vector pages through Combine with Bool().
TEST_P(PdfPageSizeTest, EveryPageHasTheExactSize) {
  const auto& [c, vector] = GetParam();
  document::LabelTemplate tpl = c.sheet ? sheet2x8() : sized(c.w, c.h);
  PrintJobRequest request = job(tpl, c.rows, c.copies);
  // The start cell is stored as a double but the setting is an int, so it is cast.
  request.settings.startSlot = static_cast<int>(c.startCell);
  request.pdfVector = vector;
  const QString path = pathOf(QStringLiteral("out.pdf"));
  const Export e = run(request, path);
  ASSERT_EQ(e.result.outcome, JobOutcome::Succeeded) << e.result.message.toStdString();
  EXPECT_EQ(e.result.pages, c.pages);
  const QList<PageSize> sizes = pdfPageSizes(path);
  ASSERT_EQ(sizes.size(), c.pages);
  for (const PageSize& size : sizes) {
    // pdfinfo prints three decimals: the box itself is exact to well under 0.01 pt.
    EXPECT_NEAR(size.width, c.pageW * kPt, 0.006);
    EXPECT_NEAR(size.height, c.pageH * kPt, 0.006);
  }
  // Pages must not be rotated, so a landscape label keeps its width on the page box.
  EXPECT_EQ(pdfInfoField(path, QStringLiteral("Page rot")), QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PdfPageSizeTest,
    ::testing::Combine(::testing::Values(
                           // Three rows, two copies: six label-sized landscape pages.
                           SizeCase{"ThreeRowsTwoCopies", 60, 40, 3, 2, false, 1, 6, 60, 40},
                           // A tall label stays portrait, a square one has equal sides.
                           SizeCase{"Portrait", 40, 60, 1, 1, false, 1, 1, 40, 60},
                           SizeCase{"Square", 50, 50, 2, 1, false, 1, 2, 50, 50},
                           // Just off a standard paper size: not snapped to it.
                           SizeCase{"NearStandard", 100, 149, 1, 1, false, 1, 1, 100, 149},
                           // 2 × 8 cells from cell 5: 12 labels on page 1, 8 on page 2, A4.
                           SizeCase{"SheetFromCellFive", 0, 0, 20, 1, true, 5, 2, 210, 297}),
                       ::testing::Bool()),
    [](const auto& info) {
      // Names the tests, for example "PortraitVector" or "SquareRaster".
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) ? "Vector" : "Raster");
    });

TEST_F(PdfExportTest, SheetCellsFillFromTheStartCell) {
  PrintJobRequest request = job(sheet2x8(), 20, 1);
  request.settings.startSlot = 5;
  const QString path = pathOf(QStringLiteral("sheet.pdf"));
  ASSERT_TRUE(run(request, path).result.ok());

  // Indexed by pdfimages' 1-based page number, so slot 0 stays unused.
  QList<int> perPage(3, 0);
  for (const ListedImage& image : pdfImageList(path)) ++perPage[image.page];
  EXPECT_EQ(perPage[1], 12);
  EXPECT_EQ(perPage[2], 8);

  // Which cells carry ink, seen on the rendered pages.
  const document::SheetGeometry g = document::computeLayout(request.tpl.label, request.tpl.sheet);
  // 40 dpi is enough to tell an inked cell from an empty one and keeps rendering cheap.
  const int dpi = 40;
  auto filled = [&](const QImage& page, int cell) {
    const document::SheetCell at = g.slot(cell);
    // The cell rectangle is shrunk by 2 pixels on each side, so edge smoothing or a neighbour's
    // border does not count as ink.
    const QRect r(qRound(at.x * dpi / 25.4) + 2, qRound(at.y * dpi / 25.4) + 2,
                  qRound(g.cellW * dpi / 25.4) - 4, qRound(g.cellH * dpi / 25.4) - 4);
    return inkIn(page, r) > 0;
  };
  const QImage first = pdfPageImage(path, 1, dpi);
  const QImage second = pdfPageImage(path, 2, dpi);
  for (int cell = 0; cell < 16; ++cell) {
    // Start cell 5 is 1-based, so indexes 0–3 on page 1 stay empty and 12 labels fill 4–15. The
    // remaining 8 take indexes 0–7 on page 2.
    EXPECT_EQ(filled(first, cell), cell >= 4) << "page 1 cell " << cell + 1;
    EXPECT_EQ(filled(second, cell), cell < 8) << "page 2 cell " << cell + 1;
  }
}

TEST_F(PdfExportTest, LabelsAreLosslessBitmapsOfTheRenderer) {
  for (const int dpi : {203, 300, 600}) {
    PrintJobRequest request = job(sized(60, 40), 2, 1);
    request.settings.dpi = dpi;
    const QString path = pathOf(QStringLiteral("dpi%1.pdf").arg(dpi));
    const Export e = run(request, path);
    ASSERT_TRUE(e.result.ok());
    EXPECT_EQ(e.result.dpi, dpi);
    const QList<ListedImage> images = pdfImageList(path);
    ASSERT_EQ(images.size(), 2);
    // The expected bitmap comes straight from renderLabel at the job's dpi, so the PDF must hold
    // each label pixel for pixel.
    const LabelList list(request.tpl, request.dataset, {1, true, 1, 1, {}});
    for (int i = 0; i < 2; ++i) {
      const QImage expected = render::renderLabel(request.tpl, list.labels(i, 1)[0], dpi);
      EXPECT_EQ(images[i].encoding, QStringLiteral("image")) << "Flate, not JPEG";
      EXPECT_EQ(images[i].width, expected.width());
      EXPECT_EQ(images[i].height, expected.height());
      // A ppi within 1 of the dpi means each image is drawn at exactly its label size.
      EXPECT_NEAR(images[i].ppi, dpi, 1);
      const QList<QImage> stored = pdfImagesOfPage(path, i + 1);
      ASSERT_EQ(stored.size(), 1);
      // Both images are converted to RGB32 before comparing, because pdfimages may write the
      // stored image as grey or RGB.
      EXPECT_TRUE(stored[0].convertToFormat(QImage::Format_RGB32) ==
                  expected.convertToFormat(QImage::Format_RGB32))
          << "page " << i + 1 << " at " << dpi << " dpi";
    }
  }
}

// The text is bound to a data field, so the two rows differ while the three copies of each row are
// identical: 6 drawn images from 2 stored ones.
TEST_F(PdfExportTest, IdenticalLabelsAreStoredOnce) {
  document::LabelTemplate tpl = sized(60, 40);
  tpl.elements[0].text()->text = QStringLiteral("{{品名}}");
  PrintJobRequest request = job(tpl, 2, 3);
  const QString path = pathOf(QStringLiteral("same.pdf"));
  ASSERT_TRUE(run(request, path).result.ok());
  const QList<ListedImage> images = pdfImageList(path);
  ASSERT_EQ(images.size(), 6);
  QSet<int> objects;
  for (const ListedImage& image : images) objects.insert(image.object);
  EXPECT_EQ(objects.size(), 2) << "one stored image per row";
}

TEST_F(PdfExportTest, SavedOnlyWhenCompleteWithCountersCommittedThen) {
  // The template name holds characters that are not allowed in file names. In the offered name the
  // slash and colon become spaces and the asterisk is dropped.
  document::LabelTemplate tpl = jobTemplate(true, QStringLiteral("A/B: 标签*"));
  const QString path = pathOf(QStringLiteral("ok.pdf"));
  const Export done = run(job(tpl, 3, 2), path);
  ASSERT_TRUE(done.result.ok());
  EXPECT_EQ(done.offer.defaultName, QStringLiteral("A B  标签.pdf"));
  EXPECT_EQ(done.offer.filter.name, QStringLiteral("PDF"));
  // Three rows of two copies give 6 labels, so the serial numbers run from SN-00001 to SN-00006.
  // The path is shown with native separators.
  EXPECT_EQ(done.result.message, QStringLiteral("已导出 PDF：") + QDir::toNativeSeparators(path) +
                                     QStringLiteral("（流水号 SN-00001～SN-00006）"));
  EXPECT_EQ(done.result.historyMessage, done.result.message);
  EXPECT_EQ(done.result.mode, QStringLiteral("pdf"));
  EXPECT_EQ(done.result.labels, 6);
  EXPECT_EQ(done.commits, 1);
  EXPECT_TRUE(done.result.countersCommitted);
  // pdftotext gives bitmap pages nothing but form feeds.
  EXPECT_TRUE(pdfText(path).remove(u'\f').trimmed().isEmpty()) << "bitmap pages carry no text";

  // Save dialog closed: silent, nothing written or committed.
  const Export closed = run(job(tpl, 3, 2), std::nullopt);
  // A closed dialog counts as Cancelled with an empty message, so nothing is reported.
  EXPECT_EQ(closed.result.outcome, JobOutcome::Cancelled);
  EXPECT_TRUE(closed.result.message.isEmpty());
  EXPECT_EQ(closed.commits, 0);

  // Cancelled after the third label, and a folder that cannot be written: no file, no commit,
  // no temporary file left beside the target.
  for (const bool vector : {false, true}) {
    PrintJobRequest request = job(tpl, 20, 1);
    request.pdfVector = vector;
    const QString cancelledPath = pathOf(QStringLiteral("cancelled.pdf"));
    // Cancels from the progress callback once the third label has rendered.
    const Export cancelled = run(request, cancelledPath, [](const JobProgress& p, JobControl& c) {
      if (p.phase == JobPhase::Render && p.done == 3) c.cancel();
    });
    EXPECT_EQ(cancelled.result.outcome, JobOutcome::Cancelled);
    EXPECT_EQ(cancelled.commits, 0);
    EXPECT_FALSE(QFileInfo::exists(cancelledPath));

    // The folder does not exist, so opening the target fails.
    const QString missing = pathOf(QStringLiteral("no-such-folder/out.pdf"));
    const Export failed = run(request, missing);
    EXPECT_EQ(failed.result.outcome, JobOutcome::Failed);
    EXPECT_TRUE(failed.result.message.startsWith(QStringLiteral("保存失败: ")))
        << failed.result.message.toStdString();
    EXPECT_EQ(failed.commits, 0);
    EXPECT_FALSE(QFileInfo::exists(missing));
  }
  // Only the completed export remains in the folder: no cancelled file, no failed file and no
  // temporary file.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("ok.pdf")});
}

TEST_F(PdfExportTest, VectorPagesCarryTextAndLookLikeTheBitmapPages) {
  document::LabelTemplate tpl = sized(60, 40);
  // The text line is 12 mm high and the barcode spans 16–36 mm, leaving a gap between the bands
  // compared below.
  tpl.elements[0].h = 12;
  tpl.elements[0].text()->fontSize = 11;
  document::LabelElement code = document::makeElement(document::ElementType::Barcode);
  code.x = 4;
  code.y = 16;
  code.w = 50;
  code.h = 20;
  tpl.elements.append(code);
  const QString rasterPath = pathOf(QStringLiteral("raster.pdf"));
  const QString vectorPath = pathOf(QStringLiteral("vector.pdf"));
  PrintJobRequest request = job(tpl, 2, 1);
  ASSERT_TRUE(run(request, rasterPath).result.ok());
  request.pdfVector = true;
  const Export vector = run(request, vectorPath);
  ASSERT_TRUE(vector.result.ok()) << vector.result.message.toStdString();
  EXPECT_TRUE(vector.result.pdfVector);

  const QString text = pdfText(vectorPath);
  EXPECT_TRUE(text.contains(QStringLiteral("品1"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("品2"))) << text.toStdString();
  EXPECT_TRUE(pdfImageList(vectorPath).isEmpty()) << "no bitmaps in vector pages";
  // pdffonts prints two header lines, then one line per font.
  const QStringList fonts =
      runTool(QStringLiteral("pdffonts"), {vectorPath}).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_GT(fonts.size(), 2);
  for (qsizetype i = 2; i < fonts.size(); ++i) {
    const QStringList f = fonts[i].split(u' ', Qt::SkipEmptyParts);
    ASSERT_GE(f.size(), 5);
    // Font types can contain spaces, so the embedded column is counted from the end: object
    // number, generation, then uni, sub and emb.
    EXPECT_EQ(f[f.size() - 5], QStringLiteral("yes")) << "embedded: " << fonts[i].toStdString();
  }

  for (int page = 1; page <= 2; ++page) {
    const QImage raster = pdfPageImage(rasterPath, page, 150);
    const QImage drawn = pdfPageImage(vectorPath, page, 150);
    ASSERT_EQ(raster.size(), drawn.size());
    const QRect a = inkBounds(raster);
    const QRect b = inkBounds(drawn);
    // 3 pixels at 150 dpi is about 0.5 mm.
    EXPECT_LE(std::abs(a.left() - b.left()), 3) << "page " << page;
    EXPECT_LE(std::abs(a.top() - b.top()), 3) << "page " << page;
    EXPECT_LE(std::abs(a.right() - b.right()), 3) << "page " << page;
    EXPECT_LE(std::abs(a.bottom() - b.bottom()), 3) << "page " << page;
    // The text line and the bars: ink in the same bands, in similar amounts.
    const QRect textBand(0, 0, raster.width(), qRound(14 * 150 / 25.4));
    const QRect codeBand(0, textBand.bottom() + 1, raster.width(), raster.height());
    for (const QRect& band : {textBand, codeBand}) {
      const int inkA = inkIn(raster, band);
      const int inkB = inkIn(drawn, band);
      EXPECT_GT(inkA, 0);
      // Ink amounts may differ by up to 20% of the raster page's ink, since the two pages are
      // drawn differently.
      EXPECT_NEAR(inkB, inkA, inkA * 0.2) << "page " << page;
    }
  }
}

// A device that takes `room` bytes and refuses the rest, like a full disk.
class FullDevice final : public QIODevice {
 public:
  // The device opens itself write-only, so writers can use it straight away.
  explicit FullDevice(qint64 room) : room_(room) { open(QIODevice::WriteOnly); }
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char*, qint64 size) override {
    // A write larger than the room left fails whole, with no partial write.
    if (size > room_) return -1;
    room_ -= size;
    return size;
  }

 private:
  qint64 room_;
};

TEST(PdfWriters, AFullDiskFailsTheDocument) {
  QImage label(400, 300, QImage::Format_RGB32);
  label.fill(Qt::white);
  QPainter(&label).fillRect(10, 10, 200, 100, Qt::black);
  {
    // The mostly white label packs into a few hundred bytes: leave less room than that.
    FullDevice device(200);
    PdfWriter writer(device);
    writer.beginPage(100, 100);
    writer.drawImage(encodePdfImage(label), 0, 0, 100, 100);
    EXPECT_FALSE(writer.finish());
  }
  {
    FullDevice device(2000);
    // A 60 × 40 mm page at 300 dpi. Twenty pages of text below overrun the 2000 bytes.
    VectorPdfPages pages(device, 60, 40, 300);
    ASSERT_NE(pages.painter(), nullptr);
    for (int i = 0; i < 20; ++i) {
      pages.painter()->drawText(QPointF(20, 100), QStringLiteral("第 %1 页").arg(i));
      pages.newPage();
    }
    EXPECT_FALSE(pages.finish());
    // The vector writer reports a device write failure apart from any other failure.
    EXPECT_TRUE(pages.writeFailed());
  }
}

TEST(PdfWriters, PageBoxesAreExactInBothWriters) {
  // Widths whose whole-point rounding goes up, down, and across a digit.
  for (const double mm : {60.0, 35.2, 99.9 * 25.4 / 72}) {
    QBuffer raster;
    raster.open(QIODevice::WriteOnly);
    PdfWriter writer(raster);
    writer.beginPage(mm * kPt, 40 * kPt);
    ASSERT_TRUE(writer.finish());
    QBuffer vector;
    vector.open(QIODevice::WriteOnly);
    VectorPdfPages pages(vector, mm, 40, 300);
    ASSERT_NE(pages.painter(), nullptr);
    ASSERT_TRUE(pages.finish());
    EXPECT_EQ(pages.pagesFixed(), 1);
    // Both buffers are saved to files because the poppler tools read from a path.
    for (QBuffer* buffer : {&raster, &vector}) {
      QTemporaryDir dir;
      QFile file(dir.filePath(QStringLiteral("p.pdf")));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(buffer->data());
      file.close();
      const QList<PageSize> sizes = pdfPageSizes(file.fileName());
      ASSERT_EQ(sizes.size(), 1);
      EXPECT_NEAR(sizes[0].width, mm * kPt, 0.006) << mm;
      EXPECT_NEAR(sizes[0].height, 40 * kPt, 0.006) << mm;
    }
  }
}

}  // namespace
}  // namespace kestrel::print::testing
