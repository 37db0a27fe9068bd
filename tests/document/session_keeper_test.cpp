// Saved editing session: written after a quiet period, restored only onto an untouched store.
#include "document/session_keeper.h"
#include "document/element_factory.h"
#include "document/template_codec.h"
#include "document/template_file.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace kestrel::document;
using namespace Qt::StringLiterals;

namespace {

// Each call opens a new store on session.json in the same folder, so a second call reads what an
// earlier one wrote, as the next program start would.
std::shared_ptr<kestrel::host::KeyValueStore> sessionIn(const QTemporaryDir& dir) {
  return std::make_shared<kestrel::host::KeyValueStore>(dir.filePath(u"session.json"_s),
                                                        std::chrono::milliseconds(0));
}

// Polls up to 200 times with 10 ms waits, about two seconds in all. QTest::qWait keeps the event
// loop running so timers can fire. The final check decides the result.
bool waitUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 200 && !done(); ++i) QTest::qWait(10);
  return done();
}

}  // namespace

TEST(SessionKeeper, WritesOnceChangesAreQuiet) {
  QTemporaryDir dir;
  auto session = sessionIn(dir);
  DocumentStore store;
  // The keeper waits for 50 ms without changes. Right after the two renames nothing is stored yet,
  // and the record written later holds only the last name.
  SessionKeeper keeper(store, session, 50);
  store.setTemplateName(u"第一"_s);
  store.setTemplateName(u"第二"_s);
  EXPECT_FALSE(session->get("current").has_value());
  ASSERT_TRUE(waitUntil([&] { return session->get("current").has_value(); }));
  const Json record = *session->get("current");
  EXPECT_EQ(record["template"]["name"], "第二");
  // An untitled document with no data stores null for both dataset and filePath.
  EXPECT_TRUE(record["dataset"].is_null());
  EXPECT_TRUE(record["filePath"].is_null());
}

TEST(SessionKeeper, RestoresAnUnsavedDocumentCleanWithItsPath) {
  QTemporaryDir dir;
  {
    auto session = sessionIn(dir);
    DocumentStore store;
    SessionKeeper keeper(store, session, 1000);
    store.loadTemplate(newTemplate(33, 22), u"/labels/a.label.json"_s);
    store.setTemplateName(u"未保存的修改"_s);
    // keeper.flush writes the pending record without waiting for the quiet period. session->flush
    // then puts it on disk before the scope ends.
    keeper.flush();
    ASSERT_TRUE(session->flush().ok());
  }
  auto session = sessionIn(dir);
  DocumentStore store;
  QSignalSpy spy(&store, &DocumentStore::templateChanged);
  // The restore completes later, so the spy waits for templateChanged. The renamed content then
  // comes back with its path, and isDirty is false.
  restoreSession(store, session);
  ASSERT_TRUE(spy.wait(2000));
  EXPECT_EQ(store.current().name, u"未保存的修改"_s);
  EXPECT_EQ(store.current().label.widthMm, 33);
  EXPECT_FALSE(store.isDirty());
  EXPECT_EQ(store.filePath(), std::optional<QString>(u"/labels/a.label.json"_s));
}

TEST(SessionKeeper, ARecordWithoutTemplateShapeIsIgnored) {
  // None of these has a template object that holds the expected parts: null, an empty array, a
  // template without elements, and a template that is a string. Each gives no document.
  const Json records[] = {Json(nullptr), Json::array(),
                          Json{{"template", {{"label", Json::object()}}}}, Json{{"template", "x"}}};
  for (const Json& r : records) EXPECT_FALSE(documentFromSessionRecord(r).has_value()) << r.dump();
}

