// The editor as the application assembles it: a scanned PDF page chosen in PDF import goes on to
// photo import, named after the file and its page, at the resolution it was rendered at.
#include "main_window_fixture.h"

#include "host/command_table.h"
#include "import/pdf_document.h"
#include "import/pdf_fixture.h"
#include "ui/editor_assembly.h"
#include "ui/import/pdf_import_dialog.h"
#include "ui/import/photo_import_dialog.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace kestrel::ui {
namespace {

class ImportHandOffTest : public testing::MainWindowFixture {
 protected:
  void SetUp() override {
    if (!import::pdfImportBuilt()) GTEST_SKIP() << "built without PDF import";
    MainWindowFixture::SetUp();
    startEmpty();
    assembleEditor(*window,
                   host::HostServices{dialogs, std::make_shared<host::FileAccess>(), nullptr, {}},
                   commands);
  }

  template <typename Dialog>
  Dialog* waitForDialog() {
    Dialog* found = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          found = window->findChild<Dialog*>();
          return found && found->isVisible();
        },
        30000));
    return found;
  }

  host::CommandTable commands;
  QTemporaryDir dir;
};

TEST_F(ImportHandOffTest, ScannedPdfPageOpensPhotoImport) {
  QByteArray grey;
  for (int i = 0; i < 64 * 64; ++i) grey += char(255 - (i % 64 < 8 ? 200 : 0));
  const QByteArray image = import::testing::streamObject(
      "/Type /XObject /Subtype /Image /Width 64 /Height 64 /ColorSpace /DeviceGray "
      "/BitsPerComponent 8",
      grey);
  const QString path = dir.filePath(QStringLiteral("扫描件.pdf"));
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(import::testing::handWrittenPdf(170.079, 113.386,
                                               "q 170.079 0 0 113.386 0 0 cm /Im1 Do Q\n",
                                               "/XObject << /Im1 5 0 R >>", {image}));
  }
  dialogs->queueAnswer(path);
  emit window->importPdfRequested();
  auto* pdfDialog = waitForDialog<PdfImportDialog>();
  ASSERT_NE(pdfDialog, nullptr);
  QPushButton* scanned = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        scanned = pdfDialog->findChild<QPushButton*>(QStringLiteral("pdfImportScanned"));
        return scanned && scanned->isVisible() && scanned->isEnabled();
      },
      30000));
  QTest::mouseClick(scanned, Qt::LeftButton);

  auto* photoDialog = waitForDialog<PhotoImportDialog>();
  ASSERT_NE(photoDialog, nullptr);
  EXPECT_EQ(photoDialog->windowTitle(), QStringLiteral("识别图片 · 扫描件.pdf 第1页"));
  // The page came with its resolution (it was rendered at 12 px per mm): sizes are taken from it.
  bool fromResolution = false;
  for (const QLabel* label : photoDialog->findChildren<QLabel*>())
    fromResolution |= label->text() == QStringLiteral("尺寸按文件里的分辨率算出，请核对。");
  EXPECT_TRUE(fromResolution);
  photoDialog->close();
}

}  // namespace
}  // namespace kestrel::ui
