// The template library on a real store file: entries, the same-name rule, rename and delete,
// damaged files, packs from outside, and the window's search and texts.
#include "document/template_library.h"
#include "document/builtin_examples.h"
#include "document/element_factory.h"
#include "document/identifiers.h"
#include "document/library_view.h"
#include "document/template_codec.h"
#include "document/template_pack.h"
#include "host/key_value_store.h"
#include "render/label_thumbnail.h"
#include "render/symbol_operations.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kestrel;
using namespace kestrel::document;
using namespace Qt::StringLiterals;

namespace {

// Each test gets its own temporary folder, and library() builds a new TemplateLibrary over a new
// KeyValueStore on the same file, so two calls give two libraries that share one store file.
class TemplateLibraryTest : public ::testing::Test {
 protected:
  QString path() const { return dir.filePath(u"library.json"_s); }
  TemplateLibrary library() const {
    return TemplateLibrary(std::make_shared<host::KeyValueStore>(path()));
  }
  // Returns an empty array when the file can't be opened, for example before anything is saved;
  // tests compare these raw bytes to prove that nothing was written.
  QByteArray fileBytes() const {
    QFile file(path());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // ASSERT_TRUE in a void helper only leaves the helper, not the test. The QFile closes at the end
  // of scope, so the bytes are on disk before library() reads them.
  void writeFile(const QByteArray& bytes) const {
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  // Dereferenced without a check, so every test that uses it needs the built-in product example to
  // exist.
  static LabelTemplate product() {
    return *builtinExample(u"builtin-product"_s, render::symbolFactoryInfo);
  }
  static QStringList names(const QList<LibraryEntry>& entries) {
    QStringList out;
    for (const auto& e : entries) out.append(e.name);
    return out;
  }

  QTemporaryDir dir;
};

TEST_F(TemplateLibraryTest, SavingDescribesTheTemplateAndStoresItUnderTheEntryId) {
  auto lib = library();
  LabelTemplate tpl = product();
  // The formula's name becomes a template variable even though no element names it directly.
  tpl.formulas.append({u"到期日"_s, u"[生产日期]"_s, {}, {}});
  // The text uses 到期日 (the formula), 序号 and today (not expected among the variables) and 品名
  // (already in the product), so this element adds no new variable.
  tpl.elements.append(makeElement(
      ElementType::Text, {{"text", "有效期 {{到期日}} 第 {{序号}} 张 {{today}} {{品名}}"}}));
  // The padded name is stored trimmed, and the thumbnail string is kept exactly as given.
  const auto saved = lib.save(tpl, u"  产品  "_s, u"data:image/jpeg;base64,AAAA"_s);
  ASSERT_TRUE(saved) << saved.error().toStdString();
  // No entry was called 产品 before, so the save adds an entry instead of replacing one.
  EXPECT_FALSE(saved.value().replaced);

  const auto entries = lib.entries();
  ASSERT_EQ(entries.size(), 1);
  const LibraryEntry& e = entries[0];
  EXPECT_EQ(e.name, u"产品"_s);
  EXPECT_EQ(e.widthMm, 60);
  EXPECT_EQ(e.heightMm, 40);
  // The product example has seven elements; with the text added above, that makes 8.
  EXPECT_EQ(e.elementCount, 8);
  // Element order; calculated fields included; system names and repeats left out.
  EXPECT_EQ(e.variables, (QStringList{u"品名"_s, u"规格"_s, u"批号"_s, u"生产日期"_s, u"条码"_s,
                                      u"二维码"_s, u"到期日"_s}));
  EXPECT_EQ(e.thumb, u"data:image/jpeg;base64,AAAA"_s);
  EXPECT_TRUE(QDateTime::fromString(e.savedAt, Qt::ISODateWithMs).isValid());

  // The stored copy carries the entry's id and name, and its updatedAt equals the entry's savedAt,
  // so the index and the template agree.
  const auto stored = lib.readTemplate(e.id);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->id, e.id);
  EXPECT_EQ(stored->name, u"产品"_s);
  EXPECT_EQ(stored->updatedAt, e.savedAt);
  EXPECT_EQ(stored->elements.size(), 8);
}

// saveName trims the given name; if the result is blank it uses the trimmed template name, and if
// that is blank too it uses 未命名标签.
TEST_F(TemplateLibraryTest, SaveNameFallsBackToTheTemplateNameThenUntitled) {
  LabelTemplate tpl = newTemplate();
  tpl.name = u" 价签 "_s;
  EXPECT_EQ(TemplateLibrary::saveName(u"  "_s, tpl), u"价签"_s);
  tpl.name = u""_s;
  EXPECT_EQ(TemplateLibrary::saveName(u""_s, tpl), u"未命名标签"_s);
}

TEST_F(TemplateLibraryTest, SameNameKeepsIdAndPlaceAndUpdatesThumbAndTime) {
  auto lib = library();
  ASSERT_TRUE(lib.save(product(), u"A"_s, u""_s));
  ASSERT_TRUE(lib.save(product(), u"B"_s, u""_s));
  ASSERT_TRUE(lib.save(product(), u"C"_s, u""_s));
  const auto before = lib.entries();
  // Entries come back newest first.
  ASSERT_EQ(names(before), (QStringList{u"C"_s, u"B"_s, u"A"_s}));

  LabelTemplate changed = newTemplate(30, 20);
  // A different 30 × 20 template saved under an existing name replaces that entry.
  const auto again = lib.save(changed, u"B"_s, u"data:image/png;base64,AAAA"_s);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again.value().replaced);
  const auto after = lib.entries();
  // Replacing does not move the entry to the front: B stays in the middle and keeps its id.
  EXPECT_EQ(names(after), (QStringList{u"C"_s, u"B"_s, u"A"_s}));
  EXPECT_EQ(after[1].id, before[1].id);
  EXPECT_EQ(after[1].widthMm, 30);
  EXPECT_EQ(after[1].thumb, u"data:image/png;base64,AAAA"_s);
  // GE, not GT, because both saves can fall in the same millisecond.
  EXPECT_GE(after[1].savedAt, before[1].savedAt);
  EXPECT_EQ(lib.readTemplate(after[1].id)->label.widthMm, 30);
}

TEST_F(TemplateLibraryTest, RenameAndDelete) {
  auto lib = library();
  ASSERT_TRUE(lib.save(product(), u"A"_s, u""_s));
  ASSERT_TRUE(lib.save(product(), u"B"_s, u""_s));
  // Newest first, so index 1 is A and index 0 is B.
  const QString a = lib.entries()[1].id, b = lib.entries()[0].id;

  // A blank new name still succeeds, but its value is false (nothing renamed) and the list is
  // unchanged.
  const auto blank = lib.rename(a, u"   "_s);
  ASSERT_TRUE(blank);
  EXPECT_FALSE(blank.value());
  EXPECT_EQ(names(lib.entries()), (QStringList{u"B"_s, u"A"_s}));

  // Renaming onto another entry's name is allowed; the first in index order is then "the
  // entry of that name" for saving.
  ASSERT_TRUE(lib.rename(a, u" B "_s));
  EXPECT_EQ(names(lib.entries()), (QStringList{u"B"_s, u"B"_s}));
  // Rename also rewrites the name inside the stored template, not only the index entry.
  EXPECT_EQ(lib.readTemplate(a)->name, u"B"_s);
  // Both entries are now called B, and the save goes to b, which comes first in the index.
  const auto saved = lib.save(newTemplate(50, 30), u"B"_s, u""_s);
  EXPECT_EQ(saved.value().entry.id, b);

  ASSERT_TRUE(lib.remove(b));
  EXPECT_EQ(lib.entries().size(), 1);
  EXPECT_FALSE(lib.readTemplate(b));
  // Removing an entry also deletes its "tpl:" template key from the file.
  EXPECT_FALSE(fileBytes().contains((u"tpl:"_s + b).toUtf8()));
  // A second remove or a rename of the gone id fails outright. A blank rename is different: it
  // succeeds and reports no change.
  EXPECT_FALSE(lib.remove(b));
  EXPECT_FALSE(lib.rename(b, u"X"_s));
}

// The two libraries stand for two programs on one file. window's second save must keep cli's entry
// even though window's cached list never had it.
TEST_F(TemplateLibraryTest, ChangesMadeByAnotherProgramAreKept) {
  auto window = library();
  auto cli = library();
  ASSERT_TRUE(window.save(product(), u"窗口"_s, u""_s));
  ASSERT_TRUE(cli.save(product(), u"命令行"_s, u""_s));
  ASSERT_TRUE(window.save(product(), u"窗口2"_s, u""_s));
  // refresh() rereads the file; the combined list is newest first across both writers.
  window.refresh();
  EXPECT_EQ(names(window.entries()), (QStringList{u"窗口2"_s, u"命令行"_s, u"窗口"_s}));
}

TEST_F(TemplateLibraryTest, DamagedIndexReadsWhatCanBeRead) {
  struct Case {
    const char* file;
    QStringList names;
  };
  // Case one: the index is an object, not an array, so nothing is read. Case two: entries with a
  // non-string id, no name, no id, or that are not objects are dropped. A repeated id keeps only
  // its first entry. E survives even with a bad widthMm.
  const Case cases[] = {
      {R"({"index":{"id":"a","name":"A"}})", {}},
      {R"({"index":[{"id":"a","name":"A"},{"id":5,"name":"B"},{"name":"C"},{"id":"d"},7,
                     {"id":"a","name":"A again"},{"id":"e","name":"E","widthMm":"x"}],
           "tpl:orphan":{"elements":[],"label":{}}})",
       {u"A"_s, u"E"_s}},
  };
  // Each case overwrites the file and opens a new library on it.
  for (const Case& c : cases) {
    writeFile(c.file);
    auto lib = library();
    EXPECT_EQ(names(lib.entries()), c.names) << c.file;
    // A "tpl:" key with no index entry can't be read through the library.
    EXPECT_FALSE(lib.readTemplate(u"orphan"_s));
  }
}

