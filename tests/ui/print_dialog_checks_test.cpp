// The print dialog's check list: recomputed on every change that matters, worded in the
// window's language, names shown as plain text, and errors blocking printing but not PDF export.
#include "print_dialog_fixture.h"

#include <QSpinBox>

namespace kestrel::ui {
namespace {

using testing::fakePrinter;
using testing::FakePrinter;

class PrintDialogChecksTest : public testing::PrintDialogTest {
 protected:
  QList<QLabel*> checkLabels() const { return find<QWidget>("checkList")->findChildren<QLabel*>(); }
  QStringList checks() const {
    QStringList out;
    for (QLabel* label : checkLabels()) out << label->text();
    return out;
  }
};

TEST_F(PrintDialogChecksTest, ErrorsBlockPrintingNamesStayPlainAndTextsFollowTheLanguage) {
  FakePrinter file = fakePrinter("Writer <i>x</i>");
  file.entry.port = QStringLiteral("FILE:");
  addPrinter("<b>Hot</b> desk", file);
  open();
  auto* print = find<QPushButton>("printButton");
  auto* pdf = find<QPushButton>("pdfButton");
  EXPECT_EQ(dialog->settings().mode, QStringLiteral("driver"));
  EXPECT_TRUE(print->isEnabled());

  choose("modeBox", QStringLiteral("zpl"));
  ASSERT_FALSE(checks().isEmpty());
  EXPECT_EQ(checks().first(), QStringLiteral("✖ 「<b>Hot</b> desk」是虚拟打印机，不能接收 ZPL "
                                             "指令，请改用驱动模式或换一台标签机"));
  for (QLabel* label : checkLabels()) EXPECT_EQ(label->textFormat(), Qt::PlainText);
  EXPECT_FALSE(print->isEnabled());
  EXPECT_TRUE(pdf->isEnabled());

  messages.setLanguage(text::Language::En);
  dialog->retranslate();
  EXPECT_EQ(checks().first(),
            QStringLiteral("✖ “<b>Hot</b> desk” is a virtual printer and cannot take ZPL. Use the "
                           "driver, or pick a label printer."));

  // Back on the driver: nothing blocks; more copies bring the batch note.
  choose("modeBox", QStringLiteral("driver"));
  EXPECT_TRUE(print->isEnabled());
  find<QSpinBox>("copies")->setValue(501);
  EXPECT_TRUE(checks().contains(
      QStringLiteral("ℹ 501 labels will be sent in batches. Leave the app open.")))
      << checks().join(u'\n').toStdString();
}

}  // namespace
}  // namespace kestrel::ui
