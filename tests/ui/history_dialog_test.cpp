// Print history in the window: a job started from the print dialog leaves its record (in the
// dialog's language) from the job itself; the history window lists, searches, shows details
// with names as plain text, deletes, clears after its question, exports a workbook, and hands a
// record's settings back to the print dialog.
#include "print_dialog_fixture.h"

#include "data/xlsx_reader.h"
#include "document/document_files.h"
#include "print/print_history.h"
#include "ui/history/history_dialog.h"
#include "ui/history/reprint_launcher.h"

#include <QFile>
#include <QFormLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>

namespace kestrel::ui {
namespace {

using namespace Qt::StringLiterals;
using testing::fakePrinter;
using testing::probedAt;

// Print-dialog fixture with a TSC printer probed at 300 as the saved choice and a three-row
// dataset named 水果.xlsx.
class HistoryDialogTest : public testing::PrintDialogTest {
 protected:
  void SetUp() override {
    addPrinter("TSC TTP-344", probedAt(fakePrinter("TSC TTP-344M Pro", 300), 300));
    settingsStore()->set("printSettings", host::Json{{"printer", "TSC TTP-344"}});
    data::DataSource source;
    source.columns = {u"品名"_s};
    source.sourceName = u"水果.xlsx"_s;
    for (const char* name : {"苹果", "梨", "桃"}) {
      data::DataRow row;
      row.set(u"品名"_s, QString::fromUtf8(name));
      source.rows.append(row);
    }
    // Three rows give the expected 3 labels, 3 pages and numbers 001 to 003.
    store.setDataset(source);
  }

  // Builds a record of 4 labels and 4 pages; pdf mode has no printer and stores driver mode in its
  // settings, and ok chooses status and message.
  print::HistoryRecord record(const QString& name, const QString& mode, bool ok) {
    print::HistoryRecord r;
    r.templateName = name;
    r.mode = mode;
    r.printer = mode == u"pdf" ? QString() : u"ZT410"_s;
    r.labels = 4;
    r.pages = 4;
    r.rowsText = u"全部 4 行"_s;
    r.status = ok ? u"ok"_s : u"err"_s;
    r.message = ok ? u"已直发"_s : u"作业异常：缺纸"_s;
    r.settings.printer = u"ZT410"_s;
    r.settings.mode = mode == u"pdf" ? u"driver"_s : mode;
    r.settings.darkness = 13;
    return r;
  }

  // canApply decides whether the apply button is offered; the wait lets the dialog finish loading
  // before tests read its widgets.
  HistoryDialog& openHistory(bool canApply) {
    history = std::make_unique<HistoryDialog>(records, services, canApply);
    history->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !history->isBusy(); }));
    return *history;
  }

  // Finds a child by object name; a missing one fails the test and returns null.
  template <typename T>
  T* part(const char* name) const {
    T* widget = history->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  void settle() {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !history->isBusy(); }));
  }

  // History kept in the test's temporary folder and shared with the dialog.
  std::shared_ptr<const print::PrintHistory> records =
      std::make_shared<const print::PrintHistory>(print::PrintHistory::inFolder(dir.path()));
  std::unique_ptr<HistoryDialog> history;
};

TEST_F(HistoryDialogTest, AJobFromThePrintDialogIsRecordedInItsLanguage) {
  // One print per language; records come back newest first, so the English job is at index 0.
  for (const auto language : {text::Language::Zh, text::Language::En}) {
    messages.setLanguage(language);
    open();
    click("printButton");
    // Waits up to 20 s for the job to end, by which time it has written its record.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isJobActive(); }, 20000));
  }
  const QList<print::HistoryRecord> all = records->records();
  ASSERT_EQ(all.size(), 2);
  EXPECT_EQ(all[0].rowsText, u"all 3 rows"_s);
  EXPECT_EQ(all[1].rowsText, u"全部 3 行"_s);
  EXPECT_EQ(all[1].mode, u"tspl"_s);
  EXPECT_EQ(all[1].printer, u"TSC TTP-344"_s);
  EXPECT_EQ(all[1].dataSource, u"水果.xlsx"_s);
  EXPECT_EQ(all[1].labels, 3);
  EXPECT_EQ(all[1].pages, 3);
  EXPECT_TRUE(all[1].ok());
  // Back to Chinese and retranslated before the history button's tool tip is checked.
  messages.setLanguage(text::Language::Zh);
  dialog->retranslate();
  EXPECT_EQ(find<QPushButton>("historyButton")->toolTip(),
            u"查看以往的打印 / 导出记录，可套用当时的设置"_s);
}

