// The print dialog's layout section: the sheet layout editor in the dialog's frame and words,
// with the start cell the dialog keeps in its settings and the page-printer suggestion.
#include "print_dialog_fixture.h"

#include "ui/properties/number_field.h"
#include "ui/sheet/sheet_preview.h"

#include <QGroupBox>

namespace kestrel::ui {
namespace {

using testing::fakePrinter;
using testing::probedAt;

class PrintDialogSheetTest : public testing::PrintDialogTest {
 protected:
  void SetUp() override {
    addPrinter("Office", probedAt(fakePrinter("HP LaserJet", 600, true, 210, 297), 600, true));
    addPrinter("Zebra GK420", probedAt(fakePrinter("ZDesigner GK420d", 203), 203));
  }

  // Replaces a field's text by typing and presses Enter, the way a user commits it.
  static void typeAndEnter(NumberField* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
  }

  QStringList sectionTexts() const {
    QStringList out;
    for (QLabel* label : find<QGroupBox>("sheetSection")->findChildren<QLabel*>())
      if (label->isVisibleTo(dialog.get()) && !label->text().isEmpty()) out << label->text();
    return out;
  }

  qsizetype steps() const { return store.past().size(); }
};

TEST_F(PrintDialogSheetTest, SingleModeSuggestsSheetsOnPagePrintersOnly) {
  settingsStore()->set("printSettings", host::Json{{"printer", "Office"}});
  open();
  const QString pageHint = QStringLiteral(
      "这台是页式打印机。要在一页上排多张，用整页多联，按标签尺寸、行列和间距来排。");
  EXPECT_EQ(find<QGroupBox>("sheetSection")->title(), QStringLiteral("版式"));
  EXPECT_TRUE(sectionTexts().contains(
      QStringLiteral("一次打一张，纸张就是标签尺寸。要在一页上排多张，改成整页多联。")));
  EXPECT_TRUE(shown("pagePrinterHint"));
  EXPECT_EQ(labelText("pagePrinterHint"), pageHint);
  choose("printerBox", QStringLiteral("Zebra GK420"));
  waitForProbe();
  EXPECT_FALSE(shown("pagePrinterHint"));
  choose("printerBox", QStringLiteral("Office"));
  waitForProbe();
  choose("sheetMode", QStringLiteral("sheet"));
  EXPECT_FALSE(shown("pagePrinterHint"));  // only single mode suggests sheets
  EXPECT_TRUE(sectionTexts().contains(QStringLiteral("从第几格开始")));
}

TEST_F(PrintDialogSheetTest, EachFieldEditIsOneUndoStepAndOnlyChangesAreWritten) {
  store.setSheet(host::Json{{"mode", "sheet"}, {"cols", 3}, {"rows", 4}});
  open();
  const qsizetype before = steps();
  typeAndEnter(find<NumberField>("sheet_gapXMm"), QStringLiteral("2.5"));
  EXPECT_EQ(store.current().sheet.gapXMm, 2.5);
  EXPECT_EQ(steps(), before + 1);
  typeAndEnter(find<NumberField>("sheet_gapXMm"), QStringLiteral("2.50"));
  EXPECT_EQ(steps(), before + 1);  // the same value again writes nothing
  typeAndEnter(find<NumberField>("sheet_marginTopMm"), QStringLiteral("500"));
  EXPECT_EQ(store.current().sheet.marginTopMm, 200);
  typeAndEnter(find<NumberField>("sheet_rows"), QStringLiteral("0"));
  EXPECT_EQ(store.current().sheet.rows, 1);
  EXPECT_EQ(steps(), before + 3);
  EXPECT_EQ(labelText("sheetPerPage"), QStringLiteral("每页 3 张（3 列 × 1 行）"));
  EXPECT_EQ(labelText("sheetPaper"),
            QStringLiteral("纸张 185 × 240 mm，由标签 60×40、3 列 × 1 行、间距和页边距算出"));
  store.undo();
  EXPECT_EQ(find<NumberField>("sheet_rows")->text(), QStringLiteral("4"));
  EXPECT_FALSE(dialog->isJobActive());  // Enter commits the field, it does not print
  EXPECT_TRUE(spooler->documents().empty());
}

TEST_F(PrintDialogSheetTest, StartCellByClickOrFieldStaysInThePrintSettings) {
  store.setSheet(host::Json{{"mode", "sheet"}, {"cols", 3}, {"rows", 4}});
  open();
  const qsizetype before = steps();
  auto* preview = find<SheetPreview>("sheetPreview");
  auto* start = find<NumberField>("startSlot");
  EXPECT_EQ(start->maximum(), 12);
  QTest::mouseClick(preview, Qt::LeftButton, {}, preview->cellRect(7).center().toPoint());
  EXPECT_EQ(dialog->settings().startSlot, 8);
  EXPECT_EQ(start->text(), QStringLiteral("8"));
  // The preview is redrawn once the event loop is back.
  EXPECT_TRUE(QTest::qWaitFor([&] { return preview->startCell() == 8; }));

  typeAndEnter(start, QStringLiteral("99"));
  EXPECT_EQ(dialog->settings().startSlot, 12);
  EXPECT_TRUE(QTest::qWaitFor([&] { return preview->startCell() == 12; }));
  EXPECT_TRUE(labelText("summary").startsWith(
      QStringLiteral("共 1 张标签，1 页（每页最多 12 张），首页从第 12 格")));
  typeAndEnter(start, QStringLiteral("3"));
  EXPECT_EQ(dialog->settings().startSlot, 3);
  EXPECT_EQ(steps(), before);  // the start cell is no template edit

  // A smaller grid shows the start clamped; the setting comes back with the grid.
  store.setSheet(host::Json{{"cols", 1}, {"rows", 2}});
  EXPECT_EQ(start->text(), QStringLiteral("2"));
  EXPECT_EQ(start->maximum(), 2);
  store.undo();
  EXPECT_EQ(start->text(), QStringLiteral("3"));
}

TEST_F(PrintDialogSheetTest, EnglishTextsAreTheDialogsOwn) {
  store.setSheet(host::Json{{"mode", "sheet"}, {"cols", 3}, {"rows", 4}});
  open();
  messages.setLanguage(text::Language::En);
  dialog->retranslate();
  const QStringList texts = sectionTexts();
  EXPECT_EQ(find<QGroupBox>("sheetSection")->title(), QStringLiteral("Layout"));
  for (const char* expected : {"Bottom margin", "Start at cell", "12 per page (3 × 4)"})
    EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
  // Captions longer than their column are widened, not cut off.
  for (QLabel* label : find<QGroupBox>("sheetSection")->findChildren<QLabel*>())
    if (label->text() == QStringLiteral("Bottom margin"))
      EXPECT_GE(label->maximumWidth(),
                label->fontMetrics().horizontalAdvance(QStringLiteral("Bottom margin")));
}

}  // namespace
}  // namespace kestrel::ui
