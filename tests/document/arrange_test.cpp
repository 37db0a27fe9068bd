// Arrange commands: alignment, distribution, equal sizes, rounding, copies, stacking order,
// and how the store turns each of them into at most one undo step.
#include "document/arrange.h"
#include "document/document_store.h"
#include "document/element_factory.h"
#include "document/template_codec.h"

#include <gtest/gtest.h>

using namespace kestrel::document;
using namespace Qt::StringLiterals;

namespace {

// Tests the pure arrange helpers (rounding to hundredths, align, distribute, equal size, stack
// index moves, name parsing) and the DocumentStore commands built on them. The helpers make
// rectangles on a 60 x 40 mm label from a Box, and read positions back by element name. Store
// tests start each case from a fresh store. They run one command, then check past() for the number
// of undo steps, the dirty flag, that locked elements did not move, and that undo restores the
// elements.
struct Box {
  double x, y, w, h;
  friend bool operator==(const Box&, const Box&) = default;
};

// gtest calls this PrintTo overload to show a Box in failure messages instead of raw bytes.
void PrintTo(const Box& b, std::ostream* os) {
  *os << "(" << b.x << ", " << b.y << ", " << b.w << ", " << b.h << ")";
}

// Builds the rectangle through makeElement's Json so that name, geometry and the locked flag come
// from the same path as loaded documents.
LabelElement rect(const QString& name, Box b, bool locked = false) {
  return makeElement(ElementType::Rect, Json{{"name", toStd(name)},
                                             {"x", b.x},
                                             {"y", b.y},
                                             {"w", b.w},
                                             {"h", b.h},
                                             {"locked", locked}});
}

Box boxOf(const LabelElement& e) {
  return {e.x, e.y, e.w, e.h};
}

LabelSize label60x40() {
  LabelSize s;
  s.widthMm = 60;
  s.heightMm = 40;
  return s;
}

// A store holding exactly the given elements on a 60 x 40 mm label.
LabelTemplate templateWith(const QList<LabelElement>& elements) {
  LabelTemplate tpl = newTemplate(60, 40);
  tpl.elements = elements;
  return tpl;
}

// Names come out in document order; the reorder tests show a later index is higher in the stack.
QStringList names(const DocumentStore& store) {
  QStringList out;
  for (const auto& e : store.current().elements) out.append(e.name);
  return out;
}

// Returns the first element with that name; if none matches, it records a test failure and returns
// a Box of all zeros.
Box boxNamed(const DocumentStore& store, const QString& name) {
  for (const auto& e : store.current().elements)
    if (e.name == name) return boxOf(e);
  ADD_FAILURE() << "no element " << name.toStdString();
  return {};
}

}  // namespace

TEST(Arrange, RoundsToHundredthsWithHalvesUpward) {
  // Halves round toward positive infinity: 0.125 gives 0.13 but -0.125 gives -0.12. 1.235001 gives
  // 1.24 because it lies above the half.
  const QList<QPair<double, double>> cases = {{1.234, 1.23},   {1.235001, 1.24}, {0.125, 0.13},
                                              {-0.125, -0.12}, {7, 7},           {-3.456, -3.46}};
  for (const auto& [in, out] : cases) EXPECT_DOUBLE_EQ(roundMm(in), out) << in;
}