TEST_F(HistoryDialogTest, EmptyHistoryShowsItsText) {
  openHistory(false);
  EXPECT_TRUE(part<QLabel>("historyEmpty")->isVisible());
  EXPECT_EQ(part<QLabel>("historyEmpty")->text(),
            u"还没有打印记录。每次打印或导出 PDF 后，这里会记一条。"_s);
  // With no records, export and clear are disabled.
  EXPECT_FALSE(part<QPushButton>("historyExport")->isEnabled());
  EXPECT_FALSE(part<QPushButton>("historyClear")->isEnabled());
}

TEST_F(HistoryDialogTest, ListSearchDetailAndDelete) {
  // A name with markup, to check that it is shown as plain text.
  ASSERT_TRUE(records->add(record(u"<b>粗体</b>"_s, u"zpl"_s, true)));
  ASSERT_TRUE(records->add(record(u"箱标"_s, u"pdf"_s, false)));
  openHistory(false);
  auto* table = part<QTableWidget>("historyTable");
  ASSERT_EQ(table->rowCount(), 2);
  // One success with its 4 labels and one failure.
  EXPECT_EQ(part<QLabel>("historySummary")->text(), u"2 条 · 成功 1 次 / 4 张 · 失败 1 次"_s);
  // Newest first: the failed pdf record is row 0, with a dash for its empty printer.
  EXPECT_EQ(table->item(0, 2)->text(), u"导出 PDF"_s);
  EXPECT_EQ(table->item(0, 3)->text(), u"—"_s);
  EXPECT_EQ(table->item(0, 6)->text(), u"失败"_s);
  EXPECT_EQ(table->item(1, 1)->text(), u"<b>粗体</b>"_s);
  // Apply stays hidden when the dialog was opened with canApply false.
  EXPECT_FALSE(part<QPushButton>("historyApply")->isVisibleTo(history.get()));

  // A name with markup stays the text it is.
  table->selectRow(1);
  auto* title = part<QLabel>("historyDetailTitle");
  EXPECT_EQ(title->text(), u"<b>粗体</b>"_s);
  EXPECT_EQ(title->textFormat(), Qt::PlainText);
  auto* form = part<QWidget>("historyDetail")->findChild<QFormLayout*>();
  ASSERT_NE(form, nullptr);
  // The detail form has 8 rows; the field at row 5 is the settings line, where darkness 13 comes
  // from record().
  ASSERT_EQ(form->rowCount(), 8);
  auto* settings = qobject_cast<QLabel*>(form->itemAt(5, QFormLayout::FieldRole)->widget());
  EXPECT_EQ(settings->text(), u"203 dpi · 浓度 13 · 偏移 0 / 0 mm"_s);

  // Only the pdf record matches, and the summary recounts the shown rows alone.
  history->setQuery(u"PDF"_s);
  EXPECT_EQ(table->rowCount(), 1);
  EXPECT_EQ(part<QLabel>("historySummary")->text(), u"1 条 · 成功 0 次 / 0 张 · 失败 1 次"_s);
  history->setQuery({});
  // Clearing the query keeps the markup record, row 1, selected.
  EXPECT_EQ(history->selectedId(), records->records()[1].id);

  // Removal is awaited with settle; afterwards one record is left and nothing is selected.
  QTest::mouseClick(part<QPushButton>("historyRemove"), Qt::LeftButton);
  settle();
  EXPECT_EQ(records->records().size(), 1);
  EXPECT_EQ(table->rowCount(), 1);
  EXPECT_TRUE(history->selectedId().isEmpty());
}

TEST_F(HistoryDialogTest, ClearAsksFirst) {
  ASSERT_TRUE(records->add(record(u"一"_s, u"zpl"_s, true)));
  ASSERT_TRUE(records->add(record(u"二"_s, u"zpl"_s, true)));
  openHistory(false);
  QStringList asked;
  bool answer = false;
  // The hook stands in for the question; the first answer is false, so nothing is cleared.
  history->setConfirm([&](const QString& question) {
    asked << question;
    return answer;
  });
  QTest::mouseClick(part<QPushButton>("historyClear"), Qt::LeftButton);
  settle();
  EXPECT_EQ(asked, QStringList{u"清空全部 2 条打印记录？"_s});
  EXPECT_EQ(records->records().size(), 2);
  answer = true;
  QTest::mouseClick(part<QPushButton>("historyClear"), Qt::LeftButton);
  settle();
  EXPECT_TRUE(records->records().isEmpty());
  EXPECT_TRUE(part<QLabel>("historyEmpty")->isVisible());
}