// The unreadable file reads as empty. The first save moves its exact bytes to
// library.json.unreadable-* before writing a new file.
TEST_F(TemplateLibraryTest, UnreadableFileIsSetAsideBeforeTheFirstChange) {
  writeFile("not json at all");
  auto lib = library();
  EXPECT_TRUE(lib.entries().isEmpty());
  ASSERT_TRUE(lib.save(product(), u"A"_s, u""_s));
  EXPECT_EQ(lib.entries().size(), 1);
  const auto aside = QDir(dir.path()).entryList({u"library.json.unreadable-*"_s});
  ASSERT_EQ(aside.size(), 1);
  QFile kept(dir.filePath(aside[0]));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "not json at all");
}

TEST_F(TemplateLibraryTest, FailedWriteReportsTheCauseAndChangesNothing) {
  // The data folder is a plain file, so nothing can be written below it (even as root).
  const QString blocker = dir.filePath(u"blocker"_s);
  {
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  // The store path lies below a plain file, so every write fails.
  TemplateLibrary lib(std::make_shared<host::KeyValueStore>(blocker + u"/library.json"_s));
  const auto saved = lib.save(product(), u"A"_s, u""_s);
  ASSERT_FALSE(saved);
  // The message is the five-character prefix 保存失败： followed by the cause, hence the size check of
  // more than 5.
  EXPECT_TRUE(saved.error().startsWith(u"保存失败："_s)) << saved.error().toStdString();
  EXPECT_GT(saved.error().size(), 5);
  // The in-memory list stays empty after the failed write.
  EXPECT_TRUE(lib.entries().isEmpty());
  // A one-item import fails the same way and adds nothing to the list.
  const auto added = lib.importPack(R"({"kind":"quillmark-templates","items":[
      {"template":{"elements":[],"label":{}}}]})");
  ASSERT_FALSE(added);
  EXPECT_TRUE(added.error().startsWith(u"保存失败："_s));
  EXPECT_TRUE(lib.entries().isEmpty());
}

