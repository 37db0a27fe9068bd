// PDF export from the print dialog: the save offer under a file-safe name asked before any
// label is rendered, the file written where the user chose, the job's record as print history
// keeps it, counters committed only after the file is in place, bitmap or vector pages, and the
// cancel button leaving neither a file nor used numbers.
#include "print_dialog_fixture.h"

#include "data/data_source.h"
#include "print/pdf_tools.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSpinBox>

namespace kestrel::ui {
namespace {

class PrintDialogPdfTest : public testing::PrintDialogTest {
 protected:
  void SetUp() override {
    data::DataSource source;
    source.columns = {QStringLiteral("品名")};
    for (int i = 1; i <= 40; ++i) {
      data::DataRow row;
      row.set(QStringLiteral("品名"), QStringLiteral("品%1").arg(i));
      source.rows.append(row);
    }
    store.setDataset(source);
    store.setCounter(host::Json{{"name", "序号"}, {"start", 1}, {"step", 1}, {"digits", 3}});
    store.setTemplateName(QStringLiteral("货架/冷柜: \"A\""));
  }

  qint64 counterNext() const {
    for (auto it = store.counterStates().begin(); it != store.counterStates().end(); ++it)
      return it.value().value("next", qint64(0));
    return 0;
  }

  print::JobResult exportPdf(QSignalSpy& finished) {
    const int before = finished.count();
    click("pdfButton");
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished.count() == before + 1; }, 60000));
    return finished.last().at(0).value<print::JobResult>();
  }
};

TEST_F(PrintDialogPdfTest, ExportsWhereTheUserChoseAndThenCommitsCounters) {
  open();  // no printer: the dialog still exports
  EXPECT_TRUE(find<QPushButton>("pdfButton")->isEnabled());
  EXPECT_TRUE(find<QPushButton>("pdfButton")
                  ->toolTip()
                  .startsWith(QStringLiteral("按当前的行范围、份数和排版导出")));
  QSignalSpy finished(dialog.get(), &PrintDialog::jobFinished);

  const QString path = dir.filePath(QStringLiteral("导出.pdf"));
  dialogs->queueAnswer(path);
  const print::JobResult record = exportPdf(finished);
  // Slashes, colons and quotes would name folders or be refused: they become spaces.
  EXPECT_EQ(dialogs->lastSaveName, QStringLiteral("货架 冷柜   A.pdf"));
  ASSERT_TRUE(record.ok()) << record.message.toStdString();
  EXPECT_EQ(record.action, print::JobAction::Pdf);
  EXPECT_EQ(record.mode, QStringLiteral("pdf"));
  EXPECT_EQ(record.labels, 40);
  EXPECT_EQ(record.savedPath, QDir::toNativeSeparators(path));
  EXPECT_EQ(labelText("resultLine"), QStringLiteral("已导出 PDF：") +
                                         QDir::toNativeSeparators(path) +
                                         QStringLiteral("（序号 001～040）"));
  EXPECT_EQ(print::testing::pdfPageSizes(path).size(), 40);
  EXPECT_TRUE(QTest::qWaitFor([&] { return counterNext() == 41; }));

  // Vector pages, chosen beside the button: the labels' text is in the file.
  choose("pdfStyleBox", true);
  const QString vectorPath = dir.filePath(QStringLiteral("矢量.pdf"));
  dialogs->queueAnswer(vectorPath);
  const print::JobResult vector = exportPdf(finished);
  ASSERT_TRUE(vector.ok()) << vector.message.toStdString();
  EXPECT_TRUE(vector.pdfVector);
  EXPECT_TRUE(print::testing::pdfText(vectorPath).contains(QStringLiteral("品40")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return counterNext() == 81; }));

  // A closed save dialog ends silently.
  dialogs->queueAnswer(std::nullopt);
  const print::JobResult closed = exportPdf(finished);
  EXPECT_EQ(closed.outcome, print::JobOutcome::Cancelled);
  EXPECT_FALSE(shown("resultLine"));
  QTest::qWait(50);
  EXPECT_EQ(counterNext(), 81);
}

TEST_F(PrintDialogPdfTest, CancelLeavesNoFileAndNoUsedNumbers) {
  // Enough labels that the export is still running when cancel is pressed.
  open();
  find<QSpinBox>("copies")->setValue(50);
  QSignalSpy finished(dialog.get(), &PrintDialog::jobFinished);
  const QString path = dir.filePath(QStringLiteral("取消.pdf"));
  dialogs->queueAnswer(path);
  click("pdfButton");
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown("cancelButton"); }, 20000));
  click("cancelButton");
  EXPECT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 60000));
  const auto record = finished.at(0).at(0).value<print::JobResult>();
  EXPECT_EQ(record.outcome, print::JobOutcome::Cancelled);
  EXPECT_FALSE(QFileInfo::exists(path));
  EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.pdf*")}, QDir::Files), QStringList());
  QTest::qWait(50);
  EXPECT_EQ(counterNext(), 0);
}

}  // namespace
}  // namespace kestrel::ui