// A name shaped like a formula must reach the workbook as text.
TEST_F(HistoryDialogTest, ExportWritesTheShownRecords) {
  ASSERT_TRUE(records->add(record(u"=HYPERLINK(\"http://x\")"_s, u"zpl"_s, true)));
  ASSERT_TRUE(records->add(record(u"箱标"_s, u"pdf"_s, true)));
  openHistory(false);
  // The filter leaves one record; the workbook's 2 rows are the header and that record.
  history->setQuery(u"HYPERLINK"_s);
  const QString path = dir.filePath(u"记录.xlsx"_s);
  dialogs->queueAnswer(path);
  QSignalSpy finished(history.get(), &HistoryDialog::exportFinished);
  QTest::mouseClick(part<QPushButton>("historyExport"), Qt::LeftButton);
  // Export ends asynchronously; the signal ends the wait, up to 10 s.
  ASSERT_TRUE(finished.wait(10000));
  EXPECT_TRUE(dialogs->lastSaveName.startsWith(u"打印记录-"_s));
  EXPECT_EQ(dialogs->lastSaveFilter.extensions, QStringList{u"xlsx"_s});
  EXPECT_EQ(part<QLabel>("historyNote")->text(), u"已导出："_s + path);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const auto book = data::readXlsx(file.readAll());
  ASSERT_TRUE(book.ok());
  const data::Worksheet& ws = book.value().sheets[0];
  ASSERT_EQ(ws.rows.size(), 2);
  // Row 1, column 1 holds the template name, stored as a text cell rather than a formula.
  EXPECT_EQ(ws.rows[1][1].text, u"=HYPERLINK(\"http://x\")"_s);
  EXPECT_EQ(ws.rows[1][1].kind, data::SheetCell::Kind::Text);
}

TEST_F(HistoryDialogTest, ApplyHandsTheSettingsBackAndCloses) {
  ASSERT_TRUE(records->add(record(u"瓶标"_s, u"zpl"_s, true)));
  openHistory(true);
  QSignalSpy applied(history.get(), &HistoryDialog::applyRequested);
  history->selectRecord(records->records()[0].id);
  auto* apply = part<QPushButton>("historyApply");
  EXPECT_TRUE(apply->isVisible());
  EXPECT_EQ(apply->toolTip(), u"把这次的输出方式、打印机、精度、偏移等套到当前打印对话框"_s);
  QTest::mouseClick(apply, Qt::LeftButton);
  ASSERT_EQ(applied.size(), 1);
  const auto applied0 = applied[0][0].value<print::HistoryRecord>();
  EXPECT_EQ(applied0.settings.darkness, 13);
  // Apply emits the record once and closes the dialog as accepted.
  EXPECT_EQ(history->result(), QDialog::Accepted);

  // The print dialog takes them, keeping its printer when the stored one is not listed.
  open();
  // ZT410 is not in the print dialog's list, so the printer stays TSC TTP-344 and the result line
  // says so.
  dialog->applyRecordSettings(applied0.settings);
  EXPECT_EQ(dialog->settings().darkness, 13);
  EXPECT_EQ(dialog->settings().printer, u"TSC TTP-344"_s);
  EXPECT_EQ(labelText("resultLine"),
            u"已套用设置；当时的打印机「ZT410」现在不在列表里，打印机保持不变"_s);
}