TEST(SessionKeeper, NotAppliedOnceTheUserOpenedOrChangedSomething) {
  DocumentStore store;
  // Only a store the user has not yet touched may take a session. One label size edit or one
  // loaded file stops it.
  EXPECT_TRUE(sessionMayApply(store));
  store.setLabelSize(Json{{"widthMm", 70}});
  EXPECT_FALSE(sessionMayApply(store));
  store.loadTemplate(newTemplate(), u"/x.label.json"_s);
  EXPECT_FALSE(sessionMayApply(store));

  QTemporaryDir dir;
  auto session = sessionIn(dir);
  DocumentStore seed;
  session->set("current", sessionRecord(seed));
  DocumentStore opened;
  restoreSession(opened, session);
  // The user opens a file before the background read completes.
  opened.loadTemplate(newTemplate(44, 44), u"/opened.label.json"_s);
  // The user's file was loaded after the restore began. After 200 ms it must still be the 44 mm
  // template at its own path, so the late session result is not applied over it.
  QTest::qWait(200);
  EXPECT_EQ(opened.current().label.widthMm, 44);
  EXPECT_EQ(opened.filePath(), std::optional<QString>(u"/opened.label.json"_s));
}

namespace {

// The session holds a template named "已保存" for a file; the file on disk holds one named
// `onDisk`, or is missing.
struct RestoreCase {
  const char* what;
  std::optional<QString> onDisk;
  // The isDirty state the restored store must report for this disk content.
  bool expectDirty;
};

}  // namespace

TEST(SessionKeeper, ARestoredDocumentThatDiffersFromItsFileIsUnsaved) {
  const RestoreCase cases[] = {
      {"same as the file", u"已保存"_s, false},
      {"edited after saving", u"旧名字"_s, true},
      {"file gone", std::nullopt, true},
  };
  for (const RestoreCase& c : cases) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"a.label.json"_s);
    LabelTemplate saved = newTemplate(40, 30);
    saved.name = u"已保存"_s;
    if (c.onDisk) {
      LabelTemplate disk = saved;
      disk.name = *c.onDisk;
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(serialiseTemplate(disk, std::nullopt).toUtf8());
    }
    auto session = sessionIn(dir);
    {
      DocumentStore before;
      before.loadTemplate(saved, path);
      session->set("current", sessionRecord(before));
    }
    DocumentStore store;
    QSignalSpy spy(&store, &DocumentStore::templateChanged);
    // Passing FileAccess lets the restore compare the session's template with the file. A file
    // with the same content leaves the document clean, while a different name or a missing file
    // marks it unsaved.
    restoreSession(store, session, std::make_shared<kestrel::host::FileAccess>());
    ASSERT_TRUE(spy.wait(2000)) << c.what;
    EXPECT_EQ(store.current().name, u"已保存"_s) << c.what;
    EXPECT_EQ(store.filePath(), std::optional<QString>(path)) << c.what;
    EXPECT_EQ(store.isDirty(), c.expectDirty) << c.what;
  }
}

TEST(SessionKeeper, DiscardingAtCloseKeepsOnlyWhatTheFileHolds) {
  QTemporaryDir dir;
  kestrel::host::FileAccess files;
  const QString path = dir.filePath(u"b.label.json"_s);
  LabelTemplate onDisk = newTemplate(50, 25);
  onDisk.name = u"文件里的"_s;
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(serialiseTemplate(onDisk, std::nullopt).toUtf8());
  }
  auto session = sessionIn(dir);

  DocumentStore store;
  SessionKeeper keeper(store, session, 1000);
  store.loadTemplate(onDisk, path);
  store.setTemplateName(u"不要的修改"_s);
  // Discarding replaces the session record with the template read from the file, along with its
  // path, dropping the rename.
  keeper.discardUnsavedEdits(files);
  ASSERT_TRUE(session->get("current").has_value());
  EXPECT_EQ((*session->get("current"))["template"]["name"], "文件里的");
  EXPECT_EQ((*session->get("current"))["filePath"], path.toStdString());
  // The quiet-period write that was pending must not bring the edits back.
  QTest::qWait(1200);
  // Checked again after the 1000 ms quiet period has passed, so a write scheduled by the rename
  // cannot have replaced the record.
  EXPECT_EQ((*session->get("current"))["template"]["name"], "文件里的");

  // A document never saved leaves no session behind.
  DocumentStore untitled;
  SessionKeeper untitledKeeper(untitled, session, 1000);
  untitled.setTemplateName(u"草稿"_s);
  untitledKeeper.discardUnsavedEdits(files);
  // The untitled document has no file to fall back to, so the current record is removed entirely.
  EXPECT_FALSE(session->get("current").has_value());
}
