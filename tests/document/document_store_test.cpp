// Document store: history, dirty flag, selection and the template edits.
#include "document/document_store.h"
#include "document/element_factory.h"
#include "document/template_codec.h"
#include "document/template_file.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace kestrel::document;
using namespace Qt::StringLiterals;

namespace {

// Builds a text element through the factory with the given content. addElement keeps its id, so
// tests can select or look it up afterwards.
LabelElement textElement(const QString& content) {
  return makeElement(ElementType::Text, Json{{"text", toStd(content)}});
}

}  // namespace

// A default-constructed store opens the sample product label. It has no unsaved changes and no
// history, a zoom of 1 and the elements panel active.
TEST(DocumentStore, StartsCleanWithTheSampleLabel) {
  DocumentStore store;
  EXPECT_EQ(store.current().name, u"示例 · 产品标签"_s);
  EXPECT_FALSE(store.isDirty());
  EXPECT_FALSE(store.canUndo());
  EXPECT_EQ(store.zoom(), 1);
  EXPECT_EQ(store.activePanel(), u"elements"_s);
}

// There are 150 recorded size changes, but history keeps only 100 snapshots. The oldest snapshot
// kept is the state after i = 49, so undoing everything ends at widthMm 59. All 100 undone steps
// move to the redo list, and the document stays dirty because it differs from the saved state.
TEST(DocumentStore, HistoryKeepsTheLastHundredSteps) {
  DocumentStore store;
  for (int i = 0; i < 150; ++i) store.setLabelSize(Json{{"widthMm", 10 + i}});
  int undos = 0;
  while (store.canUndo()) {
    store.undo();
    ++undos;
  }
  EXPECT_EQ(undos, 100);
  EXPECT_EQ(store.current().label.widthMm, 10 + 49);
  EXPECT_EQ(store.future().size(), 100);
  EXPECT_TRUE(store.isDirty());
}

TEST(DocumentStore, ARecordedChangeAfterUndoClearsRedo) {
  DocumentStore store;
  store.addElement(textElement(u"a"_s));
  store.addElement(textElement(u"b"_s));
  store.undo();
  EXPECT_TRUE(store.canRedo());
  store.redo();
  // The sample label has 7 elements, and a and b bring it to 9 after the redo.
  EXPECT_EQ(store.current().elements.size(), 9);
  store.undo();
  // Any new recorded change after an undo discards the redo list.
  store.setLabelSize(Json{{"heightMm", 33}});
  EXPECT_FALSE(store.canRedo());
}

TEST(DocumentStore, RenamingTheTemplateRecordsNoStep) {
  DocumentStore store;
  store.setLabelSize(Json{{"widthMm", 80}});
  // Renaming records no step of its own. The snapshot taken before the resize still holds the old
  // name, so a single undo restores both the width of 60 and the name.
  store.setTemplateName(u"新名字"_s);
  EXPECT_EQ(store.past().size(), 1);
  store.undo();
  EXPECT_EQ(store.current().label.widthMm, 60);
  EXPECT_EQ(store.current().name, u"示例 · 产品标签"_s);
}

TEST(DocumentStore, UndoPrunesTheSelection) {
  DocumentStore store;
  const LabelElement e = textElement(u"x"_s);
  store.addElement(e);
  // addElement selects the new element. Undo then prunes every selected id that no longer exists.
  EXPECT_EQ(store.selection(), QStringList{e.id});
  store.undo();
  EXPECT_TRUE(store.selection().isEmpty());
}

TEST(DocumentStore, RemoveSelectedKeepsLockedElements) {
  DocumentStore store;
  const QString locked = store.current().elements[0].id;
  const QString other = store.current().elements[1].id;
  store.toggleLock(locked);
  store.select({locked, other});
  const auto before = store.current().elements.size();
  // Only unlocked selected elements are removed. The locked one survives, yet the selection is
  // cleared entirely.
  store.removeSelected();
  EXPECT_EQ(store.current().elements.size(), before - 1);
  EXPECT_NE(store.current().findElement(locked), nullptr);
  EXPECT_EQ(store.current().findElement(other), nullptr);
  EXPECT_TRUE(store.selection().isEmpty());
}