TEST(Arrange, AlignsOneElementToTheLabelAndSeveralToTheirBox) {
  struct Case {
    AlignKind kind;
    QList<Box> in;
    QList<Box> out;
  };
  // A single element aligns to the label. Right gives 60 - 10 = 50, HCenter gives (60 - 10) / 2 =
  // 25, VCenter gives (40 - 4) / 2 = 18 and Bottom gives 40 - 4 = 36. Two elements align to their
  // shared box (x 5 to 26, y 5 to 12). Right gives 26 - 10 = 16, HCenter uses the center 15.5 to
  // give 10.5 and 12.5, and Bottom gives 12 - 4 = 8.
  const QList<Case> cases = {
      {AlignKind::Right, {{5, 5, 10, 4}}, {{50, 5, 10, 4}}},
      {AlignKind::HCenter, {{5, 5, 10, 4}}, {{25, 5, 10, 4}}},
      {AlignKind::VCenter, {{5, 5, 10, 4}}, {{5, 18, 10, 4}}},
      {AlignKind::Bottom, {{5, 5, 10, 4}}, {{5, 36, 10, 4}}},
      {AlignKind::Left, {{5, 5, 10, 4}, {20, 9, 6, 3}}, {{5, 5, 10, 4}, {5, 9, 6, 3}}},
      {AlignKind::Right, {{5, 5, 10, 4}, {20, 9, 6, 3}}, {{16, 5, 10, 4}, {20, 9, 6, 3}}},
      {AlignKind::HCenter, {{5, 5, 10, 4}, {20, 9, 6, 3}}, {{10.5, 5, 10, 4}, {12.5, 9, 6, 3}}},
      {AlignKind::Top, {{5, 5, 10, 4}, {20, 9, 6, 3}}, {{5, 5, 10, 4}, {20, 5, 6, 3}}},
      {AlignKind::Bottom, {{5, 5, 10, 4}, {20, 9, 6, 3}}, {{5, 8, 10, 4}, {20, 9, 6, 3}}},
      // 30 - 10.333 / 2 = 24.8335 is stored as 24.83.
      {AlignKind::HCenter, {{1, 1, 10.333, 2}}, {{24.83, 1, 10.333, 2}}},
  };
  for (const auto& c : cases) {
    QList<LabelElement> targets;
    for (const auto& b : c.in) targets.append(rect(u"r"_s, b));
    // The result lists the moved elements in input order, one for each input; sizes are never
    // touched by these kinds.
    const auto moved = alignElements(targets, c.kind, label60x40());
    ASSERT_EQ(moved.size(), c.out.size());
    for (qsizetype i = 0; i < moved.size(); ++i) {
      // A tolerance is used because positions are rounded doubles.
      EXPECT_NEAR(moved[i].x, c.out[i].x, 1e-9) << int(c.kind) << " #" << i;
      EXPECT_NEAR(moved[i].y, c.out[i].y, 1e-9) << int(c.kind) << " #" << i;
      EXPECT_EQ(moved[i].w, c.out[i].w);
      EXPECT_EQ(moved[i].h, c.out[i].h);
    }
  }
}

TEST(Arrange, DistributesWithEqualGapsInPositionOrder) {
  // Document order differs from position order; the outer two stay where they are.
  const QList<LabelElement> targets = {rect(u"c"_s, {40, 0, 10, 5}), rect(u"a"_s, {0, 2, 5, 5}),
                                       rect(u"b"_s, {8, 4, 5, 5})};
  // Sorted by x, the order is a (0 to 5), b (8 to 13) and c (40 to 50). The span is 50 and the
  // widths sum to 20, so each gap is 15 and b moves to 0 + 5 + 15 = 20.
  const auto h = alignElements(targets, AlignKind::HDist, label60x40());
  ASSERT_EQ(h.size(), 3);
  EXPECT_EQ(h[1].x, 0);   // a
  EXPECT_EQ(h[2].x, 20);  // b: 0 + 5 + (50 - 20) / 2
  EXPECT_EQ(h[0].x, 40);  // c
  // Sorted by y, the order is c (0 to 5), a (2 to 7) and b (4 to 9). The span is 9 against heights
  // of 15, so the gap is -3, giving a = 0 + 5 - 3 = 2 and b = 2 + 5 - 3 = 4.
  const auto v = alignElements(targets, AlignKind::VDist, label60x40());
  ASSERT_EQ(v.size(), 3);
  EXPECT_EQ(v[0].y, 0);
  EXPECT_EQ(v[1].y, 2);  // overlapping: the gap is negative and applied as it comes
  EXPECT_EQ(v[2].y, 4);

  // Equal positions keep document order; a thirds gap is rounded.
  const QList<LabelElement> same = {rect(u"p"_s, {0, 0, 1, 1}), rect(u"q"_s, {0, 0, 1, 1}),
                                    rect(u"r"_s, {0, 0, 1, 1}), rect(u"s"_s, {10, 0, 1, 1})};
  // The span is 11 and the widths sum to 4, so the gap is 7 / 3. The expected 6.67 shows only
  // final positions are rounded, since 3.33 + 1 + 2.33 would give 6.66.
  const auto d = alignElements(same, AlignKind::HDist, label60x40());
  EXPECT_EQ(d[0].x, 0);
  EXPECT_EQ(d[1].x, 3.33);
  EXPECT_EQ(d[2].x, 6.67);
  EXPECT_EQ(d[3].x, 10);

  // Distribution needs at least three elements, and an empty selection aligns nothing; both return
  // an empty list.
  EXPECT_TRUE(alignElements(targets.mid(0, 2), AlignKind::HDist, label60x40()).isEmpty());
  EXPECT_TRUE(alignElements({}, AlignKind::Left, label60x40()).isEmpty());
}

