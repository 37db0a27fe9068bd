// The floating arrange bar: shown only with a selection, placed over the canvas, tool tips
// that follow the selection, and buttons that each make one undo step.
#include "main_window_fixture.h"

#include "ui/arrange_bar/arrange_bar.h"
#include "ui/canvas_area.h"

#include <functional>

namespace kestrel::ui {
namespace {

using Button = ArrangeBar::Button;

// The window and store come from MainWindowFixture.
class ArrangeBarTest : public testing::MainWindowFixture {
 protected:
  // Rectangles side by side on an empty 60 × 40 label; returns their ids.
  QStringList addRects(int count) {
    // Starting empty makes every call, including repeated calls in one test, begin from a blank
    // label. The new rectangles end up selected, which is why the bar shows afterwards.
    startEmpty();
    QList<document::LabelElement> rects;
    // Rectangle i sits at x = 2 + 11i with width 8 + i. So x is 2, 13 and 24, and the gaps are 3
    // and 2 mm: uneven, which gives horizontal distribution something to change.
    for (int i = 0; i < count; ++i)
      rects.append(document::makeElement(
          document::ElementType::Rect,
          document::Json{{"x", 2 + 11 * i}, {"y", 5 + i}, {"w", 8 + i}, {"h", 6}}));
    store.addElements(rects);
    return store.selection();
  }

  ArrangeBar& bar() { return window->arrangeBar(); }
  QToolButton* button(Button which) { return bar().button(which); }
  // A real mouse click reaches the button's own handlers rather than calling the operation
  // directly.
  void press(Button which) { QTest::mouseClick(button(which), Qt::LeftButton); }
};

TEST_F(ArrangeBarTest, ShowsOnlyWhileSomethingIsSelected) {
  startEmpty();
  EXPECT_FALSE(bar().isVisible());
  const QStringList ids = addRects(2);
  EXPECT_TRUE(bar().isVisible());
  store.select({});
  EXPECT_FALSE(bar().isVisible());
  store.select({ids.first()});
  EXPECT_TRUE(bar().isVisible());
}

TEST_F(ArrangeBarTest, FloatsCentredFortyPixelsAboveTheCanvasBottom) {
  addRects(1);
  QWidget* area = window->findChild<CanvasArea*>();
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(bar().parentWidget(), area);
  const QRect box = bar().geometry();
  // QRect::bottom() is the last row inside the rectangle, so height − bottom − 1 is the number of
  // free pixels below the bar.
  EXPECT_EQ(area->height() - box.bottom() - 1, CanvasArea::kBarGap);
  EXPECT_LE(std::abs(box.center().x() - area->width() / 2), 1);

  window->resize(1200, 760);
  // Waiting lets the pending resize and layout events run before the gap is measured again.
  QTest::qWait(0);
  EXPECT_EQ(area->height() - bar().geometry().bottom() - 1, CanvasArea::kBarGap);
}

TEST_F(ArrangeBarTest, ToolTipsAndDistributionFollowTheSelection) {
  const QStringList ids = addRects(3);
  EXPECT_EQ(button(Button::AlignLeft)->toolTip(), QStringLiteral("左对齐（选区）"));
  EXPECT_TRUE(button(Button::HDist)->isEnabled());
  EXPECT_TRUE(button(Button::VDist)->isEnabled());
  store.select(ids.mid(0, 2));
  // Two selected elements disable distribution, which needs three or more.
  EXPECT_FALSE(button(Button::HDist)->isEnabled());
  EXPECT_FALSE(button(Button::VDist)->isEnabled());
  store.select({ids.first()});
  // With one element, alignment refers to the label, and the tool tip says so.
  EXPECT_EQ(button(Button::AlignLeft)->toolTip(), QStringLiteral("左对齐（标签）"));
  EXPECT_EQ(button(Button::Delete)->toolTip(), QStringLiteral("删除 (Delete)"));
  EXPECT_EQ(button(Button::Duplicate)->toolTip(), QStringLiteral("复制一份 (Ctrl+D)"));
}

TEST_F(ArrangeBarTest, ToolTipsInBothLanguages) {
  struct Case {
    Button button;
    const char16_t* zh;
    const char16_t* en;
  };
  const Case cases[] = {
      {Button::AlignLeft, u"左对齐（选区）", u"Align left (selection)"},
      {Button::HCenter, u"水平居中", u"Center horizontally"},
      {Button::AlignRight, u"右对齐", u"Align right"},
      {Button::AlignTop, u"顶对齐", u"Align top"},
      {Button::VCenter, u"垂直居中", u"Center vertically"},
      {Button::AlignBottom, u"底对齐", u"Align bottom"},
      {Button::HDist, u"水平等距分布（≥3 个）", u"Distribute horizontally (3 or more)"},
      {Button::VDist, u"垂直等距分布（≥3 个）", u"Distribute vertically (3 or more)"},
      {Button::Duplicate, u"复制一份 (Ctrl+D)", u"Duplicate (Ctrl+D)"},
      {Button::Delete, u"删除 (Delete)", u"Delete (Delete)"},
  };
  const QStringList ids = addRects(2);
  for (const auto language : {text::Language::En, text::Language::Zh}) {
    window->setLanguage(language);
    for (const auto& c : cases)
      EXPECT_EQ(button(c.button)->toolTip(),
                QString::fromUtf16(language == text::Language::Zh ? c.zh : c.en));
  }
  store.select({ids.first()});
  window->setLanguage(text::Language::En);
  EXPECT_EQ(button(Button::AlignLeft)->toolTip(), QStringLiteral("Align left (label)"));
  // Chinese is set back last, so the Chinese texts expected elsewhere still hold.
  window->setLanguage(text::Language::Zh);
}

TEST_F(ArrangeBarTest, ButtonsRunTheStoreOperations) {
  struct Case {
    const char* name;
    int selected;
    Button button;
    std::function<void(const QList<document::LabelElement>&)> check;
  };
  // Worked expectations: on the 60 × 40 label, a 6 mm high rectangle centred vertically has y =
  // (40 − 6) / 2 = 17. The two rectangles start at y = 5 and 6, so their common top is 5.
  const Case cases[] = {
      {"one element goes to the label's right edge", 1, Button::AlignRight,
       [](const auto& e) { EXPECT_DOUBLE_EQ(e[0].x + e[0].w, 60); }},
      {"centred on the label", 1, Button::VCenter,
       [](const auto& e) { EXPECT_DOUBLE_EQ(e[0].y, 17); }},
      {"two align to their common top", 2, Button::AlignTop,
       [](const auto& e) { EXPECT_DOUBLE_EQ(e[1].y, 5); }},
      {"three spread evenly", 3, Button::HDist,
       [](const auto& e) {
         EXPECT_DOUBLE_EQ(e[1].x - (e[0].x + e[0].w), e[2].x - (e[1].x + e[1].w));
       }},
      {"duplicate adds copies", 1, Button::Duplicate,
       [](const auto& e) { EXPECT_EQ(e.size(), 2); }},
      {"delete removes", 2, Button::Delete, [](const auto& e) { EXPECT_TRUE(e.isEmpty()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    addRects(c.selected);
    // Each button must add exactly one entry to the undo history.
    const auto before = store.past().size();
    press(c.button);
    c.check(store.current().elements);
    EXPECT_EQ(store.past().size(), before + 1);
  }
}

}  // namespace
}  // namespace kestrel::ui