TEST_F(TemplateLibraryTest, PackRoundTripAddsFreshEntriesWithoutData) {
  auto from = library();
  LabelTemplate tpl = product();
  ASSERT_TRUE(from.save(tpl, u"产品"_s, render::renderThumbnail(tpl)));
  ASSERT_TRUE(from.save(newTemplate(40, 30), u"空白"_s, u""_s));
  const auto pack = from.exportPack();
  ASSERT_TRUE(pack);
  // The exported pack is compact JSON: kind, version 1 and an items array.
  const Json json = Json::parse(pack.value().toStdString());
  EXPECT_EQ(json["kind"], "quillmark-templates");
  EXPECT_EQ(json["version"], 1);
  EXPECT_FALSE(pack.value().contains('\n'));
  ASSERT_EQ(json["items"].size(), 2u);
  // Items follow the entry order, newest first, so 空白 comes first.
  EXPECT_EQ(json["items"][0]["entry"]["name"], "空白");

  QTemporaryDir other;
  TemplateLibrary to(std::make_shared<host::KeyValueStore>(other.filePath(u"library.json"_s)));
  const auto added = to.importPack(pack.value());
  ASSERT_TRUE(added) << added.error().toStdString();
  EXPECT_EQ(added.value(), 2);
  const auto entries = to.entries();
  // Each item is put first in turn, so the pack's order comes out reversed.
  EXPECT_EQ(names(entries), (QStringList{u"产品"_s, u"空白"_s}));
  // Imported entries get new ids. Thumbnail and variables are carried over, and the stored
  // template's id is rewritten to the new entry id.
  EXPECT_NE(entries[0].id, from.entries()[1].id);
  EXPECT_EQ(entries[0].thumb, from.entries()[1].thumb);
  EXPECT_EQ(entries[0].variables, from.entries()[1].variables);
  EXPECT_EQ(to.readTemplate(entries[0].id)->elements.size(), tpl.elements.size());
  EXPECT_EQ(to.readTemplate(entries[0].id)->id, entries[0].id);

  // exportPack can take a list of ids; an unknown id makes the whole export fail.
  const auto one = from.exportPack({from.entries()[1].id});
  EXPECT_EQ(Json::parse(one.value().toStdString())["items"].size(), 1u);
  EXPECT_FALSE(from.exportPack({u"nope"_s}));
}

