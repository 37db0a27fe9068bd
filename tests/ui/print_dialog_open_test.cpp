// Opening the print dialog: which printer it picks, the printer-derived values, the row
// selection that appears with data, and the summary for single and sheet layouts.
#include "print_dialog_fixture.h"

#include "data/data_source.h"
#include "ui/properties/number_field.h"
#include "ui/sheet/sheet_preview.h"

#include <QSpinBox>

namespace kestrel::ui {
namespace {

using testing::fakePrinter;
using testing::probedAt;

// The fixture lists three printers: a colour laser with A4 paper probed at 600 dpi, a ZDesigner
// model probed at 203 dpi, and a PDF printer that gets no probedAt, so it reports no device
// context and zero dpi.
class PrintDialogOpenTest : public testing::PrintDialogTest {
 protected:
  void SetUp() override {
    addPrinter("Office", probedAt(fakePrinter("HP LaserJet", 600, true, 210, 297), 600, true));
    addPrinter("Zebra GK420", probedAt(fakePrinter("ZDesigner GK420d", 203), 203));
    addPrinter("PDF", fakePrinter("Microsoft Print To PDF"));
  }

  // Builds a one-column dataset whose rows read "货品 1" up to "货品 count"; a count of 0 gives the
  // column with no rows.
  data::DataSource rows(int count) {
    data::DataSource source;
    source.columns = {QStringLiteral("品名")};
    for (int i = 1; i <= count; ++i) {
      data::DataRow row;
      row.set(QStringLiteral("品名"), QStringLiteral("货品 %1").arg(i));
      source.rows.append(row);
    }
    return source;
  }
};

// Each case stores a printer name with copies 3 and calls open(), which replaces the previous
// dialog, so every case starts from the stored settings alone. A missing or empty name falls back
// to "Zebra GK420" even though "Office" was added first.
TEST_F(PrintDialogOpenTest, PicksTheStoredPrinterWhenItIsListed) {
  struct Case {
    const char* stored;
    const char* chosen;
  };
  const Case cases[] = {
      {"Office", "Office"},
      {"PDF", "PDF"},
      {"Gone", "Zebra GK420"},  // not listed: the first label printer
      {"", "Zebra GK420"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    settingsStore()->set("printSettings", host::Json{{"printer", c.stored}, {"copies", 3}});
    open();
    EXPECT_EQ(dialog->settings().printer, QString::fromUtf8(c.chosen));
    EXPECT_EQ(find<QComboBox>("printerBox")->currentData().toString(), QString::fromUtf8(c.chosen));
    EXPECT_EQ(dialog->settings().copies, 3);  // stored settings overlay the defaults
    EXPECT_EQ(find<QSpinBox>("copies")->value(), 3);
  }
}

TEST_F(PrintDialogOpenTest, ShowsThePrinterAndWhatTheProbeFound) {
  settingsStore()->set("printSettings", host::Json{{"printer", "Zebra GK420"}});
  // This profile exists only for "Zebra GK420"; its offsets of 1.5 and -2 mm are read when that
  // printer is selected on open.
  settingsStore()->set("printerProfiles",
                       host::Json{{"Zebra GK420", {{"offsetXMm", 1.5}, {"offsetYMm", -2}}}});
  open();
  // Grouped: label printers, other printers, virtual printers, each under its heading.
  QComboBox* printers = find<QComboBox>("printerBox");
  QStringList entries;
  for (int i = 0; i < printers->count(); ++i) entries << printers->itemText(i);
  // Headings are ordinary combo items, so the expected list interleaves them with the printer
  // names.
  EXPECT_EQ(entries,
            (QStringList{QStringLiteral("标签打印机"), QStringLiteral("Zebra GK420"),
                         QStringLiteral("其他打印机"), QStringLiteral("Office"),
                         QStringLiteral("虚拟打印机（PDF / XPS 等）"), QStringLiteral("PDF")}));
  // "USB001" is the port that fakePrinter gives every printer.
  EXPECT_EQ(labelText("printerSummary"), QStringLiteral("ZDesigner GK420d · USB001 · 203 dpi"));
  EXPECT_EQ(labelText("printerStatus"), QStringLiteral("就绪"));
  EXPECT_EQ(labelText("deviceLine"), QStringLiteral("设备 203 dpi · 单色"));
  EXPECT_EQ(labelText("printerChip"), QStringLiteral("ZPL 机型"));
  EXPECT_FALSE(shown("probingLabel"));
  // Printer-derived values: the recommended mode, the profile's offsets, the resolution.
  EXPECT_EQ(dialog->settings().mode, QStringLiteral("zpl"));
  EXPECT_EQ(find<QComboBox>("modeBox")->currentText(), QStringLiteral("ZPL 直发（推荐）"));
  EXPECT_DOUBLE_EQ(dialog->settings().offsetXMm, 1.5);
  EXPECT_DOUBLE_EQ(dialog->settings().offsetYMm, -2);
  EXPECT_EQ(dialog->settings().printerDpi, 203);
  // The 203 comes from the probe's device context, which is why it is marked as detected.
  EXPECT_EQ(find<QComboBox>("printerDpiBox")->currentText(), QStringLiteral("203 dpi（探测到）"));
  EXPECT_TRUE(shown("mediaRows"));
  EXPECT_FALSE(shown("advancedBody"));
  // The command file button is checked only after the advanced toggle is clicked.
  click("advancedToggle");
  EXPECT_TRUE(shown("commandFileButton"));

  // Another printer: its own mode and values; offsets stay without a profile.
  choose("printerBox", QStringLiteral("Office"));
  waitForProbe();
  EXPECT_EQ(dialog->settings().mode, QStringLiteral("driver"));
  // Office has no stored profile, so the offsets stay at the 1.5 mm taken from the previous
  // printer.
  EXPECT_DOUBLE_EQ(dialog->settings().offsetXMm, 1.5);
  EXPECT_FALSE(shown("mediaRows"));
  EXPECT_FALSE(shown("commandFileButton"));
  EXPECT_FALSE(shown("printerChip"));
  // In driver mode the resolution appears as fixed text built from Office's probed 600 dpi.
  EXPECT_EQ(labelText("driverDpiFixed"), QStringLiteral("600 dpi（跟随打印机，1:1 像素输出）"));
}

// Without a dataset the dialog plans one label from variable defaults and hides row selection.
// Calling setDataset on the store updates the open dialog without reopening it.
TEST_F(PrintDialogOpenTest, RowSelectionAppearsWithData) {
  open();
  EXPECT_FALSE(shown("rowSelection"));
  EXPECT_EQ(labelText("summary"),
            QStringLiteral("共 1 张标签 · 未导入数据，将使用变量默认值打印一张"));

  store.setDataset(rows(7));
  EXPECT_TRUE(shown("rowSelection"));
  auto* all = find<QCheckBox>("allRows");
  EXPECT_EQ(all->text(), QStringLiteral("打印全部 7 行数据"));
  EXPECT_TRUE(all->isChecked());
  EXPECT_FALSE(shown("rangeFrom"));
  EXPECT_EQ(labelText("summary"), QStringLiteral("共 7 张标签"));

  // The click lands 8 pixels from the left edge, at the check indicator, so a real mouse event
  // unchecks "all rows".
  QTest::mouseClick(all, Qt::LeftButton, {}, QPoint(8, all->height() / 2));
  EXPECT_FALSE(dialog->allRows());
  EXPECT_TRUE(shown("rangeFrom"));
  auto* from = find<QSpinBox>("rangeFrom");
  auto* to = find<QSpinBox>("rangeTo");
  // The range limit follows the row count of 7, and rangeTo starts at the last row.
  EXPECT_EQ(from->maximum(), 7);
  EXPECT_EQ(to->value(), 7);
  // Rows 5 to 7 of two copies each; the preview caption follows the first row.
  from->setFocus();
  from->selectAll();
  QTest::keyClicks(from, QStringLiteral("5"));
  QTest::keyClick(from, Qt::Key_Enter);
  auto* copies = find<QSpinBox>("copies");
  copies->setFocus();
  QTest::keyClick(copies, Qt::Key_Up);
  EXPECT_EQ(dialog->settings().rangeFrom, 5);
  EXPECT_EQ(labelText("summary"), QStringLiteral("共 6 张标签"));
  // Enter inside the spin box must not reach the dialog's print button, so no job may start and no
  // document may reach the spooler.
  EXPECT_FALSE(dialog->isJobActive());  // Enter commits the field, it does not print
  EXPECT_TRUE(spooler->documents().empty());
  // The preview caption is updated later, so it is polled rather than read at once.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return labelText("previewCaption") == QStringLiteral("预览（第 5 行）"); }));
}

TEST_F(PrintDialogOpenTest, SheetSummaryCountsPagesAndTheStartCell) {
  // 3 columns × 4 rows give 12 cells per page, and 30 labels need 12 + 12 + 6, that is 3 pages.
  store.setSheet(host::Json{{"mode", "sheet"}, {"cols", 3}, {"rows", 4}});
  store.setDataset(rows(30));
  open();
  EXPECT_TRUE(shown("sheetPreview"));
  EXPECT_FALSE(shown("previewImage"));
  EXPECT_EQ(labelText("summary"), QStringLiteral("共 30 张标签，3 页（每页最多 12 张）"));
  EXPECT_TRUE(QTest::qWaitFor([&] {
    return labelText("previewCaption") ==
           QStringLiteral(
               "第 1 页 / 共 3 页 · 点格子设定起始位置。导出的 PDF 含全部页，排版与这一页相同。");
  }));
  // The paper size equals the 60 × 40 mm label multiplied by 3 columns and 4 rows.
  EXPECT_EQ(labelText("previewSizes"), QStringLiteral("标签 60 × 40 mm · 纸张 180 × 160 mm"));

  // Clicking the fifth cell starts there: 8 labels on the first page, 22 on two more.
  auto* preview = find<SheetPreview>("sheetPreview");
  // cellRect takes a zero-based index, so cell 4 is the fifth cell and startSlot becomes 5. That
  // leaves 12 − 4 = 8 labels on page one, and the remaining 22 fill 12 + 10 on two more pages.
  QTest::mouseClick(preview, Qt::LeftButton, {}, preview->cellRect(4).center().toPoint());
  EXPECT_EQ(dialog->settings().startSlot, 5);
  EXPECT_EQ(find<NumberField>("startSlot")->value(), 5);
  EXPECT_EQ(labelText("summary"),
            QStringLiteral("共 30 张标签，3 页（每页最多 12 张），首页从第 5 格"));

  // Three rows fit on the first page from cell 5.
  store.setDataset(rows(3));
  EXPECT_EQ(labelText("summary"),
            QStringLiteral("共 3 张标签，1 页（每页最多 12 张），首页从第 5 格"));
  EXPECT_TRUE(QTest::qWaitFor([&] {
    return labelText("previewCaption") == QStringLiteral("第 1 页 · 点格子设定起始位置");
  }));
}

// 30 rows × 70 copies = 2100 labels, which is enough to show the batch hint. Tab moves focus away
// and commits the typed value.
TEST_F(PrintDialogOpenTest, LargeJobsSuggestBatchesAndTextsFollowTheLanguage) {
  store.setDataset(rows(30));
  open();
  EXPECT_FALSE(shown("largeJobHint"));
  auto* copies = find<QSpinBox>("copies");
  copies->setFocus();
  copies->selectAll();
  QTest::keyClicks(copies, QStringLiteral("70"));
  QTest::keyClick(copies, Qt::Key_Tab);
  EXPECT_TRUE(shown("largeJobHint"));
  EXPECT_EQ(labelText("largeJobHint"), QStringLiteral("共 2100 张，PDF 会比较大，建议分批导出"));

  // Changing the language alone does not update an open dialog; retranslate rebuilds its texts,
  // and the English summary omits the Chinese hint.
  messages.setLanguage(text::Language::En);
  dialog->retranslate();
  EXPECT_EQ(labelText("summary"), QStringLiteral("2100 labels"));
  EXPECT_EQ(find<QComboBox>("modeBox")->currentText(), QStringLiteral("ZPL direct (recommended)"));
  EXPECT_EQ(find<QPushButton>("printButton")->text(), QStringLiteral("Print"));
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Print / Export"));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return labelText("previewCaption") == QStringLiteral("Preview (row 1)"); }));
}

// Both cases run on the same dialog, so the second starts with Office already chosen from the
// first. "Gone" is not listed, so the printer stays Office. In both cases copies come from the
// record, but the row range stays 1 to 7 rather than the record's 2 to 3.
TEST_F(PrintDialogOpenTest, SettingsOfAnEarlierJobAreTakenOverExceptTheRows) {
  store.setDataset(rows(7));
  open();
  ASSERT_EQ(dialog->settings().printer, QStringLiteral("Zebra GK420"));
  struct Case {
    const char* printer;
    const char* chosen;
    const char* result;
  };
  const Case cases[] = {
      {"Office", "Office", "已套用这次记录的打印设置"},
      {"Gone", "Office", "已套用设置；当时的打印机「Gone」现在不在列表里，打印机保持不变"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer);
    print::PrintSettings record;
    record.printer = QString::fromUtf8(c.printer);
    record.copies = 4;
    record.rangeFrom = 2;
    record.rangeTo = 3;
    dialog->applyRecordSettings(record);
    waitForProbe();
    EXPECT_EQ(dialog->settings().printer, QString::fromUtf8(c.chosen));
    EXPECT_EQ(find<QComboBox>("printerBox")->currentData().toString(), QString::fromUtf8(c.chosen));
    EXPECT_EQ(find<QSpinBox>("copies")->value(), 4);
    EXPECT_EQ(dialog->settings().rangeFrom, 1);
    EXPECT_EQ(dialog->settings().rangeTo, 7);
    EXPECT_EQ(labelText("resultLine"), QString::fromUtf8(c.result));
  }
}

}  // namespace
}  // namespace kestrel::ui