TEST(DocumentStore, FormulaNamesAreCleanedAndRenamesReachUses) {
  DocumentStore store;
  // Formula fields are name, expression, note and a fourth field. The name loses its {{ }} and
  // surrounding spaces, the expression is trimmed, and a blank note becomes empty.
  store.setFormula(Formula{u"{{到期日}}"_s, u"  DATEADD(生产日期, 1)  "_s, u"  "_s, {}});
  ASSERT_EQ(store.current().formulas.size(), 1);
  EXPECT_EQ(store.current().formulas[0].name, u"到期日"_s);
  EXPECT_EQ(store.current().formulas[0].expr, u"DATEADD(生产日期, 1)"_s);
  EXPECT_TRUE(store.current().formulas[0].note.isEmpty());

  store.addElement(textElement(u"到期：{{到期日}}"_s));
  store.setMapping(u"有效期"_s, u"列A"_s);
  // Passing the old name as the second argument makes this a rename. Element text using {{到期日}} is
  // rewritten to the new name, and the mapping entry for 有效期 is removed.
  store.setFormula(Formula{u"有效期"_s, u"1"_s, {}, {}}, u"到期日"_s);
  ASSERT_EQ(store.current().formulas.size(), 1);
  EXPECT_EQ(store.current().formulas[0].name, u"有效期"_s);
  EXPECT_EQ(store.current().elements.last().text()->text, u"到期：{{有效期}}"_s);
  EXPECT_FALSE(store.current().mapping.contains(u"有效期"_s));

  const int steps = static_cast<int>(store.past().size());
  // This name cleans down to nothing, so the formula is rejected without recording a step.
  store.setFormula(Formula{u" \r\n{}"_s, u"1"_s, {}, {}});
  EXPECT_EQ(store.past().size(), steps);

  store.removeFormula(u"有效期"_s);
  // When no formulas remain, the serialised template omits the key entirely. Removing an unknown
  // name records no step, so the count grows by one only.
  const Json saved = Json::parse(serialiseTemplate(store.current(), std::nullopt).toStdString());
  EXPECT_FALSE(saved.contains("formulas"));
  store.removeFormula(u"不存在"_s);
  EXPECT_EQ(store.past().size(), steps + 1);
}

TEST(DocumentStore, CountersAreNormalisedBeforeTheyAreStored) {
  DocumentStore store;
  // The input is normalised as follows: the name loses its braces, start 5.7 keeps its whole part
  // 5, step 0 becomes 1, digits 40 is capped at 20 and resetBy is trimmed. The empty prefix and
  // false shared are then left out of the JSON.
  store.setCounter(Json{{"name", "{{流水号}}"},
                        {"start", 5.7},
                        {"step", 0},
                        {"digits", 40},
                        {"prefix", ""},
                        {"resetBy", "  批号 "},
                        {"shared", false}});
  ASSERT_EQ(store.current().counters.size(), 1);
  const Counter& c = store.current().counters[0];
  EXPECT_EQ(c.name, u"流水号"_s);
  EXPECT_EQ(c.start, 5);
  EXPECT_EQ(c.step, 1);
  EXPECT_EQ(c.digits, 20);
  EXPECT_EQ(c.resetBy, u"批号"_s);
  const Json saved = counterToJson(c);
  EXPECT_FALSE(saved.contains("prefix"));
  EXPECT_FALSE(saved.contains("shared"));
  store.removeCounter(u"流水号"_s);
  EXPECT_FALSE(templateToJson(store.current()).contains("counters"));
}