TEST_F(TemplateLibraryTest, ImportNamesFollowTheUniqueRuleAcrossTheSamePack) {
  auto lib = library();
  ASSERT_TRUE(lib.save(newTemplate(), u"价签"_s, u""_s));
  // Item 1 (价签) clashes with the saved entry and becomes 价签2. Item 2 trims to 价签 and becomes 价签3.
  // Item 3 has no entry name and a blank template name, so it gets 模板. Item 4 has no entry, so it
  // takes its template name.
  const QByteArray pack = R"({"kind":"quillmark-templates","version":1,"items":[
      {"entry":{"name":"价签"},"template":{"name":"x","elements":[],"label":{}}},
      {"entry":{"name":" 价签 "},"template":{"elements":[],"label":{}}},
      {"entry":{},"template":{"name":"  ","elements":[],"label":{}}},
      {"template":{"name":"来自模板","elements":[],"label":{}}}]})";
  const auto added = lib.importPack(pack);
  ASSERT_TRUE(added);
  EXPECT_EQ(added.value(), 4);
  // Each item is put first, so the pack's order comes out reversed ahead of the older 价签.
  EXPECT_EQ(names(lib.entries()),
            (QStringList{u"来自模板"_s, u"模板"_s, u"价签3"_s, u"价签2"_s, u"价签"_s}));
}

