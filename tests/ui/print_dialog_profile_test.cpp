// What the print dialog remembers per printer (mode lock, resolution override, offsets, the two
// switches), the blocking sheet-layout check of the direct modes, and the one-shot calibration
// page and media sensing sent to the spooler.
#include "print_dialog_fixture.h"

#include <QDoubleSpinBox>

namespace kestrel::ui {
namespace {

using testing::fakePrinter;
using testing::probedAt;

class PrintDialogProfileTest : public testing::PrintDialogTest {
 protected:
  void SetUp() override {
    // Classified TSPL by name; its driver reports 203 dpi but the device says 300.
    addPrinter("TSC TTP-344", probedAt(fakePrinter("TSC TTP-344M Pro", 203), 300));
    addPrinter("Zebra", probedAt(fakePrinter("ZDesigner ZT410", 203), 203));
    settingsStore()->set("printSettings", host::Json{{"printer", "TSC TTP-344"}});
  }
};

TEST_F(PrintDialogProfileTest, RecommendedModeClearsTheLockAnotherModeLocksThisPrinterOnly) {
  open();
  EXPECT_EQ(dialog->settings().mode, QStringLiteral("tspl"));
  EXPECT_FALSE(shown("lockHint"));

  choose("modeBox", QStringLiteral("driver"));
  EXPECT_EQ(dialog->settings().mode, QStringLiteral("driver"));
  EXPECT_EQ(storedProfile("TSC TTP-344")["mode"], "driver");
  EXPECT_TRUE(shown("lockHint"));
  EXPECT_EQ(
      labelText("lockHint"),
      QStringLiteral("这台打印机已锁定为「打印机驱动」；选回带「推荐」的项即可恢复自动判断。"));
  EXPECT_TRUE(storedProfile("Zebra").is_null());

  // The lock survives reopening; the other printer keeps its own recommendation.
  open();
  EXPECT_EQ(dialog->settings().mode, QStringLiteral("driver"));
  EXPECT_EQ(find<QComboBox>("modeBox")->itemText(2), QStringLiteral("TSPL 直发（推荐）"));
  choose("printerBox", QStringLiteral("Zebra"));
  waitForProbe();
  EXPECT_EQ(dialog->settings().mode, QStringLiteral("zpl"));
  EXPECT_FALSE(shown("lockHint"));

  choose("printerBox", QStringLiteral("TSC TTP-344"));
  waitForProbe();
  choose("modeBox", QStringLiteral("tspl"));
  EXPECT_EQ(storedProfile("TSC TTP-344")["mode"], "");
  EXPECT_FALSE(shown("lockHint"));
  EXPECT_FALSE(storedProfile("TSC TTP-344")["updatedAt"].get<std::string>().empty());
}

TEST_F(PrintDialogProfileTest, ChoosingTheDetectedResolutionStoresNoOverride) {
  open();
  EXPECT_EQ(dialog->settings().printerDpi, 300);  // the device's, not the driver's 203
  QComboBox* dpi = find<QComboBox>("printerDpiBox");
  QStringList choices;
  for (int i = 0; i < dpi->count(); ++i) choices << dpi->itemText(i);
  EXPECT_EQ(choices, (QStringList{QStringLiteral("203 dpi（驱动默认）"),
                                  QStringLiteral("300 dpi（探测到）"), QStringLiteral("600 dpi")}));

  choose("printerDpiBox", 600);
  EXPECT_EQ(dialog->settings().printerDpi, 600);
  EXPECT_EQ(storedProfile("TSC TTP-344")["dpi"], 600);
  open();
  EXPECT_EQ(dialog->settings().printerDpi, 600);  // the override wins over the probe

  choose("printerDpiBox", 300);
  EXPECT_EQ(storedProfile("TSC TTP-344")["dpi"], 0);
  choose("printerDpiBox", 203);
  EXPECT_EQ(storedProfile("TSC TTP-344")["dpi"], 203);
}

TEST_F(PrintDialogProfileTest, OffsetsAndSwitchesAreRememberedPerPrinter) {
  open();
  auto* x = find<QDoubleSpinBox>("offsetX");
  x->setFocus();
  x->selectAll();
  QTest::keyClicks(x, QStringLiteral("1.5"));
  QTest::keyClick(x, Qt::Key_Tab);  // focus loss commits
  EXPECT_DOUBLE_EQ(dialog->settings().offsetXMm, 1.5);
  EXPECT_DOUBLE_EQ(storedProfile("TSC TTP-344")["offsetXMm"].get<double>(), 1.5);
  EXPECT_DOUBLE_EQ(storedProfile("TSC TTP-344")["offsetYMm"].get<double>(), 0);

  click("advancedToggle");
  EXPECT_TRUE(shown("advancedBody"));
  EXPECT_TRUE(labelText("capabilityLine").startsWith(QStringLiteral("驱动能力：300 dpi，")));
  choose("monoBox", QStringLiteral("off"));
  choose("z64Box", QStringLiteral("on"));
  EXPECT_EQ(storedProfile("TSC TTP-344")["mono"], "off");
  EXPECT_EQ(storedProfile("TSC TTP-344")["zplCompress"], "on");

  // Another printer starts from its own (missing) profile: the offsets stay as they are.
  choose("printerBox", QStringLiteral("Zebra"));
  waitForProbe();
  EXPECT_EQ(find<QComboBox>("monoBox")->currentData().toString(), QString());
  EXPECT_TRUE(storedProfile("Zebra").is_null());
}

TEST_F(PrintDialogProfileTest, SheetLayoutBlocksDirectPrintingAndCommandFiles) {
  open();
  EXPECT_TRUE(find<QPushButton>("printButton")->isEnabled());
  EXPECT_TRUE(find<QPushButton>("commandFileButton")->isEnabled());

  choose("sheetMode", QStringLiteral("sheet"));
  EXPECT_EQ(store.current().sheet.mode, QStringLiteral("sheet"));
  auto* print = find<QPushButton>("printButton");
  EXPECT_FALSE(print->isEnabled());
  EXPECT_EQ(print->toolTip(), QStringLiteral("请先处理上面标红的问题"));
  EXPECT_FALSE(find<QPushButton>("commandFileButton")->isEnabled());
  // The blocking checks (the advisory ones around them have tests of their own).
  auto errorChecks = [&] {
    QStringList checks;
    for (QLabel* label : find<QWidget>("checkList")->findChildren<QLabel*>())
      if (label->property("level").toString() == u"error") checks << label->text();
    return checks;
  };
  EXPECT_EQ(errorChecks(),
            (QStringList{QStringLiteral(
                "✖ ZPL/TSPL 直发只支持单张标签，请在「版式」里切换为单张，或改用驱动模式")}));

  // The driver prints sheets; command files stay single-label only.
  choose("modeBox", QStringLiteral("driver"));
  EXPECT_TRUE(print->isEnabled());
  EXPECT_FALSE(find<QPushButton>("commandFileButton")->isEnabled());
  EXPECT_TRUE(errorChecks().isEmpty());
}

TEST_F(PrintDialogProfileTest, CalibrationPageAndMediaSensingGoToThePrinter) {
  open();
  click("calibrationButton");
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown("resultLine"); }));
  EXPECT_EQ(labelText("resultLine"),
            QStringLiteral("已发送校准页到「TSC TTP-344」。若整页内容偏移 / "
                           "尺寸不对，先确认「打印机分辨率」，再调偏移"));
  click("mediaSenseButton");
  EXPECT_TRUE(QTest::qWaitFor([&] { return spooler->documents().size() == 2; }));
  EXPECT_TRUE(QTest::qWaitFor([&] {
    return labelText("resultLine") ==
           QStringLiteral("已发送测纸指令，打印机会自动走几张纸来测量间隙 / 黑标；完成后再打印");
  }));
  const auto documents = spooler->documents();
  EXPECT_EQ(documents[0].name, QStringLiteral("校准页"));
  EXPECT_TRUE(documents[0].raw);
  EXPECT_TRUE(documents[0].data.startsWith("SIZE 60 mm,40 mm"));
  EXPECT_EQ(documents[1].name, QStringLiteral("测纸"));

  // A printer that cannot be opened: the host's error in red.
  host::print::FakePrinter broken = fakePrinter("TSC TTP-244");
  broken.openFails = true;
  addPrinter("TSC broken", broken);
  open();
  choose("printerBox", QStringLiteral("TSC broken"));
  waitForProbe();
  click("calibrationButton");
  EXPECT_TRUE(QTest::qWaitFor([&] { return find<QLabel>("resultLine")->property("ok") == false; }));
  EXPECT_FALSE(labelText("resultLine").isEmpty());
}

}  // namespace
}  // namespace kestrel::ui
