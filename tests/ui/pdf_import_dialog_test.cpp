// The PDF import dialog on real files: the analysis in the background, the shared panel and
// footer, the two commits, stale results and the scanned-page hand-off.
#include "import/pdf_fixture.h"

#include "document/element_factory.h"
#include "host/host_services.h"
#include "import/pdf_document.h"
#include "ui/import/import_side_panel.h"
#include "ui/import/pdf_import_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace kestrel;
using import::testing::handWrittenPdf;

namespace {

// Names Helvetica as /F1 in the page resources, because the content streams select it with "/F1 12
// Tf" before drawing text.
const QByteArray kFonts = "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>";

class PdfImportDialogTest : public ::testing::Test {
 protected:
  // Every test here skips when PDF import is not built. Otherwise the store starts on a 60 × 40 mm
  // template, and the append test checks that this width survives.
  void SetUp() override {
    if (!import::pdfImportBuilt()) GTEST_SKIP() << "built without PDF import";
    store.newTemplate(document::newTemplate(60, 40));
  }

  // Writes the bytes into the test's temporary folder and returns the path the dialog is opened
  // on.
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
  }

  // The dialog works on the fixture's store, with host services that provide only file access.
  // Every status text it reports is collected in statuses, which the commit tests compare.
  std::unique_ptr<ui::PdfImportDialog> open(const QString& path) {
    auto dialog = std::make_unique<ui::PdfImportDialog>(
        store, host::HostServices{nullptr, std::make_shared<host::FileAccess>(), nullptr, {}}, path,
        [this](const QString& text) { statuses.append(text); });
    dialog->show();
    return dialog;
  }

  // Waits up to 30 s for settled, which the dialog emits when background work ends. An ASSERT
  // inside a helper only leaves the helper, so a timeout fails the test while the caller carries
  // on.
  static void settle(ui::PdfImportDialog& dialog) {
    QSignalSpy spy(&dialog, &ui::PdfImportDialog::settled);
    ASSERT_TRUE(spy.wait(30000));
  }

  QTemporaryDir dir;
  document::DocumentStore store;
  QStringList statuses;
};

TEST_F(PdfImportDialogTest, AnalysesAndAppendsAsOneUndoStep) {
  // A 400 × 300 pt page with one text run "Lot: A1", one black rule and one blue stroked box.
  // These give the counts below of 1 text, 1 line and 1 rectangle, and the "Lot:" label becomes
  // one variable.
  const QString path = write(
      QStringLiteral("货架标签.pdf"),
      handWrittenPdf(400, 300,
                     "BT /F1 12 Tf 20 140 Td (Lot: A1) Tj ET\n0 0 0 RG 1 w 20 120 m 260 120 l S\n"
                     "0 0 1 RG 150 40 100 50 re S\n",
                     kFonts));
  auto dialog = open(path);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("导入 PDF · 货架标签.pdf"));
  settle(*dialog);
  ASSERT_TRUE(dialog->result().has_value()) << dialog->messageText().toStdString();
  EXPECT_FALSE(dialog->busy());
  const auto* counts = dialog->sidePanel()->findChild<QLabel*>(QStringLiteral("importCounts"));
  // The counts are separated by full-width spaces, and the comparison depends on them.
  EXPECT_EQ(counts->text(), QStringLiteral("文本 1　条码 0　线条 1　矩形 1　图片 0　变量 1"));
  const auto* notes = dialog->sidePanel()->findChild<QLabel*>(QStringLiteral("importNotes"));
  EXPECT_EQ(notes->text(), QStringLiteral("「Lot: A1」→ {{Lot}}"));
  // The content covers under 45 % of the page: cropping starts on.
  auto* crop = dialog->sidePanel()->findChild<QCheckBox*>(QStringLiteral("importCrop"));
  EXPECT_TRUE(crop->isChecked());
  const auto* size = dialog->sidePanel()->findChild<QLabel*>(QStringLiteral("importSize"));
  // 400 pt × 25.4 / 72 is 141.1 mm, and 300 pt is 105.8 mm. This is the uncropped page size,
  // followed by the cropped size.
  EXPECT_TRUE(size->text().startsWith(QStringLiteral("页面 141.1 × 105.8 mm，裁切后 ")));
  crop->setChecked(false);  // recomputed at once
  // With cropping off, the result spans the whole page width of 400 × 25.4 / 72 ≈ 141.11 mm. This
  // check runs straight after setChecked, so the result must already be recomputed.
  EXPECT_DOUBLE_EQ(dialog->result()->widthMm, 141.11);

  // Set only when screenshots are wanted; the dialog is then saved as a PNG in that folder.
  if (qEnvironmentVariableIsSet("KESTREL_SCREENSHOTS"))
    dialog->grab().save(qEnvironmentVariable("KESTREL_SCREENSHOTS") +
                        QStringLiteral("/pdf_import_dialog.png"));

  const auto before = store.current().elements.size();
  // Appending adds the three elements (text, line and box) to the current template, keeps its 60
  // mm width, reports the count and is undone in one step.
  QTest::mouseClick(dialog->footer()->appendButton(), Qt::LeftButton);
  EXPECT_EQ(store.current().elements.size(), before + 3);
  EXPECT_DOUBLE_EQ(store.current().label.widthMm, 60);
  EXPECT_EQ(statuses, QStringList{QStringLiteral("已追加 3 个组件")});
  store.undo();
  EXPECT_EQ(store.current().elements.size(), before);
}