TEST(Arrange, EqualSizesKeepCirclesRoundAndSymbolsUndistorted) {
  LabelElement circle = makeElement(ElementType::Ellipse, Json{{"w", 10}, {"h", 10}});
  // The test depends on an ellipse made with equal sides getting the circle flag.
  ASSERT_TRUE(circle.ellipse()->circle);
  LabelElement box = rect(u"r"_s, {0, 0, 20, 6});
  LabelElement symbol = makeElement(ElementType::Symbol, Json{{"w", 8}, {"h", 4}});
  // AspectOf gives each element's width-to-height ratio; here every element reports 2:1.
  const AspectOf twoWide = [](const LabelElement&) { return 2.0; };

  // The first element is the size reference. The circle already matches itself, and the box takes
  // width 10 but keeps height 6.
  auto out = alignElements({circle, box}, AlignKind::SameW, label60x40(), twoWide);
  EXPECT_EQ(boxOf(out[0]).w, 10);
  EXPECT_EQ(boxOf(out[0]).h, 10);
  EXPECT_EQ(boxOf(out[1]).w, 10);
  EXPECT_EQ(boxOf(out[1]).h, 6);

  // The circle takes the side that differs more from its size: the 20 mm width.
  out = alignElements({box, circle}, AlignKind::SameSize, label60x40(), twoWide);
  EXPECT_EQ(out[1].w, 20);
  EXPECT_EQ(out[1].h, 20);

  // Requested 20 x 6 for a 2:1 symbol: the largest 2:1 box inside is 12 x 6.
  out = alignElements({box, symbol}, AlignKind::SameSize, label60x40(), twoWide);
  EXPECT_EQ(out[1].w, 12);
  EXPECT_EQ(out[1].h, 6);
  // sameW on a symbol follows with the height; sameH with the width (rounded).
  out = alignElements({box, symbol}, AlignKind::SameW, label60x40(), twoWide);
  EXPECT_EQ(out[1].w, 20);
  EXPECT_EQ(out[1].h, 10);
  const AspectOf thirds = [](const LabelElement&) { return 1.0 / 3.0; };
  // With a 1:3 ratio, height 6 gives width 6 / 3 = 2.
  out = alignElements({box, symbol}, AlignKind::SameH, label60x40(), thirds);
  EXPECT_EQ(out[1].w, 2);
  EXPECT_EQ(out[1].h, 6);
  // Unknown aspect counts as square.
  out = alignElements({box, symbol}, AlignKind::SameSize, label60x40());
  EXPECT_EQ(out[1].w, 6);
  EXPECT_EQ(out[1].h, 6);
}

