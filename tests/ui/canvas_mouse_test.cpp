// Selecting and moving with the mouse: clicks with and without modifiers, the rubber band,
// dragging with snapping to guides and to the grid, and a drag as one undo step.
#include "canvas_fixture.h"

namespace kestrel::ui::testing {
namespace {

using document::ElementType;
using document::LabelElement;

class CanvasMouseTest : public CanvasFixture {
 protected:
  void SetUp() override {
    a = elementAt(ElementType::Text, 10, 10, 16, 10);
    b = elementAt(ElementType::Text, 35, 25, 10, 8);
    locked = elementAt(ElementType::Text, 2, 30, 6, 6);
    locked.locked = true;
    hidden = elementAt(ElementType::Text, 48, 2, 10, 10);
    hidden.visible = false;
    showCanvas({a, b, locked, hidden});
  }

  LabelElement a, b, locked, hidden;
};

TEST_F(CanvasMouseTest, ClicksSelectAndModifiersToggle) {
  click(at(15, 15));
  EXPECT_EQ(store->selection(), QStringList{a.id});

  struct Step {
    const char* what;
    QPoint point;
    Qt::KeyboardModifiers modifiers;
    QStringList selection;
  };
  const Step steps[] = {
      {"shift adds", at(40, 28), Qt::ShiftModifier, {a.id, b.id}},
      {"a plain click on a selected element keeps the selection",
       at(40, 28),
       Qt::NoModifier,
       {a.id, b.id}},
      {"ctrl removes", at(15, 15), Qt::ControlModifier, {b.id}},
      {"ctrl adds", at(15, 15), Qt::ControlModifier, {b.id, a.id}},
      {"a plain click on an unselected element selects it alone",
       at(4, 32),
       Qt::NoModifier,
       {locked.id}},
      {"an invisible element takes no click: the surface clears", at(52, 5), Qt::NoModifier, {}},
  };
  for (const Step& s : steps) {
    click(s.point, s.modifiers);
    EXPECT_EQ(store->selection(), s.selection) << s.what;
  }
  EXPECT_FALSE(store->canUndo());
}

TEST_F(CanvasMouseTest, RubberBandSelectsVisibleUnlockedElementsItOverlaps) {
  struct Case {
    const char* what;
    QStringList before;
    QPoint from;
    QPoint to;
    Qt::KeyboardModifiers modifiers;
    QStringList after;
  };
  const Case cases[] = {
      {"band over everything", {}, at(0.4, 0.4), at(59, 39), Qt::NoModifier, {a.id, b.id}},
      {"band over one", {b.id}, at(9, 9), at(12, 12), Qt::NoModifier, {a.id}},
      {"3 × 3 px changes nothing but the clearing",
       {a.id},
       at(1, 1),
       at(1, 1) + QPoint(3, 3),
       Qt::NoModifier,
       {}},
      {"with shift not even that",
       {a.id},
       at(1, 1),
       at(1, 1) + QPoint(3, 3),
       Qt::ShiftModifier,
       {a.id}},
      {"4 px wide is a band: it replaces the selection, also with shift",
       {a.id},
       at(34.4, 26),
       at(34.4, 26) + QPoint(4, 2),
       Qt::ShiftModifier,
       {b.id}},
      {"a band from the margin outside the label",
       {},
       QPoint(5, 5),
       at(20, 20),
       Qt::NoModifier,
       {a.id}},
  };
  for (const Case& c : cases) {
    store->select(c.before);
    QTest::mousePress(surface(), Qt::LeftButton, c.modifiers, c.from);
    QTest::mouseMove(surface(), c.to);
    QTest::mouseRelease(surface(), Qt::LeftButton, c.modifiers, c.to);
    EXPECT_EQ(store->selection(), c.after) << c.what;
  }
}

TEST_F(CanvasMouseTest, DragSnapsToAnotherElementsEdgeAndIsOneUndoStep) {
  // a's right edge starts at 130 px; b's left edge is at 175 px. 41 px right puts it 4 px
  // short of b, so it snaps; 13 px down leaves every horizontal candidate 12 px or more away,
  // so y goes to the grid: 63 px → 65 px = 13 mm.
  QTest::mousePress(surface(), Qt::LeftButton, Qt::NoModifier, at(15, 15));
  QTest::mouseMove(surface(), at(15, 15) + QPoint(20, 5));
  QTest::mouseMove(surface(), at(15, 15) + QPoint(41, 13));
  ASSERT_EQ(view->guides().size(), 1);
  EXPECT_TRUE(view->guides().first().vertical);
  EXPECT_DOUBLE_EQ(view->guides().first().position, 175);
  // Nothing is written while the mouse is down.
  EXPECT_EQ(element(a.id).x, 10);
  QTest::mouseRelease(surface(), Qt::LeftButton, Qt::NoModifier, at(15, 15) + QPoint(41, 13));

  EXPECT_TRUE(view->guides().isEmpty());
  EXPECT_DOUBLE_EQ(element(a.id).x, 19);
  EXPECT_DOUBLE_EQ(element(a.id).y, 13);
  EXPECT_EQ(store->past().size(), 1);
  store->undo();
  EXPECT_EQ(element(a.id).x, 10);
  EXPECT_EQ(element(a.id).y, 10);
  EXPECT_FALSE(store->canUndo());
}

TEST_F(CanvasMouseTest, GesturesThatChangeNothingLeaveNoUndoStep) {
  // Dragged away and brought back to where it started.
  QTest::mousePress(surface(), Qt::LeftButton, Qt::NoModifier, at(15, 15));
  QTest::mouseMove(surface(), at(15, 15) + QPoint(30, 20));
  QTest::mouseMove(surface(), at(15, 15));
  QTest::mouseRelease(surface(), Qt::LeftButton, Qt::NoModifier, at(15, 15));
  EXPECT_EQ(element(a.id).x, 10);
  EXPECT_FALSE(store->canUndo());

  // A zoom in the middle of a drag ends the gesture without writing.
  QTest::mousePress(surface(), Qt::LeftButton, Qt::NoModifier, at(15, 15));
  QTest::mouseMove(surface(), at(15, 15) + QPoint(30, 20));
  store->setZoom(2);
  QTest::mouseRelease(surface(), Qt::LeftButton, Qt::NoModifier, at(15, 15) + QPoint(30, 20));
  EXPECT_EQ(element(a.id).x, 10);
  EXPECT_EQ(element(a.id).y, 10);
  EXPECT_FALSE(store->canUndo());
}

TEST_F(CanvasMouseTest, AGuideSixPixelsAwaySnapsAndSixAndAHalfDoesNot) {
  struct Case {
    double startX;
    int dx;
    double x;
  };
  // Right edge 6 px short of b's left edge: snaps to it, x = (175 - 80) / 5.
  // Starting 0.1 mm further right the edge ends 6.5 px short: the grid wins, 88.5 → 90 px.
  for (const Case c : {Case{10, 39, 19}, Case{10.1, 38, 18}}) {
    store->updateElement(a.id, document::Json{{"x", c.startX}, {"y", 10}});
    store->select({});
    drag(at(15, 15), QPoint(c.dx, 13));
    EXPECT_DOUBLE_EQ(element(a.id).x, c.x) << c.startX;
    EXPECT_DOUBLE_EQ(element(a.id).y, 13) << c.startX;
  }
}

TEST_F(CanvasMouseTest, NoSnappingWhenTurnedSeveralOrSwitchedOff) {
  struct Case {
    const char* what;
    double rotation;
    bool withB;
    bool snap;
  };
  const Case cases[] = {{"turned", 90, false, true},
                        {"two selected", 0, true, true},
                        {"snapping off", 0, false, false}};
  for (const Case& c : cases) {
    store->updateElement(a.id, document::Json{{"x", 10}, {"y", 10}, {"rotation", c.rotation}});
    store->updateElement(b.id, document::Json{{"x", 35}, {"y", 25}});
    store->setSnap(c.snap);
    store->select(c.withB ? QStringList{a.id, b.id} : QStringList{a.id});
    // Turned a quarter, a covers x 0…10 mm and y 10…26 mm; (5, 15) is inside either way.
    const QPoint grip = c.rotation == 0 ? at(15, 15) : at(5, 15);
    drag(grip, QPoint(41, 13));
    EXPECT_DOUBLE_EQ(element(a.id).x, 18.2) << c.what;
    EXPECT_DOUBLE_EQ(element(a.id).y, 12.6) << c.what;
    if (c.withB) {
      EXPECT_DOUBLE_EQ(element(b.id).x, 43.2) << c.what;
      EXPECT_DOUBLE_EQ(element(b.id).y, 27.6) << c.what;
    }
    EXPECT_TRUE(view->guides().isEmpty()) << c.what;
  }
}

TEST_F(CanvasMouseTest, WithoutGuidesTheElementLandsOnWholeMillimetres) {
  // Far from every candidate: both axes round to the 1 mm grid.
  store->updateElement(b.id, document::Json{{"x", 55}, {"y", 35}});
  store->updateElement(a.id, document::Json{{"x", 10.37}, {"y", 10.52}});
  // Left 99.85, centre 139.85, right 179.85 px; top 61.6, middle 86.6, bottom 111.6 px.
  drag(at(15, 15), QPoint(48, 9));
  EXPECT_DOUBLE_EQ(element(a.id).x, 20);
  EXPECT_DOUBLE_EQ(element(a.id).y, 12);
}

TEST_F(CanvasMouseTest, LockedElementsAreSelectedButNotMovedAndShakyClicksDoNothing) {
  drag(at(4, 32), QPoint(30, 10));
  EXPECT_EQ(store->selection(), QStringList{locked.id});
  EXPECT_EQ(element(locked.id).x, 2);
  EXPECT_FALSE(store->canUndo());
  // A press that wanders 2 px is still a click.
  drag(at(15, 15), {at(15, 15) + QPoint(1, 1), at(15, 15) + QPoint(2, 0)});
  EXPECT_EQ(store->selection(), QStringList{a.id});
  EXPECT_EQ(element(a.id).x, 10);
  EXPECT_FALSE(store->canUndo());
}

TEST_F(CanvasMouseTest, DraggingOneOfSeveralMovesTheUnlockedOnes) {
  store->select({a.id, b.id, locked.id});
  drag(at(40, 28), QPoint(10, -5));
  EXPECT_DOUBLE_EQ(element(a.id).x, 12);
  EXPECT_DOUBLE_EQ(element(a.id).y, 9);
  EXPECT_DOUBLE_EQ(element(b.id).x, 37);
  EXPECT_DOUBLE_EQ(element(b.id).y, 24);
  EXPECT_EQ(element(locked.id).x, 2);
  EXPECT_EQ(store->selection(), (QStringList{a.id, b.id, locked.id}));
  EXPECT_EQ(store->past().size(), 1);
}

}  // namespace
}  // namespace kestrel::ui::testing