TEST_F(PdfImportDialogTest, NewTemplateTakesTheFileName) {
  const QString path =
      write(QStringLiteral("产品.PDF"), handWrittenPdf(200, 100, "0 0 0 RG 10 10 m 100 10 l S\n"));
  auto dialog = open(path);
  settle(*dialog);
  ASSERT_TRUE(dialog->result().has_value());
  // The new template is named after the file without its extension, which here is an upper-case
  // ".PDF". Creating it leaves nothing to undo.
  QTest::mouseClick(dialog->footer()->newTemplateButton(), Qt::LeftButton);
  EXPECT_EQ(store.current().name, QStringLiteral("产品"));
  EXPECT_EQ(statuses, QStringList{QStringLiteral("已从 PDF 导入 1 个组件")});
  EXPECT_FALSE(store.canUndo());
}

TEST_F(PdfImportDialogTest, UnreadableFileAndEmptyPage) {
  // A file holding only a header line cannot be read, so the dialog shows the read error and keeps
  // append disabled.
  auto broken = open(write(QStringLiteral("broken.pdf"), "%PDF-1.7 nothing else"));
  settle(*broken);
  EXPECT_TRUE(broken->messageText().startsWith(QStringLiteral("读不了这个 PDF：")));
  EXPECT_FALSE(broken->footer()->appendButton()->isEnabled());

  auto empty = open(
      write(QStringLiteral("white.pdf"), handWrittenPdf(200, 100, "1 1 1 rg 0 0 200 100 re f\n")));
  settle(*empty);
  ASSERT_TRUE(empty->result().has_value());
  EXPECT_TRUE(empty->result()->elements.isEmpty());
  EXPECT_FALSE(empty->footer()->appendButton()->isEnabled());
  EXPECT_FALSE(empty->footer()->newTemplateButton()->isEnabled());
  const auto* warnings = empty->sidePanel()->findChild<QLabel*>(QStringLiteral("importWarnings"));
  EXPECT_TRUE(warnings->text().contains(QStringLiteral("可能是扫描件")));
}

