// The layers list: rows from the top of the stack, selection by click, lock and visibility
// switches that leave the selection alone, and reordering by dragging a row onto another.
#include "document/document_store.h"
#include "document/element_factory.h"
#include "ui/editor_events.h"
#include "ui/layers/layers_list.h"
#include "ui/text/messages.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>

namespace kestrel::ui {
namespace {

using document::ElementType;
using document::Json;

// Builds four elements in document order 底框, 品名, 二维码, 标志 (indices 0 to 3). The list shows the top
// of the stack first, so row r holds document index 3 − r throughout these tests.
class LayersListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    document::LabelTemplate tpl = document::newTemplate();
    // Gives the text element's {{品名}} placeholder a value, so its row can show the filled-in text
    // 品名：苹果.
    tpl.variableDefaults.set(QStringLiteral("品名"), QStringLiteral("苹果"));
    // Each tuple is type, name and extra fields. The name is merged into the fields before the
    // element is made, so every row has a known name label.
    for (const auto& [type, name, more] :
         {std::tuple{ElementType::Rect, "底框", Json::object()},
          std::tuple{ElementType::Text, "品名", Json{{"text", "品名：{{品名}}"}}},
          std::tuple{ElementType::Barcode, "二维码", Json{{"kind", "qrcode"}}},
          std::tuple{ElementType::Symbol, "标志", Json::object()}}) {
      Json fields = more;
      fields["name"] = name;
      tpl.elements.append(document::makeElement(type, fields));
    }
    // The document is loaded before the list is built, so the list's first rows already show these
    // four elements. ClicksSelectAndModifiersToggle expects an empty undo history after this load.
    store.loadTemplate(tpl);
    list = std::make_unique<LayersList>(store, events, messages);
    list->resize(LayersList::kWidth, 500);
    list->show();
    // Waits for the window to be exposed, not active: mouse clicks need the rows on screen, but
    // nothing here needs keyboard focus.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
  }

  QStringList rowNames() const {
    QStringList names;
    // Reads the name labels in row order, which is top of the stack first.
    for (int i = 0; i < list->rowCount(); ++i) names.append(list->row(i)->nameLabel()->text());
    return names;
  }
  // Takes a document index, not a row index. For example, row 1 shows the element returned by
  // id(2).
  QString id(int documentIndex) const { return store.current().elements[documentIndex].id; }

  // Presses on one row, moves in steps to another and lets go there, as a mouse drag does
  // (every event goes to the row the press started on).
  void drag(int fromRow, int toRow) {
    LayerRow* from = list->row(fromRow);
    LayerRow* to = list->row(toRow);
    const QPoint start = from->rect().center();
    // Maps the target's centre into the source row's coordinates, because every event in the drag
    // is sent to the source row.
    const QPoint end = from->mapFromGlobal(to->mapToGlobal(to->rect().center()));
    QTest::mousePress(from, Qt::LeftButton, {}, start);
    // Moves a quarter, a half, three quarters and then all of the way, so the last move lands
    // exactly on the release point.
    for (int step = 1; step <= 4; ++step) QTest::mouseMove(from, start + (end - start) * step / 4);
    QTest::mouseRelease(from, Qt::LeftButton, {}, end);
  }

  document::DocumentStore store{document::newTemplate()};
  EditorEvents events;
  text::Messages messages;
  std::unique_ptr<LayersList> list;
};

TEST_F(LayersListTest, RowsRunFromTheTopOfTheStack) {
  EXPECT_EQ(rowNames(), (QStringList{QStringLiteral("标志"), QStringLiteral("二维码"),
                                     QStringLiteral("品名"), QStringLiteral("底框")}));
  QStringList glyphs;
  for (int i = 0; i < list->rowCount(); ++i) glyphs.append(list->row(i)->glyphLabel()->text());
  EXPECT_EQ(glyphs, (QStringList{QStringLiteral("✧"), QStringLiteral("▦"), QStringLiteral("T"),
                                 QStringLiteral("▭")}));
  // Row 2 is document index 1, the text element. Its content label shows the text with the
  // variable default filled in, and the row's tool tip shows the same.
  LayerRow* text = list->row(2);
  ASSERT_NE(text->contentLabel(), nullptr);
  EXPECT_EQ(text->contentLabel()->text(), QStringLiteral("品名：苹果"));
  EXPECT_EQ(text->toolTip(), QStringLiteral("品名：苹果"));
  // The rectangle in the bottom row has no content to show, so it gets no content label.
  EXPECT_EQ(list->row(3)->contentLabel(), nullptr);
  EXPECT_TRUE(list->emptyText()->isHidden());

  // Loading an empty template clears every row and shows the hint text instead.
  store.loadTemplate(document::newTemplate());
  EXPECT_EQ(list->rowCount(), 0);
  EXPECT_FALSE(list->emptyText()->isHidden());
  EXPECT_EQ(list->emptyText()->text(),
            QStringLiteral("还没有组件。使用顶部工具栏添加文本、条码、符号等。"));
}