TEST(Arrange, ReorderIndexStopsAtTheEnds) {
  struct Case {
    qsizetype index;
    ReorderDirection dir;
    qsizetype expected;
  };
  // With 4 elements, indices run 0 to 3. Up and Down move one step but stop at 3 and 0, while Top
  // and Bottom jump to 3 and 0.
  const QList<Case> cases = {{0, ReorderDirection::Up, 1},   {3, ReorderDirection::Up, 3},
                             {0, ReorderDirection::Down, 0}, {2, ReorderDirection::Down, 1},
                             {1, ReorderDirection::Top, 3},  {2, ReorderDirection::Bottom, 0}};
  for (const auto& c : cases) EXPECT_EQ(reorderedIndex(c.index, 4, c.dir), c.expected);
  EXPECT_EQ(alignKindFromName(u"sameSize"_s), AlignKind::SameSize);
  // Unknown kind names parse to nullopt rather than to a default kind.
  EXPECT_EQ(alignKindFromName(u"middle"_s), std::nullopt);
  EXPECT_EQ(reorderDirectionFromName(u"bottom"_s), ReorderDirection::Bottom);
}

TEST(ArrangeStore, EachCommandIsOneUndoStepOrNoneWhenIdle) {
  struct Case {
    const char* what;
    QStringList selection;
    std::function<void(DocumentStore&)> run;
    int steps;
  };
  // Cases with no change include copy (which touches only the clipboard), paste with an empty
  // clipboard, and a nudge whose selection is only locked. They also include distribute once the
  // locked L is left out (two movable elements are too few) and an index of 4 that is out of range
  // for 4 elements.
  const QList<Case> cases = {
      {"duplicate", {u"a"_s}, [](DocumentStore& s) { s.duplicateSelected(); }, 1},
      {"duplicate nothing", {}, [](DocumentStore& s) { s.duplicateSelected(); }, 0},
      {"copy", {u"a"_s}, [](DocumentStore& s) { s.copySelected(); }, 0},
      {"paste empty", {}, [](DocumentStore& s) { s.paste(); }, 0},
      {"copy and paste",
       {u"a"_s, u"b"_s},
       [](DocumentStore& s) {
         s.copySelected();
         s.paste();
       },
       1},
      {"nudge", {u"a"_s, u"b"_s}, [](DocumentStore& s) { s.nudge(0.2, 0); }, 1},
      {"nudge locked only", {u"L"_s}, [](DocumentStore& s) { s.nudge(1, 1); }, 0},
      {"align two", {u"a"_s, u"b"_s}, [](DocumentStore& s) { s.align(AlignKind::Left); }, 1},
      {"align none", {}, [](DocumentStore& s) { s.align(AlignKind::Top); }, 0},
      {"distribute with a locked third",
       {u"a"_s, u"b"_s, u"L"_s},
       [](DocumentStore& s) { s.align(AlignKind::HDist); },
       0},
      {"distribute three",
       {u"a"_s, u"b"_s, u"c"_s},
       [](DocumentStore& s) { s.align(AlignKind::HDist); },
       1},
      {"same size", {u"a"_s, u"c"_s}, [](DocumentStore& s) { s.align(AlignKind::SameSize); }, 1},
      {"reorder top element up",
       {},
       [](DocumentStore& s) { s.reorder(s.current().elements.last().id, ReorderDirection::Up); },
       1},
      {"reorder unknown",
       {},
       [](DocumentStore& s) { s.reorder(u"nope"_s, ReorderDirection::Up); },
       0},
      {"move index", {}, [](DocumentStore& s) { s.moveElementIndex(0, 3); }, 1},
      {"move index outside", {}, [](DocumentStore& s) { s.moveElementIndex(0, 4); }, 0},
      {"remove with locked", {u"a"_s, u"L"_s}, [](DocumentStore& s) { s.removeSelected(); }, 1},
  };
  for (const auto& c : cases) {
    DocumentStore store(
        templateWith({rect(u"a"_s, {1, 1, 5, 5}), rect(u"b"_s, {10, 3, 5, 5}),
                      rect(u"c"_s, {30, 6, 8, 2}), rect(u"L"_s, {20, 20, 4, 4}, true)}));
    // Names are turned into ids against the fresh store, because each store gives its own ids.
    QStringList ids;
    for (const auto& name : c.selection)
      for (const auto& e : store.current().elements)
        if (e.name == name) ids.append(e.id);
    store.select(ids);
    const LabelTemplate before = store.current();
    c.run(store);
    EXPECT_EQ(store.past().size(), c.steps) << c.what;
    // The store is dirty exactly when the command left at least one undo step.
    EXPECT_EQ(store.isDirty(), c.steps > 0) << c.what;
    if (c.steps == 0) {
      EXPECT_EQ(store.current().elements, before.elements) << c.what;
    }
    // Whatever the command did, the locked element is where it was.
    EXPECT_EQ(boxNamed(store, u"L"_s), (Box{20, 20, 4, 4})) << c.what;
    if (c.steps > 0) {
      // One undo must bring back the elements exactly as they were, which shows each command is a
      // single step.
      store.undo();
      EXPECT_EQ(store.current().elements, before.elements) << c.what;
    }
  }
}