TEST_F(PdfImportDialogTest, ChangingPagesDropsTheOldAnalysis) {
  const QString path = dir.filePath(QStringLiteral("two.pdf"));
  {
    // Two 200 × 100 pt pages at 72 dpi, so one painter unit is one point. Page 1 gets one rule and
    // page 2 gets two, which tells the two results apart.
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QSizeF(200, 100), QPageSize::Point));
    writer.setPageMargins({});
    writer.setResolution(72);
    // Rules as thin filled boxes: Qt writes a pen's line as an outline of eight points, which
    // is no rectangle.
    QPainter painter(&writer);
    painter.fillRect(QRectF(10, 49.5, 140, 1), Qt::black);
    writer.newPage();
    painter.fillRect(QRectF(10, 19.5, 140, 1), Qt::black);
    painter.fillRect(QRectF(10, 79.5, 140, 1), Qt::black);
  }
  auto dialog = open(path);
  QSignalSpy spy(dialog.get(), &ui::PdfImportDialog::settled);
  ASSERT_TRUE(spy.wait(30000));              // opened; page 1 is being analysed or done
  // The first settled may arrive while page 1 is still being analysed. The loop after this line
  // waits until a result exists and nothing is busy.
  dialog->pageChoice()->setCurrentIndex(1);  // page 2 before page 1 may have landed
  while (!dialog->result() || dialog->busy()) ASSERT_TRUE(spy.wait(30000));
  // Page number 2 together with two lines shows the result belongs to page 2 and was not replaced
  // by a late result for page 1, which has only one rule.
  EXPECT_EQ(dialog->page()->pageNo, 2);
  // On failure the streamed numbers show whether the rules were read as segments, rectangles or
  // pictures, and the size of the result.
  EXPECT_EQ(dialog->result()->counts.line, 2)
      << dialog->page()->segs.size() << " segs, " << dialog->page()->rects.size() << " rects, "
      << dialog->page()->images.size() << " pictures, " << dialog->result()->widthMm << " × "
      << dialog->result()->heightMm;
}

TEST_F(PdfImportDialogTest, ScannedPageHandOff) {
  QByteArray grey;
  // 1024 bytes cycling through 0–250 make a 32 × 32 grey picture with varied pixels. The picture
  // is drawn over 180 × 80 pt of the 200 × 100 pt page.
  for (int i = 0; i < 32 * 32; ++i) grey += char(i % 251);
  const QByteArray image = import::testing::streamObject(
      "/Type /XObject /Subtype /Image /Width 32 /Height 32 /ColorSpace /DeviceGray "
      "/BitsPerComponent 8",
      grey);
  const QString path = write(QStringLiteral("scan.pdf"),
                             handWrittenPdf(200, 100, "q 180 0 0 80 10 10 cm /Im1 Do Q\n",
                                            "/XObject << /Im1 5 0 R >>", {image}));
  auto dialog = open(path);
  settle(*dialog);
  auto* button = dialog->findChild<QPushButton*>(QStringLiteral("pdfImportScanned"));
  ASSERT_TRUE(button->isVisible());
  // Without photo import the hand-off says so and keeps the dialog open.
  QTest::mouseClick(button, Qt::LeftButton);
  // No receiver is listening for the scanned page yet, so the press only shows a message that
  // points to photo import.
  EXPECT_TRUE(dialog->messageText().contains(QStringLiteral("照片导入")));
  EXPECT_TRUE(dialog->isVisible());

  // With this spy listening to scannedPageReady, the same button press emits the signal instead of
  // showing the message.
  QSignalSpy handed(dialog.get(), &ui::PdfImportDialog::scannedPageReady);
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_TRUE(handed.wait(30000));
  const QImage page = handed[0][0].value<QImage>();
  // The second argument is the file name followed by the page number in Chinese.
  EXPECT_EQ(handed[0][1].toString(), QStringLiteral("scan.pdf 第1页"));
  EXPECT_NEAR(handed[0][2].toDouble(), 12, 0.1);
  // The page is 200 × 25.4 / 72 ≈ 70.6 mm wide. At about 12 it is roughly 847 px wide, so the
  // third argument acts as pixels per millimetre.
  EXPECT_NEAR(page.width(), 200 * 25.4 / 72 * 12, 2);
}

}  // namespace