TEST_F(TemplateLibraryTest, HostilePacksLeaveTheLibraryFileUntouched) {
  auto lib = library();
  ASSERT_TRUE(lib.save(product(), u"产品"_s, u""_s));
  // A snapshot of the file, to check after each case that it is byte-for-byte unchanged.
  const QByteArray before = fileBytes();
  struct Case {
    QByteArray pack;
    QString error;  // empty: the pack is read but adds nothing
  };
  const QString notPack = notAPackMessage();
  // Wrong kind, items not an array, items missing, or a top-level array all give
  // notAPackMessage(). Text that is not JSON fails with any message ("*"). A valid pack whose
  // items are all invalid succeeds with 0 added. One byte over kMaxPackBytes is refused as too
  // large.
  const Case cases[] = {
      {R"({"kind":"other","items":[]})", notPack},
      {R"({"kind":"quillmark-templates","items":{}})", notPack},
      {R"({"kind":"quillmark-templates"})", notPack},
      {R"([1,2])", notPack},
      {"not json", u"*"_s},
      {R"({"kind":"quillmark-templates","items":[
          {"template":{"elements":[],"label":5}},
          {"template":{"elements":{},"label":{}}},
          {"template":{"label":{}}},
          {"template":"text"}, 7, null]})",
       {}},
      {QByteArray(kMaxPackBytes + 1, ' '), packTooLargeMessage()},
  };
  for (const Case& c : cases) {
    const auto added = lib.importPack(c.pack);
    if (c.error.isEmpty()) {
      ASSERT_TRUE(added) << added.error().toStdString();
      EXPECT_EQ(added.value(), 0);
      // This checks the fixed message text for zero and does not depend on the case.
      EXPECT_EQ(packImportedMessage(0), u"已合并模板包：新增 0 个模板。"_s);
    } else {
      ASSERT_FALSE(added) << c.pack.left(80).toStdString();
      if (c.error != u"*"_s) {
        EXPECT_EQ(added.error(), c.error);
      }
    }
    // This holds for the zero-add success too, so nothing is written when nothing is added.
    EXPECT_EQ(fileBytes(), before) << c.pack.left(80).toStdString();
  }
}

TEST_F(TemplateLibraryTest, PackItemsAreCleanedLikeTemplateFiles) {
  auto lib = library();
  const QString jpeg = render::renderThumbnail(newTemplate());
  // Every 4 base64 characters decode to 3 bytes, so this is kMaxThumbnailBytes + 30 bytes, just
  // over the limit.
  const std::string bigPng =
      "data:image/png;base64," + std::string((kMaxThumbnailBytes / 3 + 10) * 4, 'A');
  Json pack = {{"kind", "quillmark-templates"}, {"version", 1}, {"items", Json::array()}};
  const Json tpl = {{"elements", Json::array()},
                    {"label", {{"widthMm", 30}, {"heightMm", 20}}},
                    {"data", {{"columns", {"a"}}, {"rows", {{{"a", "1"}}}}}}};
  // Only the JPEG data URL from renderThumbnail survives. The remote URL, file URL, SVG, bad
  // base64 and oversized PNG all become an empty thumbnail.
  const std::pair<std::string, std::string> thumbs[] = {
      {"remote", "https://example.com/t.jpg"},
      {"file", "file:///etc/passwd"},
      {"svg", "data:image/svg+xml;base64,PHN2Zz4="},
      {"badbase64", "data:image/jpeg;base64,@@@"},
      {"huge", bigPng},
      {"good", jpeg.toStdString()},
  };
  for (const auto& [name, thumb] : thumbs)
    pack["items"].push_back({{"entry", {{"name", name}, {"thumb", thumb}}}, {"template", tpl}});
  // A thumbnail that is not a string is also dropped to empty.
  pack["items"].push_back({{"entry", {{"name", "number"}, {"thumb", 5}}}, {"template", tpl}});

  const auto added = lib.importPack(QByteArray::fromStdString(pack.dump()));
  ASSERT_TRUE(added);
  // All seven items are added; a rejected thumbnail drops only the thumbnail, not the item.
  EXPECT_EQ(added.value(), 7);
  for (const auto& entry : lib.entries())
    EXPECT_EQ(entry.thumb, entry.name == u"good"_s ? jpeg : QString()) << entry.name.toStdString();
  // The template's data section is not stored, and the rejected URLs do not reach the file.
  EXPECT_FALSE(fileBytes().contains("\"data\""));
  EXPECT_FALSE(fileBytes().contains("example.com"));
}

// 60 mm at 101.6 dpi is 60 / 25.4 × 101.6 = 240 px, and 40 mm gives 160 px.
TEST(LibraryThumbnail, SixtyByFortyLabelIs240By160Jpeg) {
  const auto tpl = *builtinExample(u"builtin-product"_s, render::symbolFactoryInfo);
  const QString url = render::renderThumbnail(tpl);
  ASSERT_TRUE(url.startsWith(u"data:image/jpeg;base64,"_s));
  const auto bytes = thumbnailBytes(url);
  ASSERT_TRUE(bytes);
  QImage image;
  ASSERT_TRUE(image.loadFromData(*bytes, "JPG"));
  EXPECT_EQ(image.size(), QSize(240, 160));
  // Not a blank picture: the title and codes are drawn.
  int dark = 0;
  // Counts pixels darker than gray 100 to show that something was drawn.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 100;
  EXPECT_GT(dark, 500);
}

