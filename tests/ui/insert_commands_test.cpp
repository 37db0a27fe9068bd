// Inserting from the top bar with the mouse: texts and codes born as variables, shapes, a
// picture file through the picture picker, a symbol from the symbol picker; each one undo step.
#include "main_window_fixture.h"
#include "modal_script_fixture.h"

#include "ui/insert_commands.h"
#include "ui/pictures/picture_picker.h"
#include "ui/pictures/picture_tile.h"
#include "ui/symbol_picker/symbol_picker.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

namespace kestrel::ui {
namespace {

using Command = TopBar::Command;
using testing::ModalScript;

// Reuses the main window fixture; the two helpers read the store's current template, so they see
// whatever the last click produced.
class InsertCommandsTest : public testing::MainWindowFixture {
 protected:
  // The newest insert is expected at the end of the element list; QList::last needs a non-empty
  // list, so callers insert or check the count first.
  const document::LabelElement& last() const { return store.current().elements.last(); }
  // An absent variable name gives an empty QString from value(), so a missing default shows up as
  // a failed comparison rather than a crash.
  QString defaultOf(const char16_t* variable) const {
    return store.current().variableDefaults.value(QString::fromUtf16(variable));
  }
};

// A second insert of the same kind must not reuse the first name: it gets the suffix 2, and its
// content is a placeholder of its own name. Both variables get the same default text, only the
// newest is selected, and each click is its own undo step.
TEST_F(InsertCommandsTest, TwoTextsAreNamedAndBoundToTheirOwnVariables) {
  startEmpty();
  click(Command::InsertText);
  click(Command::InsertText);
  const auto& elements = store.current().elements;
  ASSERT_EQ(elements.size(), 2);
  EXPECT_EQ(elements[0].name, QStringLiteral("文本"));
  EXPECT_EQ(elements[1].name, QStringLiteral("文本2"));
  EXPECT_EQ(elements[0].content(), QStringLiteral("{{文本}}"));
  EXPECT_EQ(elements[1].content(), QStringLiteral("{{文本2}}"));
  EXPECT_EQ(defaultOf(u"文本"), QStringLiteral("文本内容"));
  EXPECT_EQ(defaultOf(u"文本2"), QStringLiteral("文本内容"));
  EXPECT_EQ(store.selection(), QStringList{elements[1].id});
  EXPECT_EQ(store.past().size(), 2);
}

TEST_F(InsertCommandsTest, CodesAndShapesComeWithTheirDefaults) {
  struct Case {
    Command command;
    document::ElementType type;
    const char16_t* name;
    double w, h;
  };
  // The QR code and the linear barcode share ElementType::Barcode; their kind, which sets them
  // apart, is checked after the loop.
  const Case cases[] = {
      {Command::InsertBarcode, document::ElementType::Barcode, u"条码", 40, 12},
      {Command::InsertQr, document::ElementType::Barcode, u"二维码", 14, 14},
      {Command::InsertLine, document::ElementType::Line, u"线条", 54, 0.3},
      {Command::InsertRect, document::ElementType::Rect, u"矩形", 30, 15},
      {Command::InsertEllipse, document::ElementType::Ellipse, u"椭圆", 14, 14},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.name).toStdString());
    // Each case starts from a fresh 60 × 20 label, so the element count and the undo history both
    // begin at zero; without this the counts would add up across cases.
    startEmpty(60, 20);
    click(c.command);
    ASSERT_EQ(store.current().elements.size(), 1);
    EXPECT_EQ(last().type(), c.type);
    EXPECT_EQ(last().name, QString::fromUtf16(c.name));
    // Sizes are in millimetres; EXPECT_DOUBLE_EQ allows only a few units in the last place, so the
    // line's 0.3 height must come out as that value.
    EXPECT_DOUBLE_EQ(last().w, c.w);
    EXPECT_DOUBLE_EQ(last().h, c.h);
    EXPECT_EQ(store.selection(), QStringList{last().id});
    EXPECT_EQ(store.past().size(), 1);
  }

  // Both codes go onto one label here, so last() is the QR code at first and the barcode after the
  // second click.
  startEmpty();
  click(Command::InsertQr);
  EXPECT_EQ(last().barcode()->kind, QStringLiteral("qrcode"));
  EXPECT_FALSE(last().barcode()->showText);
  EXPECT_EQ(last().content(), QStringLiteral("{{二维码}}"));
  EXPECT_EQ(defaultOf(u"二维码"), document::sampleWebAddress());
  click(Command::InsertBarcode);
  EXPECT_EQ(last().barcode()->kind, QStringLiteral("code128"));
  EXPECT_EQ(last().content(), QStringLiteral("{{条码}}"));
  EXPECT_EQ(defaultOf(u"条码"), document::sampleBarcodeValue());
}

