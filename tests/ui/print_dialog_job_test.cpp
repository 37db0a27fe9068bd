// Jobs started from the print dialog run through the job engine against the in-memory
// spooler: progress while it runs, the result and status lines, the stored settings, counters
// committed only for a job that ended well, command files saved where the user chose, and a
// job still being followed when the dialog closes counting as printed.
#include "print_dialog_fixture.h"

#include "data/data_source.h"

#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QSignalSpy>

namespace kestrel::ui {
namespace {

using testing::fakePrinter;
using testing::probedAt;

class PrintDialogJobTest : public testing::PrintDialogTest {
 protected:
  void SetUp() override {
    addPrinter("TSC TTP-344", probedAt(fakePrinter("TSC TTP-344M Pro", 300), 300));
    settingsStore()->set("printSettings", host::Json{{"printer", "TSC TTP-344"}});
    data::DataSource source;
    source.columns = {QStringLiteral("品名")};
    for (const char* name : {"苹果", "梨", "桃"}) {
      data::DataRow row;
      row.set(QStringLiteral("品名"), QString::fromUtf8(name));
      source.rows.append(row);
    }
    store.setDataset(source);
    store.setCounter(host::Json{{"name", "序号"}, {"start", 1}, {"step", 1}, {"digits", 3}});
  }

  void runJob(const char* button) {
    click(button);
    EXPECT_TRUE(dialog->isJobActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->isJobActive(); }, 20000));
  }

  qint64 counterNext() const {
    for (auto it = store.counterStates().begin(); it != store.counterStates().end(); ++it)
      return it.value().value("next", qint64(0));
    return 0;
  }

  int printCommands(const QByteArray& bytes) const { return int(bytes.count("\nPRINT ")); }
};

TEST_F(PrintDialogJobTest, ADirectJobShowsProgressAndTheResult) {
  open();
  click("printButton");
  // The job starts in the preparing phase with the selected rows as its total.
  EXPECT_TRUE(shown("progress"));
  EXPECT_EQ(labelText("progressLabel"), QStringLiteral("准备"));
  EXPECT_EQ(find<QProgressBar>("progress")->maximum(), 3);
  EXPECT_FALSE(find<QPushButton>("printButton")->isEnabled());
  EXPECT_FALSE(find<QPushButton>("pdfButton")->isEnabled());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->isJobActive(); }, 20000));

  EXPECT_FALSE(shown("progress"));
  EXPECT_EQ(find<QLabel>("resultLine")->property("ok"), true);
  EXPECT_TRUE(labelText("resultLine")
                  .startsWith(QStringLiteral(
                      "已直发 3 张标签指令到「TSC TTP-344」（TSPL 300 dpi）（序号 001～003）")))
      << labelText("resultLine").toStdString();
  EXPECT_EQ(labelText("statusLine"), QStringLiteral("作业已离开打印队列（已送达打印机）"));
  EXPECT_TRUE(find<QPushButton>("printButton")->isEnabled());

  const auto documents = spooler->documents();
  ASSERT_EQ(documents.size(), 1u);
  EXPECT_EQ(documents[0].name, store.current().name + QStringLiteral(" (3张)"));
  EXPECT_EQ(printCommands(documents[0].data), 3);
  EXPECT_TRUE(QTest::qWaitFor([&] { return counterNext() == 4; }));
  // "开始打印" remembers the dialog's settings.
  EXPECT_EQ((*settingsStore()->get("printSettings"))["printer"], "TSC TTP-344");
  EXPECT_EQ((*settingsStore()->get("printSettings"))["mode"], "tspl");
}

TEST_F(PrintDialogJobTest, AFailedJobIsRedAndConsumesNoNumbers) {
  host::print::FakePrinter broken = probedAt(fakePrinter("TSC TTP-244"), 203);
  broken.startDocError = 5;
  addPrinter("TSC broken", broken);
  settingsStore()->set("printSettings", host::Json{{"printer", "TSC broken"}});
  open();
  runJob("printButton");
  EXPECT_EQ(find<QLabel>("resultLine")->property("ok"), false);
  EXPECT_FALSE(labelText("resultLine").isEmpty());
  EXPECT_FALSE(shown("progress"));
  QTest::qWait(50);
  EXPECT_EQ(counterNext(), 0);
}

TEST_F(PrintDialogJobTest, CommandFilesAreSavedWhereTheUserChose) {
  open();
  click("advancedToggle");
  const QString path = dir.filePath(QStringLiteral("labels.tspl"));
  dialogs->queueAnswer(path);
  QSignalSpy finished(dialog.get(), &PrintDialog::jobFinished);
  runJob("commandFileButton");
  // The finished signal carries the job's record, as the print history keeps it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 20000));
  ASSERT_EQ(finished.count(), 1);
  const auto record = finished.at(0).at(0).value<print::JobResult>();
  EXPECT_TRUE(record.ok());
  EXPECT_EQ(record.action, print::JobAction::CommandFile);
  EXPECT_EQ(record.labels, 3);
  EXPECT_EQ(record.savedPath, QDir::toNativeSeparators(path));
  EXPECT_EQ(record.message, labelText("resultLine"));
  EXPECT_EQ(dialogs->lastSaveName, store.current().name + QStringLiteral(".tspl"));
  EXPECT_EQ(find<QLabel>("resultLine")->property("ok"), true);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(printCommands(file.readAll()), 3);
  EXPECT_TRUE(QTest::qWaitFor([&] { return counterNext() == 4; }));

  // A cancelled save dialog ends silently and consumes nothing.
  dialogs->queueAnswer(std::nullopt);
  runJob("commandFileButton");
  EXPECT_FALSE(shown("resultLine"));
  QTest::qWait(50);
  EXPECT_EQ(counterNext(), 4);
}

TEST_F(PrintDialogJobTest, ClosingWhileTheJobIsFollowedCountsItAsPrinted) {
  // The spooler keeps the job queued (the fake hands out job id 100 first).
  host::print::FakePrinter slow = probedAt(fakePrinter("TSC TTP-344M Pro", 300), 300);
  slow.jobs[100] = host::print::JobEntry{host::print::job_status::kPrinting, {}, 0, 3};
  addPrinter("TSC slow", slow);
  settingsStore()->set("printSettings", host::Json{{"printer", "TSC slow"}});
  open();
  click("printButton");
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return labelText("statusLine").startsWith(QStringLiteral("队列中：")); }, 20000));
  EXPECT_EQ(find<QLabel>("statusLine")->property("busy"), true);
  EXPECT_EQ(counterNext(), 0);  // not yet: the job has not ended

  dialog->close();
  EXPECT_TRUE(QTest::qWaitFor([&] { return counterNext() == 4; }, 20000));
}

}  // namespace
}  // namespace kestrel::ui
