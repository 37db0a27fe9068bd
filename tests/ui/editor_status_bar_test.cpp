// The status bar under the canvas and the left panel's tabs: what they say about the label,
// the sheet, the selection and the data, in both languages.
#include "main_window_fixture.h"

#include "ui/editor_status_bar.h"
#include "ui/eliding_label.h"
#include "ui/left_panel.h"

#include <QTabBar>

namespace kestrel::ui {
namespace {

// Fixture shortcuts to the window's status bar and to the tab bar of the left panel.
class StatusAndTabsTest : public testing::MainWindowFixture {
 protected:
  EditorStatusBar& status() { return window->editorStatusBar(); }
  QTabBar* tabs() { return window->leftPanel().tabs(); }

  // Builds a source of count rows in one column 品名 holding 0, 1, 2 and so on; count 3 gives the
  // tab text 数据 (3).
  static data::DataSource rows(int count) {
    data::DataSource source;
    source.columns = {QStringLiteral("品名")};
    for (int i = 0; i < count; ++i) {
      data::DataRow row;
      row.set(QStringLiteral("品名"), QString::number(i));
      source.rows.append(row);
    }
    return source;
  }
};

TEST_F(StatusAndTabsTest, StatusBarDescribesTheLabelAndSelection) {
  struct Expected {
    text::Language language;
    const char16_t* size;
    const char16_t* sheetSize;
    const char16_t* none;
    const char16_t* two;
    const char16_t* hint;
  };
  // Per language, the expected texts for a 62.5 × 40 mm label, two selected rects and a 3×4 sheet.
  const Expected cases[] = {
      {text::Language::Zh, u"标签 62.5 × 40 mm", u"标签 62.5 × 40 mm · 多联 3×4", u"未选择",
       u"已选 2 个组件", u"Ctrl+滚轮缩放 · 方向键微调 · Shift+点击多选 · 双击文本编辑"},
      {text::Language::En, u"Label 62.5 × 40 mm", u"Label 62.5 × 40 mm · sheet 3×4",
       u"Nothing selected", u"2 selected",
       u"Ctrl+wheel zoom · arrow keys nudge · Shift+click multi-select · double-click text"},
  };
  for (const auto& c : cases) {
    // Restarted for each language at 62.5 by 40, the numbers the expected size text shows.
    startEmpty(62.5, 40);
    store.setTemplateName(QStringLiteral("货架标签"));
    // Marked saved so the document text has no trailing asterisk until the elements are added.
    store.markSaved();
    window->setLanguage(c.language);
    EXPECT_EQ(status().documentText(), QStringLiteral("货架标签"));
    EXPECT_EQ(status().sizeText(), QString::fromUtf16(c.size));
    EXPECT_EQ(status().selectionText(), QString::fromUtf16(c.none));
    EXPECT_EQ(status().hintText(), QString::fromUtf16(c.hint));

    // Adding two elements dirties the document and, as the expected text shows, leaves both
    // selected.
    store.addElements({document::makeElement(document::ElementType::Rect),
                       document::makeElement(document::ElementType::Rect)});
    EXPECT_EQ(status().documentText(), QStringLiteral("货架标签 *"));
    EXPECT_EQ(status().selectionText(), QString::fromUtf16(c.two));

    store.setSheet(document::Json{{"mode", "sheet"}, {"cols", 3}, {"rows", 4}});
    EXPECT_EQ(status().sizeText(), QString::fromUtf16(c.sheetSize));
  }
  // Language reset so later tests see Chinese.
  window->setLanguage(text::Language::Zh);
}

// A narrow centre drops whole habits from the end of the hint instead of cutting one in half, down
// to showing none. The tool tip always has the whole text.
TEST(ElidingLabelTest, ItemsGiveWayWhole) {
  const QString full = QStringLiteral(
      "Ctrl+wheel zoom · arrow keys nudge · Shift+click multi-select · double-click text");
  ElidingLabel label(ElidingLabel::Claim::TextWidth);
  label.setContentsMargins(0, 0, 0, 0);
  label.setItemSeparator(QStringLiteral(" · "));
  label.setFullText(full);
  label.show();
  // Widths are taken from the label's own font, so the cases hold whatever font the platform uses.
  const QFontMetrics metrics = label.fontMetrics();
  const QString two = QStringLiteral("Ctrl+wheel zoom · arrow keys nudge");
  struct Case {
    int width;
    QString shown;
  };
  // Full width plus 4 shows everything; full width minus 4 drops only the last item; the width of
  // Ctrl+wheel alone fits no whole item, so nothing is shown.
  const Case cases[] = {
      {metrics.horizontalAdvance(full) + 4, full},
      {metrics.horizontalAdvance(two) + 4, two},
      {metrics.horizontalAdvance(full) - 4,
       QStringLiteral("Ctrl+wheel zoom · arrow keys nudge · Shift+click multi-select")},
      {metrics.horizontalAdvance(QStringLiteral("Ctrl+wheel")), QString()},
  };
  for (const Case& c : cases) {
    label.resize(c.width, 20);
    EXPECT_EQ(label.text(), c.shown) << c.width;
    // The tool tip keeps the full text at every width.
    EXPECT_EQ(label.toolTip(), full);
  }
}

TEST_F(StatusAndTabsTest, PanelMessagesShowInTheStatusBar) {
  // Messages emitted on the window's events object show in the status bar, each replacing the
  // last.
  emit window->events().statusMessage(QStringLiteral("已复制"));
  EXPECT_EQ(status().messageText(), QStringLiteral("已复制"));
  emit window->events().statusMessage(QStringLiteral("已粘贴"));
  EXPECT_EQ(status().messageText(), QStringLiteral("已粘贴"));
}

TEST_F(StatusAndTabsTest, TabsCountObjectsAndRows) {
  startEmpty();
  EXPECT_EQ(tabs()->tabText(0), QStringLiteral("组件 (0)"));
  EXPECT_EQ(tabs()->tabText(1), QStringLiteral("数据"));
  // Inserting one text and one rect raises the objects count to 2.
  window->topBar().button(TopBar::Command::InsertText)->click();
  window->topBar().button(TopBar::Command::InsertRect)->click();
  EXPECT_EQ(tabs()->tabText(0), QStringLiteral("组件 (2)"));
  store.setDataset(rows(3));
  EXPECT_EQ(tabs()->tabText(1), QStringLiteral("数据 (3)"));
  window->setLanguage(text::Language::En);
  EXPECT_EQ(tabs()->tabText(0), QStringLiteral("Objects (2)"));
  EXPECT_EQ(tabs()->tabText(1), QStringLiteral("Data (3)"));
  // Without a dataset the data tab drops its count.
  store.setDataset(std::nullopt);
  EXPECT_EQ(tabs()->tabText(1), QStringLiteral("Data"));
  window->setLanguage(text::Language::Zh);
}

TEST_F(StatusAndTabsTest, TabsFollowAndSetTheActivePanel) {
  auto& panel = window->leftPanel();
  EXPECT_EQ(tabs()->currentIndex(), 0);
  // Clicking the second tab sets the store's active panel to data; setting the store back to
  // elements then moves the tab, so both directions are covered.
  QTest::mouseClick(tabs(), Qt::LeftButton, {}, tabs()->tabRect(1).center());
  EXPECT_EQ(store.activePanel(), QStringLiteral("data"));
  EXPECT_TRUE(panel.dataPanel()->isVisible());
  EXPECT_FALSE(panel.layersPanel()->isVisible());
  store.setActivePanel(QStringLiteral("elements"));
  EXPECT_EQ(tabs()->currentIndex(), 0);
  EXPECT_TRUE(panel.layersPanel()->isVisible());
}

}  // namespace
}  // namespace kestrel::ui