TEST(DocumentStore, MediaEditStoresTheCompleteRecord) {
  DocumentStore store;
  // A partial media object is completed with defaults: a 2 mm gap, darkness -1 and an empty
  // thermal setting.
  store.setMedia(Json{{"type", "continuous"}});
  const Json media = templateToJson(store.current())["media"];
  EXPECT_EQ(media["type"], "continuous");
  EXPECT_EQ(media["gapMm"], 2);
  EXPECT_EQ(media["darkness"], -1);
  EXPECT_EQ(media["thermal"], "");
}

// The picture holds about 2 MB of data. Every one of the 100 history snapshots points at the same
// string buffer, so history shares unchanged pictures instead of copying them.
TEST(DocumentStore, SnapshotsShareUnchangedPictures) {
  LabelTemplate t = newTemplate();
  LabelElement picture = makeElement(ElementType::Image);
  picture.image()->src = u"data:image/png;base64,"_s + QString(2'000'000, u'A');
  t.elements = {picture};
  DocumentStore store(t);
  for (int i = 0; i < 100; ++i) store.setLabelSize(Json{{"widthMm", 20 + i}});
  const QChar* data = store.current().elements[0].image()->src.constData();
  for (const LabelTemplate& snapshot : store.past())
    EXPECT_EQ(snapshot.elements[0].image()->src.constData(), data);
}

TEST(DocumentStore, LoadNewAndSaveMarkTheDocument) {
  DocumentStore store;
  store.addElement(textElement(u"x"_s));
  EXPECT_TRUE(store.isDirty());
  store.markSaved();
  EXPECT_FALSE(store.isDirty());
  // A variable default marks the document dirty but adds no history step.
  store.setVariableDefault(u"品名"_s, u"苹果"_s);
  EXPECT_TRUE(store.isDirty());
  EXPECT_EQ(store.past().size(), 1);  // defaults record no step

  // Loading resets the dirty flag and history and records the file path. newTemplate then drops
  // the path, while the caller carries over the 30 mm width.
  store.loadTemplate(newTemplate(30, 20), u"/tmp/a.label.json"_s);
  EXPECT_FALSE(store.isDirty());
  EXPECT_FALSE(store.canUndo());
  EXPECT_EQ(store.filePath(), std::optional<QString>(u"/tmp/a.label.json"_s));

  store.newTemplate(newTemplate(store.current().label.widthMm, store.current().label.heightMm));
  EXPECT_FALSE(store.filePath().has_value());
  EXPECT_EQ(store.current().label.widthMm, 30);
}

TEST(DocumentStore, ReplaceKeepsIdentityAndPrunesSelection) {
  DocumentStore store;
  const QString id = store.current().id;
  const QString created = store.current().createdAt;
  store.select({store.current().elements[0].id});
  QSignalSpy selectionSpy(&store, &DocumentStore::selectionChanged);
  // Replacing keeps the document's id and creation time. It clears the selection with exactly one
  // selectionChanged and records an undoable step.
  store.replaceTemplate(newTemplate(50, 30));
  EXPECT_EQ(store.current().id, id);
  EXPECT_EQ(store.current().createdAt, created);
  EXPECT_TRUE(store.selection().isEmpty());
  EXPECT_EQ(selectionSpy.count(), 1);
  EXPECT_TRUE(store.isDirty());
  EXPECT_TRUE(store.canUndo());
}

TEST(DocumentStore, ZoomAndPreviewRowAreClamped) {
  DocumentStore store;
  // Zoom is clamped to the range 0.2 to 8. The preview row is clamped to the last data row, so it
  // is 0 without data and 1 with two rows.
  store.setZoom(100);
  EXPECT_EQ(store.zoom(), 8);
  store.setZoom(0.01);
  EXPECT_EQ(store.zoom(), 0.2);
  store.setPreviewRow(5);
  EXPECT_EQ(store.previewRow(), 0);
  kestrel::data::DataSource data;
  data.columns = {u"a"_s};
  data.rows = {{{u"a"_s, u"1"_s}}, {{u"a"_s, u"2"_s}}};
  store.loadTemplate(store.current(), std::nullopt, data);
  store.setPreviewRow(5);
  EXPECT_EQ(store.previewRow(), 1);
}

