// The picture library in settings.json: unique names, ids, the cached list, writes that keep
// the file's other keys and what another program wrote, and damaged entries.
#include "document/picture_library.h"

#include "host/key_value_store.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kestrel;
using namespace kestrel::document;
using namespace Qt::StringLiterals;
using host::Json;

namespace {

// Each test gets a fresh temporary folder. store() builds a new KeyValueStore on the same
// settings.json at each call, so two stores in one test behave like two programs sharing the file.
class PictureLibraryTest : public ::testing::Test {
 protected:
  QString path() const { return dir.filePath(u"settings.json"_s); }
  std::shared_ptr<host::KeyValueStore> store() const {
    return std::make_shared<host::KeyValueStore>(path());
  }
  // Reads the file straight from disk, bypassing every store. A file that cannot be opened gives a
  // null Json. Because parse is called with exceptions off, bad content yields a discarded value
  // instead of throwing.
  Json fileJson() const {
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly)) return {};
    return Json::parse(file.readAll().toStdString(), nullptr, false);
  }
  // The id is left empty for the library to assign. Every picture made here has category mine and
  // a natural size of 10 × 5 pixels.
  static SavedPicture picture(const QString& name,
                              const QString& src = u"data:image/png;base64,AA"_s) {
    return {{}, name, u"mine"_s, src, 10, 5};
  }
  QTemporaryDir dir;
};

TEST(PictureNames, UniqueNamingTable) {
  const QSet<QString> taken{u"UL"_s, u"UL2"_s, u"图片"_s, u"logo"_s, u"logo3"_s};
  // Names are trimmed first. A blank name falls back to 图片, which is taken here, so it becomes
  // 图片2. Otherwise the first free suffix from 2 upward is appended to the whole name: UL becomes
  // UL3 because UL2 is taken, UL2 becomes UL22, and logo becomes logo2 although logo3 is taken. A
  // free name such as TÜV is kept unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"UL", "UL3"},     {"  UL  ", "UL3"}, {"", "图片2"},   {"   ", "图片2"},
      {"logo", "logo2"}, {"TÜV", "TÜV"},    {"UL2", "UL22"},
  };
  for (const auto& [name, expected] : cases)
    EXPECT_EQ(uniquePictureName(QString::fromUtf8(name), taken), QString::fromUtf8(expected))
        << name;
}