TEST(ArrangeStore, AlignWithOneLockedAlignsTheOtherToTheLabel) {
  DocumentStore store(
      templateWith({rect(u"a"_s, {1, 1, 5, 5}), rect(u"L"_s, {20, 20, 4, 4}, true)}));
  // The locked L is left out, so only a is aligned and it goes to the label edge: 60 - 5 = 55.
  store.select({store.current().elements[0].id, store.current().elements[1].id});
  store.align(AlignKind::Right);
  EXPECT_EQ(boxNamed(store, u"a"_s), (Box{55, 1, 5, 5}));
  EXPECT_EQ(boxNamed(store, u"L"_s), (Box{20, 20, 4, 4}));
}

TEST(ArrangeStore, NudgeRoundsAndLeavesLockedElements) {
  DocumentStore store(
      templateWith({rect(u"a"_s, {1.1, 2.2, 5, 5}), rect(u"L"_s, {20, 20, 4, 4}, true)}));
  store.select({store.current().elements[1].id, store.current().elements[0].id});
  // Each nudge adds its own undo step (three in all), and the position is rounded each time: 1.1
  // becomes 1.7 and 2.2 becomes 1.9.
  for (int i = 0; i < 3; ++i) store.nudge(0.2, -0.1);
  // 1.1 + 3 * 0.2 sums to 1.7000000000000002 unrounded.
  EXPECT_EQ(boxNamed(store, u"a"_s), (Box{1.7, 1.9, 5, 5}));
  EXPECT_EQ(boxNamed(store, u"L"_s), (Box{20, 20, 4, 4}));
  EXPECT_EQ(store.past().size(), 3);
  // The selection keeps both ids, including the locked one that did not move.
  EXPECT_EQ(store.selection().size(), 2);
}

TEST(ArrangeStore, DuplicateCopiesOnTopAndSelectsTheCopies) {
  DocumentStore store(templateWith({rect(u"a"_s, {1, 1, 5, 5}), rect(u"L"_s, {20, 20, 4, 4}, true),
                                    rect(u"b"_s, {10, 3, 5, 5})}));
  const auto& els = store.current().elements;
  // Selection order differs from document order; copies follow document order.
  store.select({els[2].id, els[1].id});
  // Copies are appended on top in document order, so L comes before b. Each copy gets a new id and
  // the " 副本" suffix, is moved by 2 mm, keeps its locked flag, and becomes the selection.
  store.duplicateSelected();
  EXPECT_EQ(names(store), (QStringList{u"a"_s, u"L"_s, u"b"_s, u"L 副本"_s, u"b 副本"_s}));
  const auto& copyL = store.current().elements[3];
  EXPECT_TRUE(copyL.locked);
  EXPECT_EQ(boxOf(copyL), (Box{22, 22, 4, 4}));
  EXPECT_NE(copyL.id, store.current().elements[1].id);
  EXPECT_EQ(store.selection(),
            (QStringList{store.current().elements[3].id, store.current().elements[4].id}));
}