TEST_F(InsertCommandsTest, APictureFileIsPlacedAtItsProportions) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("公司标志.png"));
  QImage picture(300, 100, QImage::Format_ARGB32);
  picture.fill(Qt::blue);
  ASSERT_TRUE(picture.save(path));

  startEmpty(30, 40);
  // The fake dialogs answer the next open-file dialog with this path; the picker's import button
  // is what opens that dialog.
  dialogs->queueAnswer(path);
  // In the picker: import the file, save it from the preparation step, then click its tile.
  ModalScript script({[&](QWidget* modal) -> QAbstractButton* {
    auto* picker = qobject_cast<pictures::PicturePicker*>(modal);
    if (!picker) return nullptr;
    picker->importFileButton()->click();
    // The file is read and decoded in the background.
    EXPECT_TRUE(QTest::qWaitFor([&] { return picker->preparation() != nullptr; }));
    // After a failed wait the preparation can still be null, so the step stops here instead of
    // dereferencing it.
    if (!picker->preparation()) return nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return picker->preparation()->ready(); }, 30000));
    picker->preparation()->saveButton()->click();
    // Saving adds the picture to the library, and the returned tile is what the script clicks to
    // place it; an empty tile list gives no button.
    return picker->tiles().isEmpty() ? nullptr : picker->tiles().first();
  }});
  click(Command::InsertImage);
  // The import offered exactly one filter, and webp is among its extensions.
  ASSERT_EQ(dialogs->lastOpenFilters.size(), 1);
  EXPECT_TRUE(dialogs->lastOpenFilters.first().extensions.contains(QStringLiteral("webp")));
  ASSERT_EQ(store.current().elements.size(), 1);
  const auto& e = last();
  EXPECT_EQ(e.name, QStringLiteral("公司标志"));
  // Without transparency the library keeps it as a JPEG.
  EXPECT_TRUE(e.image()->src.startsWith(QStringLiteral("data:image/jpeg;base64,")));
  EXPECT_TRUE(e.image()->keepAspect);
  EXPECT_EQ(e.image()->naturalW, 300);
  EXPECT_EQ(e.image()->naturalH, 100);
  // 12 mm high at 3 : 1 would be 36 mm wide; the label leaves 26 mm.
  EXPECT_DOUBLE_EQ(e.x, 2);
  EXPECT_DOUBLE_EQ(e.y, 2);
  // The width is capped by the 2 mm margins: 30 − 2 − 2 = 26. The height then follows the 3 : 1
  // ratio, 26 / 3 = 8.666…, held to two decimals as 8.67.
  EXPECT_DOUBLE_EQ(e.w, 26);
  EXPECT_DOUBLE_EQ(e.h, 8.67);
  EXPECT_EQ(store.past().size(), 1);
}

TEST_F(InsertCommandsTest, AFileThatIsNoPictureIsReportedAndAddsNothing) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("notes.png"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a picture");
  file.close();

  startEmpty();
  dialogs->queueAnswer(path);
  QString shown;
  bool saveEnabled = true;
  ModalScript script({[&](QWidget* modal) -> QAbstractButton* {
    auto* picker = qobject_cast<pictures::PicturePicker*>(modal);
    if (!picker) return nullptr;
    picker->importFileButton()->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return picker->preparation() != nullptr; }));
    if (!picker->preparation()) return nullptr;
    // This waits for the preparation to stop being busy rather than to be ready, because the case
    // under test ends in a failed decode.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !picker->preparation()->busy(); }, 30000));
    shown = picker->preparation()->previewLabel()->text();
    saveEnabled = picker->preparation()->saveButton()->isEnabled();
    return nullptr;  // closes the picker
  }});
  click(Command::InsertImage);
  EXPECT_EQ(shown, QStringLiteral("这张图打不开。"));
  EXPECT_FALSE(saveEnabled);
  // Nothing reached the label, the undo history or the picture library: all three stay as they
  // were after a bad file.
  EXPECT_TRUE(store.current().elements.isEmpty());
  EXPECT_FALSE(store.canUndo());
  EXPECT_EQ(window->inserts().pictureLibrary()->count(), 0);
}

// A symbol comes with a caption text bound to a variable; the pair is selected together and undone
// together.
TEST_F(InsertCommandsTest, ASymbolWithItsCaptionIsOneUndoStep) {
  startEmpty();
  ModalScript script({[](QWidget* modal) -> QAbstractButton* {
    auto* picker = qobject_cast<SymbolPicker*>(modal);
    if (!picker) return nullptr;
    // Searching narrows the tiles so that the tile for the lot symbol is present to be returned
    // and clicked.
    picker->setSearch(QStringLiteral("lot"));
    return picker->findChild<QAbstractButton*>(QStringLiteral("symbolTile_lot"));
  }});
  click(Command::InsertSymbol);
  // No step left means the picker did appear and the scripted click was used.
  EXPECT_EQ(script.remaining(), 0);
  const auto& elements = store.current().elements;
  ASSERT_EQ(elements.size(), 2);
  EXPECT_EQ(elements[0].symbol()->symbolId, QStringLiteral("lot"));
  EXPECT_DOUBLE_EQ(elements[0].w, 11.54);
  EXPECT_EQ(elements[1].content(), QStringLiteral("{{批号}}"));
  EXPECT_EQ(defaultOf(u"批号"), QStringLiteral("B20261024"));
  EXPECT_EQ(store.selection(), (QStringList{elements[0].id, elements[1].id}));
  EXPECT_EQ(store.past().size(), 1);

  click(Command::Undo);
  EXPECT_TRUE(store.current().elements.isEmpty());
  // The undo also takes back the caption's variable default, not only the two elements.
  EXPECT_FALSE(store.current().variableDefaults.contains(QStringLiteral("批号")));
}

TEST_F(InsertCommandsTest, ClosingTheSymbolPickerAddsNothing) {
  startEmpty();
  ModalScript script({testing::press(QStringLiteral("关闭"))});
  click(Command::InsertSymbol);
  EXPECT_EQ(script.remaining(), 0);
  EXPECT_TRUE(store.current().elements.isEmpty());
  EXPECT_FALSE(store.canUndo());
}

}  // namespace
}  // namespace kestrel::ui