TEST(LibraryThumbnail, ResolutionStaysWithinTwentyAndThreeHundredDpi) {
  struct Case {
    double w, h, dpi;
  };
  // The expected values match a longer side of 240 px, held between 20 and 300 dpi. For 100 mm,
  // 240 / (100 / 25.4) = 60.96. A 10 mm side would need 609.6 dpi, which is held at 300. A 1000 mm
  // side would need 6.096 dpi, which is held at 20.
  for (const Case& c :
       {Case{60, 40, 101.6}, Case{40, 100, 60.96}, Case{10, 5, 300}, Case{1000, 40, 20}}) {
    EXPECT_NEAR(render::thumbnailDpi(newTemplate(c.w, c.h)), c.dpi, 1e-9) << c.w << "×" << c.h;
  }
}

TEST(LibraryView, SearchAndTexts) {
  LibraryEntry e;
  e.name = u"Price 价签"_s;
  e.widthMm = 40;
  e.heightMm = 30;
  e.elementCount = 7;
  e.variables = {u"品名"_s, u"批号"_s};
  // The match ignores case on the name, also matches variable names, and a blank query matches any
  // entry.
  EXPECT_TRUE(entryMatches(e, u"price"_s));
  EXPECT_TRUE(entryMatches(e, u"批号"_s));
  EXPECT_TRUE(entryMatches(e, u"  "_s));
  EXPECT_FALSE(entryMatches(e, u"条码"_s));
  // The variable count is only shown when there is at least one variable.
  EXPECT_EQ(entrySizeLine(e), u"40 × 30 mm · 7 个组件 · 2 个变量"_s);
  e.variables.clear();
  EXPECT_EQ(entrySizeLine(e), u"40 × 30 mm · 7 个组件"_s);
  e.savedAt = u"garbage"_s;
  // A savedAt that can't be parsed gives an empty line, not an error text.
  EXPECT_EQ(entrySavedLine(e), QString());

  // Depends on the fourth built-in example being the food label matched below.
  const auto& food = builtinExamples()[3];
  EXPECT_TRUE(exampleMatches(food, u"配料"_s));
  EXPECT_TRUE(exampleMatches(food, u"食品"_s));
  EXPECT_FALSE(exampleMatches(food, u"UDI"_s));

  // The Mine hint depends on the two counts and the query: an empty library, a query with no
  // matches, or no hint when the counts are equal. The Builtin tab always has its own hint.
  EXPECT_EQ(
      libraryHint(LibraryTab::Mine, 0, 0, {}),
      u"库里还没有模板。在上面输入名称点「存入模板库」，或者先从「内置示例」里挑一个开始。"_s);
  EXPECT_EQ(libraryHint(LibraryTab::Mine, 3, 0, u"x"_s), u"没有匹配「x」的模板。"_s);
  EXPECT_EQ(libraryHint(LibraryTab::Mine, 3, 3, {}), QString());
  EXPECT_EQ(libraryHint(LibraryTab::Builtin, 0, 6, {}),
            u"内置示例只是起步版式，打开后尺寸、文字、变量都可以改。"_s);
  EXPECT_EQ(defaultPackFileName(QDate(2026, 10, 24)), u"模板库-2026-10-24.templates.json"_s);
}

TEST(LibraryOpen, NewDocumentGetsAFreshLibraryIdAndTimes) {
  LabelTemplate tpl = newTemplate();
  tpl.id = u"stored"_s;
  tpl.createdAt = u"2020-01-01T00:00:00.000Z"_s;
  // Opening a stored template gives it a new id and new, equal created and updated times.
  const auto opened = templateForNewDocument(tpl);
  EXPECT_NE(opened.id, tpl.id);
  EXPECT_GE(opened.id.size(), 13);
  EXPECT_EQ(opened.createdAt, opened.updatedAt);
  EXPECT_NE(opened.createdAt, tpl.createdAt);
}

}  // namespace