TEST(ArrangeStore, RepeatedPastesStepOnByThreeMillimetres) {
  DocumentStore store(templateWith({rect(u"X"_s, {1.5, 2, 5, 5})}));
  store.select({store.current().elements[0].id});
  store.copySelected();
  ASSERT_EQ(store.clipboard().size(), 1);
  // The clipboard entry keeps the source element's id.
  EXPECT_EQ(store.clipboard()[0].id, store.current().elements[0].id);
  // The clipboard outlives a new document.
  store.newTemplate(templateWith({rect(u"X"_s, {1.5, 2, 5, 5})}));
  store.paste();
  store.paste();
  EXPECT_EQ(names(store), (QStringList{u"X"_s, u"X 副本"_s, u"X 副本 副本"_s}));
  // Each paste is offset 3 mm from the clipboard entry: 1.5 gives 4.5 then 7.5, and 2 gives 5 then
  // 8. The clipboard then takes the pasted copy, so names grow a second suffix.
  EXPECT_EQ(boxOf(store.current().elements[1]), (Box{4.5, 5, 5, 5}));
  EXPECT_EQ(boxOf(store.current().elements[2]), (Box{7.5, 8, 5, 5}));
  EXPECT_EQ(store.selection(), QStringList{store.current().elements[2].id});
  EXPECT_EQ(store.clipboard()[0].id, store.current().elements[2].id);
  EXPECT_EQ(store.past().size(), 2);
}

TEST(ArrangeStore, ReorderAndMoveIndexChangeTheStack) {
  struct Case {
    QString name;
    ReorderDirection dir;
    QStringList order;
  };
  // Up and Down swap with the next or previous element. Top and Bottom move to the last or first
  // position, and a move past either end keeps the order.
  const QList<Case> cases = {
      {u"c"_s, ReorderDirection::Up, {u"a"_s, u"b"_s, u"c"_s}},
      {u"a"_s, ReorderDirection::Down, {u"a"_s, u"b"_s, u"c"_s}},
      {u"a"_s, ReorderDirection::Up, {u"b"_s, u"a"_s, u"c"_s}},
      {u"c"_s, ReorderDirection::Down, {u"a"_s, u"c"_s, u"b"_s}},
      {u"a"_s, ReorderDirection::Top, {u"b"_s, u"c"_s, u"a"_s}},
      {u"c"_s, ReorderDirection::Bottom, {u"c"_s, u"a"_s, u"b"_s}},
  };
  for (const auto& c : cases) {
    DocumentStore store(templateWith(
        {rect(u"a"_s, {0, 0, 1, 1}), rect(u"b"_s, {0, 0, 1, 1}), rect(u"c"_s, {0, 0, 1, 1})}));
    QString id;
    for (const auto& e : store.current().elements)
      if (e.name == c.name) id = e.id;
    store.reorder(id, c.dir);
    EXPECT_EQ(names(store), c.order) << c.name.toStdString() << int(c.dir);
    EXPECT_EQ(store.past().size(), 1);
  }
  DocumentStore store(templateWith(
      {rect(u"a"_s, {0, 0, 1, 1}), rect(u"b"_s, {0, 0, 1, 1}), rect(u"c"_s, {0, 0, 1, 1})}));
  // moveElementIndex(2, 0) lifts c to the front.
  store.moveElementIndex(2, 0);
  EXPECT_EQ(names(store), (QStringList{u"c"_s, u"a"_s, u"b"_s}));
  // A negative source index is ignored and adds no undo step.
  store.moveElementIndex(-1, 0);
  EXPECT_EQ(store.past().size(), 1);
}