TEST_F(LayersListTest, ClicksSelectAndModifiersToggle) {
  // Row 1 is document index 2. A plain click replaces the selection.
  QTest::mouseClick(list->row(1), Qt::LeftButton, {}, QPoint(40, 8));
  EXPECT_EQ(store.selection(), QStringList{id(2)});
  EXPECT_TRUE(list->row(1)->isSelected());
  // Shift adds the clicked element (row 3 is index 0) to the selection. The selection keeps click
  // order, not document order.
  QTest::mouseClick(list->row(3), Qt::LeftButton, Qt::ShiftModifier, QPoint(40, 8));
  EXPECT_EQ(store.selection(), (QStringList{id(2), id(0)}));
  // Control toggles the already selected row 1 out, which leaves only index 0.
  QTest::mouseClick(list->row(1), Qt::LeftButton, Qt::ControlModifier, QPoint(40, 8));
  EXPECT_EQ(store.selection(), QStringList{id(0)});
  // A plain click on row 0 (index 3) drops the earlier selection, so row 3 loses its highlight.
  QTest::mouseClick(list->row(0), Qt::LeftButton, {}, QPoint(40, 8));
  EXPECT_EQ(store.selection(), QStringList{id(3)});
  EXPECT_FALSE(list->row(3)->isSelected());
  // Selecting never adds an undo step.
  EXPECT_TRUE(store.past().isEmpty());
}

TEST_F(LayersListTest, LockAndVisibilitySwitchesLeaveTheSelectionAlone) {
  // Selects a different element first, so the checks can show that the switches in row 2 leave
  // this selection unchanged.
  store.select({id(3)});
  LayerRow* row = list->row(2);  // 品名
  EXPECT_EQ(row->lockButton()->text(), QStringLiteral("🔓"));
  EXPECT_EQ(row->lockButton()->toolTip(), QStringLiteral("锁定"));
  QTest::mouseClick(row->lockButton(), Qt::LeftButton);
  EXPECT_TRUE(store.current().elements[1].locked);
  EXPECT_EQ(store.selection(), QStringList{id(3)});
  // Fetches the row again instead of reusing the old pointer, so the checks still hold if the list
  // rebuilt its rows after the change.
  row = list->row(2);
  EXPECT_EQ(row->lockButton()->text(), QStringLiteral("🔒"));
  EXPECT_EQ(row->lockButton()->toolTip(), QStringLiteral("解锁"));
  EXPECT_TRUE(row->lockButton()->isChecked());

  EXPECT_EQ(row->visibleButton()->text(), QStringLiteral("👁"));
  EXPECT_EQ(row->visibleButton()->toolTip(), QStringLiteral("隐藏"));
  QTest::mouseClick(row->visibleButton(), Qt::LeftButton);
  EXPECT_FALSE(store.current().elements[1].visible);
  row = list->row(2);
  EXPECT_EQ(row->visibleButton()->text(), QStringLiteral("◌"));
  EXPECT_EQ(row->visibleButton()->toolTip(), QStringLiteral("显示"));
  EXPECT_EQ(store.selection(), QStringList{id(3)});
  // Lock and visibility each added one undo step.
  EXPECT_EQ(store.past().size(), 2);
}

TEST_F(LayersListTest, DraggingARowOntoAnotherMovesItThere) {
  const QString bottom = id(0);
  // The bottom row onto the top row: to the top of the stack.
  drag(3, 0);
  // Dropping onto the top row moves the element to the end of the document's element list, which
  // is the top of the stack. The drop adds one undo step and selects nothing.
  EXPECT_EQ(store.current().elements.last().id, bottom);
  EXPECT_EQ(rowNames().first(), QStringLiteral("底框"));
  EXPECT_EQ(store.past().size(), 1);
  EXPECT_TRUE(store.selection().isEmpty());

  // The top row onto the third: to that row's place in the document.
  const QString top = store.current().elements.last().id;
  // After the first drag, row 2 shows document index 1, so the dragged element takes index 1.
  drag(0, 2);
  EXPECT_EQ(store.current().indexOf(top), 1);
  EXPECT_EQ(store.past().size(), 2);

  // Onto itself, or a press without moving: no change.
  drag(1, 1);
  // The count stays at 2: a drag that starts and ends on the same row changes nothing.
  EXPECT_EQ(store.past().size(), 2);
}

}  // namespace
}  // namespace kestrel::ui
