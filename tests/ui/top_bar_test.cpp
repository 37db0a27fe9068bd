// The top bar: every control in its place with its label and tool tip in both languages, the
// disabled states, the toggles and the zoom controls.
#include "main_window_fixture.h"

#include "ui/text/language_setting.h"

#include <QAction>
#include <QSignalSpy>

namespace kestrel::ui {
namespace {

using Command = TopBar::Command;
using namespace Qt::StringLiterals;

class TopBarTest : public testing::MainWindowFixture {
 protected:
  // Resets the saved language to Chinese after each test, so a test that switches to English does
  // not affect the next one.
  void TearDown() override { text::saveLanguage(text::Language::Zh); }
};

// One control's label and tool tip in each language.
struct ControlTexts {
  Command command;
  const char16_t* zhLabel;
  const char16_t* enLabel;
  const char16_t* zhTip;
  const char16_t* enTip;
};

// Left to right, as the bar shows them.
const ControlTexts kControls[] = {
    {Command::New, u"新建", u"New", u"新建 (Ctrl+N)", u"New (Ctrl+N)"},
    {Command::Open, u"打开", u"Open", u"打开模板 (Ctrl+O)", u"Open a template (Ctrl+O)"},
    {Command::Library, u"模板库", u"Library", u"本机模板库：保存常用模板、从内置示例开始",
     u"Templates saved on this computer"},
    {Command::ImportPdf, u"导入 PDF", u"Import PDF", u"把矢量 PDF 还原成可编辑的标签",
     u"Turn a vector PDF back into an editable label"},
    {Command::FromPhoto, u"识别图片", u"From photo",
     u"拍照或扫描的标签图片 → 矫正后识别成可编辑组件",
     u"Photo or scan → straighten and recognize as editable objects"},
    {Command::Save, u"保存", u"Save", u"保存 (Ctrl+S)", u"Save (Ctrl+S)"},
    {Command::SaveAs, u"另存为", u"Save as", u"另存为", u"Save as"},
    {Command::Undo, u"↶", u"↶", u"撤销 (Ctrl+Z)", u"Undo (Ctrl+Z)"},
    {Command::Redo, u"↷", u"↷", u"重做 (Ctrl+Y)", u"Redo (Ctrl+Y)"},
    {Command::InsertText, u"文本", u"Text", u"添加文本", u"Add text"},
    {Command::InsertBarcode, u"条码", u"Barcode", u"添加条码", u"Add a barcode"},
    {Command::InsertQr, u"二维码", u"QR", u"添加二维码", u"Add a QR code"},
    {Command::InsertImage, u"图片", u"Image", u"添加图片", u"Add a picture"},
    {Command::InsertSymbol, u"符号", u"Symbol", u"添加符号", u"Add a symbol"},
    {Command::InsertLine, u"线条", u"Line", u"添加线条", u"Add a line"},
    {Command::InsertRect, u"矩形", u"Rect", u"添加矩形", u"Add a rectangle"},
    {Command::InsertEllipse, u"椭圆", u"Ellipse", u"添加椭圆，宽高相同即为正圆",
     u"Add an ellipse. Equal width and height makes a circle."},
    {Command::Assistant, u"AI 助手", u"AI",
     u"AI 助手：用一句话改稿、给变量起有含义的名字（需配置大模型接口）",
     u"AI assistant: rewrite a label or name variables (needs a model API)"},
    {Command::History, u"记录", u"History", u"打印 / 导出记录", u"Print and export history"},
    {Command::Language, u"EN", u"中文", u"EN", u"中文"},
    {Command::Grid, u"网格", u"Grid", u"网格", u"Grid"},
    {Command::Snap, u"吸附", u"Snap", u"吸附对齐", u"Snap"},
    {Command::ZoomOut, u"−", u"−", u"缩小", u"Zoom out"},
    {Command::ZoomReset, u"100%", u"100%", u"重置为 100%", u"Reset to 100%"},
    {Command::ZoomIn, u"+", u"+", u"放大", u"Zoom in"},
    // Without a tool tip of its own a button shows its label.
    {Command::Print, u"打印 / 导出", u"Print / Export", u"打印 / 导出", u"Print / Export"},
};

// These commands start disabled, and a disabled command shows the not-available tool tip. Tests
// that check the usual texts enable them first.
constexpr MainWindow::LaterCommand kLaterCommands[] = {
    MainWindow::LaterCommand::Library, MainWindow::LaterCommand::ImportPdf,
    MainWindow::LaterCommand::FromPhoto, MainWindow::LaterCommand::Assistant,
    MainWindow::LaterCommand::History};

TEST_F(TopBarTest, ControlsStandInOrderWithTheirTextsInBothLanguages) {
  for (auto later : kLaterCommands) window->setCommandEnabled(later, true);
  for (const auto language : {text::Language::Zh, text::Language::En}) {
    window->setLanguage(language);
    const bool zh = language == text::Language::Zh;
    // The x position must increase strictly from one control to the next, which checks the order
    // of kControls. It restarts for each language.
    int previousX = -1;
    for (const auto& c : kControls) {
      QToolButton* b = button(c.command);
      SCOPED_TRACE(b->objectName().toStdString());
      // Every control is on screen at the window's first size, none pushed into an overflow.
      EXPECT_TRUE(b->isVisible());
      EXPECT_GT(b->x(), previousX);
      previousX = b->x();
      EXPECT_EQ(b->text(), QString::fromUtf16(zh ? c.zhLabel : c.enLabel));
      EXPECT_EQ(b->toolTip(), QString::fromUtf16(zh ? c.zhTip : c.enTip));
    }
  }
}

// At the window's minimum size every command is still a button on the bar, in both languages:
// none falls into the tool bar's overflow menu, the print button included. The bar gives up the
// brand's name and the insert buttons' words (kept in their tool tips) to make room, and takes
// them back when the window is wide again.
TEST_F(TopBarTest, EveryCommandStaysOnTheBarAtTheMinimumSize) {
  for (auto later : kLaterCommands) window->setCommandEnabled(later, true);
  TopBar& bar = window->topBar();
  const QSize first = window->size();
  for (const auto language : {text::Language::Zh, text::Language::En}) {
    SCOPED_TRACE(language == text::Language::Zh ? "zh" : "en");
    window->setLanguage(language);
    window->resize(window->minimumSize());
    // Waits for the resize to reach the bar, then processes events so the bar can finish relaying
    // out before any positions are read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar.width() <= 1100; }));
    QCoreApplication::processEvents();
    // qt_toolbar_ext_button is the object name Qt gives a tool bar's overflow button. If that
    // button is missing or hidden, nothing has overflowed.
    const auto* overflow = bar.findChild<QToolButton*>(u"qt_toolbar_ext_button"_s);
    EXPECT_TRUE(overflow == nullptr || !overflow->isVisible());
    for (const auto& c : kControls) {
      QToolButton* b = button(c.command);
      SCOPED_TRACE(b->objectName().toStdString());
      EXPECT_TRUE(b->isVisible());
      // Each button ends inside the bar's contents, not beyond the window edge.
      EXPECT_LE(b->geometry().right(), bar.contentsRect().right());
      EXPECT_FALSE(b->toolTip().isEmpty());
    }
    // A compact level above zero means the bar has shrunk its controls.
    EXPECT_GT(bar.compactLevel(), 0);

    window->resize(first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar.width() > 1100; }));
    QCoreApplication::processEvents();
    // Back at the first size the bar returns to level 0, and the insert buttons show text under
    // the icon again.
    EXPECT_EQ(bar.compactLevel(), 0);
    EXPECT_EQ(button(Command::InsertText)->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
  }
}

TEST_F(TopBarTest, InsertButtonsCarryTheirGlyphs) {
  // Each accessible name is the glyph followed by the Chinese label.
  const QPair<Command, const char16_t*> glyphs[] = {
      {Command::InsertText, u"T 文本"},   {Command::InsertBarcode, u"▥ 条码"},
      {Command::InsertQr, u"▦ 二维码"},   {Command::InsertImage, u"▣ 图片"},
      {Command::InsertSymbol, u"✧ 符号"}, {Command::InsertLine, u"― 线条"},
      {Command::InsertRect, u"▭ 矩形"},   {Command::InsertEllipse, u"○ 椭圆"},
      {Command::Assistant, u"✦ AI 助手"}, {Command::Print, u"🖨 打印 / 导出"},
  };
  for (const auto& [command, spoken] : glyphs) {
    EXPECT_EQ(button(command)->accessibleName(), QString::fromUtf16(spoken));
    // Every button listed has a real icon at 16 × 16.
    EXPECT_FALSE(button(command)->icon().pixmap(16, 16).isNull());
  }
}

TEST_F(TopBarTest, LaterCommandsWaitDisabledAndSignalOnceEnabled) {
  struct Case {
    MainWindow::LaterCommand later;
    Command command;
    void (MainWindow::*signal)();
  };
  const Case cases[] = {
      {MainWindow::LaterCommand::Library, Command::Library, &MainWindow::libraryRequested},
      {MainWindow::LaterCommand::ImportPdf, Command::ImportPdf, &MainWindow::importPdfRequested},
      {MainWindow::LaterCommand::FromPhoto, Command::FromPhoto, &MainWindow::fromPhotoRequested},
      {MainWindow::LaterCommand::Assistant, Command::Assistant, &MainWindow::assistantRequested},
      {MainWindow::LaterCommand::History, Command::History, &MainWindow::historyRequested},
  };
  // Runs the same sequence for each command. A disabled button does not emit on a click, and the
  // not-available tool tip follows the language. Once enabled, the button shows its own tool tip
  // and one click emits its signal once.
  for (const auto& c : cases) {
    QSignalSpy spy(window.get(), c.signal);
    EXPECT_FALSE(button(c.command)->isEnabled());
    // A disabled feature does not promise itself in its tool tip.
    EXPECT_EQ(button(c.command)->toolTip(), u"此功能暂未提供"_s);
    QTest::mouseClick(button(c.command), Qt::LeftButton);
    EXPECT_EQ(spy.count(), 0);
    window->setLanguage(text::Language::En);
    EXPECT_EQ(button(c.command)->toolTip(), u"Not available yet"_s);
    window->setLanguage(text::Language::Zh);
    window->setCommandEnabled(c.later, true);
    EXPECT_NE(button(c.command)->toolTip(), u"此功能暂未提供"_s);
    click(c.command);
    EXPECT_EQ(spy.count(), 1);
  }
}

TEST_F(TopBarTest, UndoRedoAndSaveFollowTheDocument) {
  // A new document has no history, so both undo and redo start disabled.
  EXPECT_FALSE(button(Command::Undo)->isEnabled());
  EXPECT_FALSE(button(Command::Redo)->isEnabled());
  click(Command::InsertRect);
  // Adding a rectangle marks the document unsaved, shown by the asterisk, and enables undo.
  EXPECT_EQ(button(Command::Save)->text(), QStringLiteral("保存*"));
  EXPECT_TRUE(button(Command::Undo)->isEnabled());
  EXPECT_FALSE(button(Command::Redo)->isEnabled());
  click(Command::Undo);
  EXPECT_FALSE(button(Command::Undo)->isEnabled());
  EXPECT_TRUE(button(Command::Redo)->isEnabled());
  click(Command::Redo);
  // Redo puts the insert back, so the history holds one step again.
  EXPECT_EQ(store.past().size(), 1);
}

TEST_F(TopBarTest, GridAndSnapArePressedWhileOn) {
  struct Case {
    Command command;
    // A pointer to the store getter for that toggle, so one loop checks both grid and snap.
    bool (document::DocumentStore::*state)() const;
  };
  for (const Case& c : {Case{Command::Grid, &document::DocumentStore::showGrid},
                        Case{Command::Snap, &document::DocumentStore::snap}}) {
    // Both toggles start on, and each click flips the store and the button together.
    EXPECT_TRUE((store.*c.state)());
    EXPECT_TRUE(button(c.command)->isChecked());
    click(c.command);
    EXPECT_FALSE((store.*c.state)());
    EXPECT_FALSE(button(c.command)->isChecked());
    click(c.command);
    EXPECT_TRUE((store.*c.state)());
    EXPECT_TRUE(button(c.command)->isChecked());
  }
  // A change made in the store directly also updates the button.
  store.setShowGrid(false);
  EXPECT_FALSE(button(Command::Grid)->isChecked());
}

TEST_F(TopBarTest, ZoomStepsByOnePointTwoAndResetsToOne) {
  click(Command::ZoomIn);
  // Each zoom in multiplies by 1.2: 1 × 1.2 = 1.2, and 1.2 × 1.2 = 1.44.
  EXPECT_DOUBLE_EQ(store.zoom(), 1.2);
  EXPECT_EQ(button(Command::ZoomReset)->text(), QStringLiteral("120%"));
  click(Command::ZoomIn);
  EXPECT_DOUBLE_EQ(store.zoom(), 1.44);
  EXPECT_EQ(button(Command::ZoomReset)->text(), QStringLiteral("144%"));
  click(Command::ZoomReset);
  EXPECT_DOUBLE_EQ(store.zoom(), 1);
  click(Command::ZoomOut);
  // 1 / 1.2 ≈ 0.833, which shows as 83%.
  EXPECT_DOUBLE_EQ(store.zoom(), 1 / 1.2);
  EXPECT_EQ(button(Command::ZoomReset)->text(), QStringLiteral("83%"));
  // The store's limits hold whatever the buttons ask.
  for (int i = 0; i < 20; ++i) click(Command::ZoomOut);
  EXPECT_DOUBLE_EQ(store.zoom(), 0.2);
  EXPECT_EQ(button(Command::ZoomReset)->text(), QStringLiteral("20%"));
}

TEST_F(TopBarTest, PrintButtonAndCtrlPRequestThePrintDialog) {
  QSignalSpy spy(window.get(), &MainWindow::printRequested);
  click(Command::Print);
  EXPECT_EQ(spy.count(), 1);
  // The Ctrl+P shortcut only reaches the window while it is active, so the test waits for that
  // first.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
  EXPECT_EQ(spy.count(), 2);
}

}  // namespace
}  // namespace kestrel::ui