TEST(DocumentStore, CounterPositionsAreMergedAndWritten) {
  DocumentStore store;
  Json written;
  store.setCounterStateWriter([&](const Json& states) { written = states; });
  // New positions are merged into the existing states, so g:箱号 survives. The template key is "t:",
  // then the template id, then ":" and the name. The value 41.9 is stored as 41, and the writer
  // receives the whole merged object.
  store.setCounterStates(Json{{"g:箱号", {{"next", 3}}}});
  Counter counter;
  counter.name = u"流水号"_s;
  store.setCounterNext(counter, 41.9);
  const std::string key = "t:" + toStd(store.current().id) + ":流水号";
  EXPECT_EQ(written[key]["next"], 41);
  EXPECT_EQ(written["g:箱号"]["next"], 3);
  EXPECT_EQ(store.counterStates(), written);
}

// Renaming a counter must not restart its numbering (labels already printed would repeat).
TEST(DocumentStore, RenamingACounterCarriesItsStoredPosition) {
  LabelTemplate tpl = newTemplate();
  tpl.elements = {textElement(u"{{流水号}} {{箱号}}"_s)};
  Counter local;
  local.name = u"流水号"_s;
  Counter shared;
  shared.name = u"箱号"_s;
  shared.shared = true;
  tpl.counters = {local, shared};
  DocumentStore store(tpl);
  const std::string id = toStd(store.current().id);
  // The template-local counter is keyed with the template id, and the shared one only by its "g:"
  // name. A rename moves each key, so the next values stay 41 and 7.
  store.setCounterStates(Json{{"t:" + id + ":流水号", {{"next", 41}}}, {"g:箱号", {{"next", 7}}}});

  store.renameVariables({{u"流水号"_s, u"序列号"_s}, {u"箱号"_s, u"箱序"_s}});
  EXPECT_EQ(store.current().counters[0].name, u"序列号"_s);
  EXPECT_EQ(store.counterStates()["t:" + id + ":序列号"]["next"], 41);
  EXPECT_EQ(store.counterStates()["g:箱序"]["next"], 7);

  // The counter editor's rename carries it the same way.
  Json edited = counterToJson(store.current().counters[0]);
  edited["name"] = "批内序号";
  // Giving the old name makes setCounter a rename, and the stored position follows it to the new
  // key.
  store.setCounter(edited, u"序列号"_s);
  EXPECT_EQ(store.current().counters[0].name, u"批内序号"_s);
  EXPECT_EQ(store.counterStates()["t:" + id + ":批内序号"]["next"], 41);
}

TEST(DocumentStore, AGestureSnapshotMakesItsLaterWritesOneStep) {
  DocumentStore store;
  const LabelTemplate before = store.current();
  const QString id = before.elements.first().id;
  store.addElement(textElement(u"x"_s));
  store.undo();
  ASSERT_TRUE(store.canRedo());
  QSignalSpy state(&store, &DocumentStore::documentStateChanged);

  // pushHistory takes one snapshot at the start of a gesture and clears redo. The following
  // updateElement calls with false record nothing, so a single undo reverts both x and y.
  store.pushHistory();
  EXPECT_EQ(state.count(), 1);
  EXPECT_TRUE(store.canUndo());
  EXPECT_FALSE(store.canRedo());
  EXPECT_EQ(store.current(), before);

  store.updateElement(id, Json{{"x", 7}}, false);
  store.updateElement(id, Json{{"y", 8}}, false);
  EXPECT_EQ(store.past().size(), 1);
  store.undo();
  EXPECT_EQ(store.current().elements, before.elements);
  EXPECT_FALSE(store.canUndo());
}