TEST(PictureNames, IdsAreTimeInBase36AndFourRandomCharacters) {
  const QString id = newPictureId();
  EXPECT_TRUE(QRegularExpression(u"^[0-9a-z]{12}$"_s).match(id).hasMatch()) << id.toStdString();
  // An id is twelve lowercase base36 characters. Dropping the last four leaves a millisecond
  // count, which must lie within one minute of the current time.
  const qint64 ms = id.left(id.size() - 4).toLongLong(nullptr, 36);
  EXPECT_LE(std::abs(ms - QDateTime::currentMSecsSinceEpoch()), 60'000);
  // Two ids made back to back must differ.
  EXPECT_NE(newPictureId(), newPictureId());
}

TEST_F(PictureLibraryTest, AddingNamesUniquelyAndWritesAtOnceBesideOtherSettings) {
  {
    auto settings = store();
    settings->set("counters", Json{{"g:序号", 7}});
    ASSERT_TRUE(settings->flush().ok());
  }
  PictureLibrary lib(store());
  // "  UL " is trimmed to UL. The second UL then becomes UL2, and the empty name becomes 图片
  // because no picture uses that name yet.
  const auto a = lib.add(picture(u"  UL "_s));
  const auto b = lib.add(picture(u"UL"_s));
  const auto c = lib.add(picture(u""_s));
  ASSERT_TRUE(a.ok() && b.ok() && c.ok());
  EXPECT_EQ(a.value().name, u"UL"_s);
  EXPECT_EQ(b.value().name, u"UL2"_s);
  EXPECT_EQ(c.value().name, u"图片"_s);
  EXPECT_NE(a.value().id, b.value().id);

  // Written at once, without a flush, the other keys kept.
  const Json file = fileJson();
  EXPECT_EQ(file["counters"]["g:序号"], 7);
  // The stored list keeps insertion order, so index 1 is the second add, and its pixel width is
  // stored as a plain number.
  ASSERT_EQ(file["user-pictures"].size(), 3u);
  EXPECT_EQ(file["user-pictures"][1]["name"], "UL2");
  EXPECT_EQ(file["user-pictures"][1]["naturalW"], 10);

  // Removing by id rewrites the file at once, without a flush.
  ASSERT_TRUE(lib.remove(a.value().id).ok());
  EXPECT_EQ(lib.count(), 2);
  EXPECT_EQ(fileJson()["user-pictures"].size(), 2u);
  // A picture already gone is not an error and writes nothing new.
  EXPECT_TRUE(lib.remove(u"missing"_s).ok());
  // A new library reads the file itself, so this count checks what is on disk rather than the
  // first library's cache.
  EXPECT_EQ(PictureLibrary(store()).count(), 2);
}

TEST_F(PictureLibraryTest, ReadsOnceAndMergesWhatAnotherProgramWrote) {
  PictureLibrary window(store());
  ASSERT_TRUE(window.add(picture(u"a"_s, u"data:image/png;base64,AA"_s)).ok());
  // The command-line tool adds a picture to the same file.
  PictureLibrary cli(store());
  // The second library reads the file after the first library's add. Its own a is therefore
  // renamed a2 in the file.
  ASSERT_TRUE(cli.add(picture(u"a"_s, u"data:image/png;base64,BB"_s)).ok());
  // The window's list is cached ...
  EXPECT_EQ(window.count(), 1);
  // ... but its next change starts from the file, so nothing the tool wrote is lost.
  ASSERT_TRUE(window.add(picture(u"a"_s, u"data:image/png;base64,CC"_s)).ok());
  QStringList names;
  for (const auto& p : window.pictures()) names.append(p.name);
  // The window's third add reads the file first, finds a and a2 there, and names its picture a3.
  // The list returned afterwards holds all three.
  EXPECT_EQ(names, (QStringList{u"a"_s, u"a2"_s, u"a3"_s}));
}

TEST_F(PictureLibraryTest, BrowsingByCategoryOrSearch) {
  PictureLibrary lib(store());
  ASSERT_TRUE(lib.add({{}, u"UL 标志"_s, u"cert"_s, u"data:1"_s, 1, 1}).ok());
  ASSERT_TRUE(lib.add({{}, u"客户 logo"_s, u"mine"_s, u"data:2"_s, 1, 1}).ok());
  // Without search text, browse filters by category, so ghs finds nothing.
  EXPECT_EQ(lib.browse(u"cert"_s).size(), 1);
  EXPECT_EQ(lib.browse(u"ghs"_s).size(), 0);
  // Search text is matched without regard to case, so LOGO finds "客户 logo", which is in category
  // mine even though cert was asked for.
  ASSERT_EQ(lib.browse(u"cert"_s, u"LOGO"_s).size(), 1);  // search spans categories
  EXPECT_EQ(lib.browse(u"cert"_s, u"LOGO"_s)[0].name, u"客户 logo"_s);
}

TEST_F(PictureLibraryTest, MergeSkipsPicturesAlreadyThere) {
  PictureLibrary lib(store());
  ASSERT_TRUE(lib.add(picture(u"x"_s, u"data:same"_s)).ok());
  // Duplicates are judged by source. x with data:same matches the stored picture, so it is
  // skipped. x with data:new is added and renamed x2. y with data:new is skipped because that
  // source was just added. This gives 1 added and 2 skipped.
  const auto merged = lib.merge({picture(u"x"_s, u"data:same"_s), picture(u"x"_s, u"data:new"_s),
                                 picture(u"y"_s, u"data:new"_s)});
  ASSERT_TRUE(merged.ok());
  EXPECT_EQ(merged.value().added, 1);
  EXPECT_EQ(merged.value().skipped, 2);
  EXPECT_EQ(lib.pictures().last().name, u"x2"_s);
}

TEST_F(PictureLibraryTest, DamagedEntriesAreDroppedOnRead) {
  {
    auto settings = store();
    // The stored list holds one complete entry, one with no src, a bare string, and one that
    // reuses the first id and has a non-numeric width and an oversized height.
    settings->set(
        "user-pictures",
        Json::array(
            {Json{{"id", "a"},
                  {"name", "ok"},
                  {"src", "data:x"},
                  {"naturalW", 3},
                  {"naturalH", 4},
                  {"category", "cert"}},
             Json{{"name", "no src"}}, "text",
             Json{{"id", "a"}, {"src", "data:y"}, {"naturalW", "big"}, {"naturalH", 1e300}}}));
    ASSERT_TRUE(settings->flush().ok());
  }
  const auto pictures = PictureLibrary(store()).pictures();
  // The entry without src and the plain string are dropped. The last entry is repaired and kept.
  ASSERT_EQ(pictures.size(), 2);
  EXPECT_EQ(pictures[0].naturalH, 4);
  // In the repaired entry the missing name becomes 图片 and the reused id is replaced. The width
  // "big" becomes 1, and the missing category becomes mine.
  EXPECT_EQ(pictures[1].name, u"图片"_s);
  EXPECT_NE(pictures[1].id, u"a"_s);  // ids stay unique
  EXPECT_EQ(pictures[1].naturalW, 1);
  EXPECT_EQ(pictures[1].category, u"mine"_s);
  // A settings value that is not a list is an empty library.
  {
    auto settings = store();
    // user-pictures is set to an object rather than a list, and the library must read it as empty.
    settings->set("user-pictures", Json{{"a", 1}});
    ASSERT_TRUE(settings->flush().ok());
  }
  EXPECT_EQ(PictureLibrary(store()).count(), 0);
}

TEST_F(PictureLibraryTest, AFailedWriteChangesNothing) {
  // The store's folder is a file: every write fails.
  QFile blocker(dir.filePath(u"blocked"_s));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  PictureLibrary lib(
      std::make_shared<host::KeyValueStore>(dir.filePath(u"blocked/settings.json"_s)));
  const auto added = lib.add(picture(u"a"_s));
  ASSERT_FALSE(added.ok());
  // The error text starts with 保存失败：.
  EXPECT_TRUE(added.error().startsWith(u"保存失败："_s));
  // A count of 0 shows that the cache does not keep a picture whose write failed.
  EXPECT_EQ(lib.count(), 0);
}

}  // namespace