// "从这里重打…": a job printed from a saved template, then rows of it printed again from its
// record in a print dialog of their own, with the numbers they had; a changed file is said and
// may be declined, a missing one is said.
TEST_F(HistoryDialogTest, ReprintFromARecordPrintsTheSameNumbersAgain) {
  // A three-digit counter starting at 1 numbers the three rows 001 to 003.
  store.setCounter(host::Json{{"name", "序号"}, {"start", 1}, {"step", 1}, {"digits", 3}});
  const QString path = dir.filePath(u"水果.label.json"_s);
  // Saved to a file so the job's record can lead back to it.
  ASSERT_TRUE(document::saveTemplateFile(store, *services.files, path).ok());
  open();
  click("printButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isJobActive(); }, 20000));
  ASSERT_TRUE(labelText("resultLine").contains(u"（序号 001～003）"_s));
  // The first dialog is closed before the reprint opens its own.
  dialog.reset();

  openHistory(false);
  ASSERT_EQ(history->records().size(), 1);
  // Copied out, so later jobs that change the file leave this record as it was.
  const print::HistoryRecord job = history->records()[0];
  history->selectRecord(job.id);
  QPushButton* reprint = part<QPushButton>("historyReprint");
  ASSERT_TRUE(reprint->isVisibleTo(history.get()));
  ASSERT_TRUE(reprint->isEnabled());

  // The two hooks replace the modal question and notice, collecting their texts in said.
  ReprintLauncher launcher(messages, services, commands, {}, nullptr);
  QStringList said;
  bool answer = false;
  launcher.confirmChanged = [&](QWidget*, const QString& question) {
    said << question;
    return answer;
  };
  launcher.tellGone = [&](QWidget*, const QString& text) { said << text; };
  PrintDialog* again = nullptr;
  QObject::connect(&launcher, &ReprintLauncher::dialogOpened,
                   [&](PrintDialog* opened) { again = opened; });
  // The history's reprint request starts the launcher with the history as parent.
  QObject::connect(history.get(), &HistoryDialog::reprintRequested,
                   [&](const print::HistoryRecord& r) { launcher.start(r, history.get()); });
  QTest::mouseClick(reprint, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return again && again->isLoaded() && !again->isProbing(); }));
  EXPECT_TRUE(said.isEmpty()) << "the file is the one the job printed";
  EXPECT_TRUE(again->isReprint());
  auto* from = again->findChild<QSpinBox*>(u"rangeFrom"_s);
  auto* copies = again->findChild<QSpinBox*>(u"copies"_s);
  auto* allRows = again->findChild<QCheckBox*>(u"allRows"_s);
  ASSERT_TRUE(from && copies && allRows);
  // A reprint fixes copies and the row set; the range runs 1 to 3, the rows of the first job.
  EXPECT_FALSE(copies->isEnabled());
  EXPECT_FALSE(allRows->isChecked());
  EXPECT_FALSE(allRows->isEnabled());
  EXPECT_EQ(from->minimum(), 1);
  EXPECT_EQ(from->maximum(), 3);
  auto* result = again->findChild<QLabel*>(u"resultLine"_s);
  EXPECT_TRUE(result->text().startsWith(u"重打「"_s)) << result->text().toStdString();
  // The printer jammed at the second label: rows 2 to 3 again.
  from->setValue(2);
  QSignalSpy finished(again, &PrintDialog::jobFinished);
  QTest::mouseClick(again->findChild<QPushButton*>(u"printButton"_s), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 20000));
  // Rows 2 and 3 print the numbers 002 and 003 they had the first time.
  EXPECT_TRUE(result->text().contains(u"（序号 002～003）"_s)) << result->text().toStdString();
  // The numbers were the first job's: nothing to commit, so no counter moves.
  const auto ended = finished[0][0].value<print::JobResult>();
  EXPECT_TRUE(ended.ok());
  EXPECT_TRUE(ended.reprint);
  EXPECT_TRUE(ended.counterUpdates.empty());
  EXPECT_FALSE(ended.countersCommitted);
  EXPECT_EQ(history->records().size(), 1);  // read before the reprint; the file has two now
  EXPECT_EQ(records->records().size(), 2);
  // The newest record is the reprint, starting at row 2.
  EXPECT_EQ(records->records()[0].rowFrom, 2);
  again->close();

  // The file changed since: said, and declining opens nothing.
  store.setTemplateName(u"水果（新）"_s);
  // Saving the renamed template changes the file that the record points at.
  ASSERT_TRUE(document::saveTemplateFile(store, *services.files, path).ok());
  again = nullptr;
  QSignalSpy declined(&launcher, &ReprintLauncher::declined);
  launcher.start(job, history.get());
  // confirmChanged answers false, so the launcher emits declined and opens no dialog.
  ASSERT_TRUE(QTest::qWaitFor([&] { return declined.count() == 1; }));
  ASSERT_EQ(said.size(), 1);
  EXPECT_TRUE(said[0].startsWith(u"模板文件在这次打印之后改过了："_s + path));
  EXPECT_EQ(again, nullptr);
  // Accepting prints from the file as it is now.
  answer = true;
  launcher.start(job, history.get());
  ASSERT_TRUE(QTest::qWaitFor([&] { return again != nullptr; }));
  again->close();

  // With the file removed, tellGone gets the text and declined fires again without a question.
  ASSERT_TRUE(QFile::remove(path));
  launcher.start(job, history.get());
  ASSERT_TRUE(QTest::qWaitFor([&] { return declined.count() == 2; }));
  EXPECT_TRUE(said.last().startsWith(u"模板文件已不在："_s + path));
}

}  // namespace
}  // namespace kestrel::ui
