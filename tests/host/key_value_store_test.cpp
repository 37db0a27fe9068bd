// Key-value stores against real files: persistence, atomic write-back, damaged files kept
// aside, and use from many threads.
#include "host/key_value_store.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace kestrel::host {
namespace {

using namespace std::chrono_literals;

// Returns an empty array when the file cannot be opened, so a missing file and an empty file read
// alike.
QByteArray readAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QByteArray();
  return file.readAll();
}

// Fails the calling test through ASSERT_TRUE if the file cannot be opened for writing; gtest's
// ASSERT macros need a function returning void.
void writeAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Parses with exceptions turned off, so an absent or broken file yields a discarded value instead
// of throwing, and contains() on it is false.
Json readJson(const QString& path) {
  const QByteArray bytes = readAll(path);
  return Json::parse(bytes.begin(), bytes.end(), nullptr, false);
}

// Lists regular and hidden files sorted by name, so a leftover temporary file is seen even if its
// name starts with a dot.
QStringList entries(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

TEST(KeyValueStoreTest, ValuesSurviveReopening) {
  QTemporaryDir dir;
  // None of these three folders exist yet; the registry must create them before the first write.
  const QString folder = dir.filePath(QStringLiteral("not/yet/there"));
  const Json counters = Json::parse(R"({"批号":{"value":7,"step":1}})");
  {
    StoreRegistry stores(folder);
    auto settings = stores.open(QStringLiteral("settings.json"));
    // Opening the same name twice returns the same shared store, so both handles see the same
    // data.
    EXPECT_EQ(settings.get(), stores.open(QStringLiteral("settings.json")).get());
    EXPECT_EQ(settings->get("counters"), std::nullopt);
    settings->set("counters", counters);
    settings->set("photo-last-width", 60);
    settings->set("llm", Json::object());
    // Setting then removing a key, and removing a key that was never set, must leave neither key
    // in the file.
    settings->remove("llm");
    settings->remove("never-set");
  }
  // The first registry was destroyed at the closing brace, and this one reads only what reached
  // the disk by then.
  StoreRegistry reopened(folder);
  auto settings = reopened.open(QStringLiteral("settings.json"));
  EXPECT_EQ(settings->get("counters"), counters);
  EXPECT_EQ(settings->get("photo-last-width"), Json(60));
  EXPECT_EQ(settings->get("llm"), std::nullopt);
  // Only the two keys that were set and never removed remain.
  EXPECT_EQ(settings->keys(), (std::vector<std::string>{"counters", "photo-last-width"}));
  // A store whose file has never been written reads as empty.
  EXPECT_EQ(reopened.open(QStringLiteral("history.json"))->get("records"), std::nullopt);
}

TEST(KeyValueStoreTest, ChangesAreWrittenBackWithoutAnExplicitFlush) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("session.json"));
  // With a 1ms interval the change is written in the background; the tests that use 1h or 10min
  // rely on flush or update instead.
  KeyValueStore store(path, 1ms);
  store.set("current", Json{{"filePath", "/tmp/a.label.json"}});
  // Wait for the background write; the store itself is never flushed here.
  for (int i = 0; i < 500 && !readJson(path).contains("current"); ++i) QThread::msleep(20);
  // The polling loop gives up after 500 waits of 20 ms, about 10 seconds, so a write that never
  // comes fails here instead of hanging.
  EXPECT_EQ(readJson(path), Json::parse(R"({"current":{"filePath":"/tmp/a.label.json"}})"));
}

TEST(KeyValueStoreTest, WritesReplaceTheWholeFileAndLeaveNoTemporaryFiles) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("library.json"));
  // A one-hour interval keeps the background writer out of the way, so only the explicit flush
  // calls write the file.
  KeyValueStore store(path, 1h);
  store.set("index", Json::array({"a"}));
  ASSERT_TRUE(store.flush().ok());
  store.set("tpl:a", Json{{"name", "商品标签"}});
  ASSERT_TRUE(store.flush().ok());
  EXPECT_EQ(readJson(path), Json::parse(R"({"index":["a"],"tpl:a":{"name":"商品标签"}})"));
  // After two flushes the folder holds only library.json, so no temporary file from the replace is
  // left behind.
  EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("library.json")});
}

TEST(KeyValueStoreTest, UnreadableFileIsKeptAsideBeforeItIsWrittenOver) {
  // Each entry is a file the store cannot use: truncated JSON, a top-level array, a top-level
  // string, bytes that are not text, a number too large for a double, and 300 levels of nesting
  // inside an object.
  const QByteArray damaged[] = {
      "{\"printSettings\": {\"copies\": 2", "[1, 2]", "\"text\"", "\xff\xfe\x00garbage",
      // a number no double holds, and nesting past the read limit
      "{\"counters\": 1e400}", "{\"x\": " + QByteArray(300, '[') + QByteArray(300, ']') + "}"};
  for (const QByteArray& bytes : damaged) {
    SCOPED_TRACE(bytes.toStdString());
    // A fresh folder for each case, so the directory listing sees only this case's files.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    writeAll(path, bytes);
    KeyValueStore store(path, 1h);
    // An unreadable file loads as an empty store.
    EXPECT_EQ(store.get("printSettings"), std::nullopt);
    EXPECT_EQ(store.keys(), std::vector<std::string>());
    // Opening alone changes nothing on disk.
    EXPECT_EQ(readAll(path), bytes);

    // The first write moves the old bytes aside under a name starting "settings.json.unreadable-";
    // "settings.json" is a prefix of that name and sorts first, which is why files[1] is the
    // set-aside copy.
    store.set("printSettings", Json{{"copies", 1}});
    ASSERT_TRUE(store.flush().ok());
    const QStringList files = entries(dir.path());
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0], QStringLiteral("settings.json"));
    EXPECT_TRUE(files[1].startsWith(QStringLiteral("settings.json.unreadable-")));
    EXPECT_EQ(store.setAsidePath(), dir.filePath(files[1]));
    EXPECT_EQ(readAll(dir.filePath(files[1])), bytes);
    EXPECT_EQ(readJson(path), Json::parse(R"({"printSettings":{"copies":1}})"));
  }
}

TEST(KeyValueStoreTest, EmptyFileIsAnEmptyStore) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("history.json"));
  // An empty file counts as an empty store, not as damage: nothing is set aside and setAsidePath
  // stays empty.
  writeAll(path, QByteArray());
  KeyValueStore store(path, 1h);
  store.set("records", Json::array());
  ASSERT_TRUE(store.flush().ok());
  EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("history.json")});
  EXPECT_EQ(store.setAsidePath(), QString());
}

// Each of 8 threads sets 200 keys of its own and overwrites "shared", flushing every 50 keys, so
// the final file must hold 8 × 200 + 1 = 1601 keys.
TEST(KeyValueStoreTest, ConcurrentChangesFromManyThreadsAreAllKept) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("settings.json"));
  constexpr int kThreads = 8;
  constexpr int kKeys = 200;
  {
    KeyValueStore store(path, 1ms);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&store, t] {
        for (int k = 0; k < kKeys; ++k) {
          const std::string key = "t" + std::to_string(t) + "-" + std::to_string(k);
          store.set(key, k);
          store.set("shared", t);
          if (k % 50 == 0) (void)store.flush();
          (void)store.get(key);
        }
      });
    }
    for (auto& thread : threads) thread.join();
  }
  // The store was destroyed at the closing brace before this read, and the test expects its last
  // pending changes to be on disk by then.
  const Json saved = readJson(path);
  ASSERT_TRUE(saved.is_object());
  EXPECT_EQ(saved.size(), static_cast<size_t>(kThreads * kKeys + 1));
  for (int t = 0; t < kThreads; ++t) {
    for (int k = 0; k < kKeys; ++k) {
      // value() with -1 as the default turns a missing key into a mismatch instead of an
      // exception.
      EXPECT_EQ(saved.value("t" + std::to_string(t) + "-" + std::to_string(k), -1), k);
    }
  }
}

}  // namespace
}  // namespace kestrel::host

namespace kestrel::host {
namespace {

// Two programs sharing one store file: each change starts from what the file holds now.
TEST(KeyValueStoreTest, UpdateReadsTheFileAgainAndWritesAtOnce) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("library.json"));
  // Two stores on one file stand for two programs; the 10-minute interval leaves all writing to
  // update.
  KeyValueStore window(path, 10min), cli(path, 10min);
  auto append = [](const char* name) {
    return [name](Json& data) {
      data["names"].push_back(name);
      return true;
    };
  };
  // Each update rereads the file, applies the change and writes at once, so cli's "b" lands after
  // window's "a", and window's "c" lands after both.
  ASSERT_TRUE(window.update(append("a")));
  ASSERT_TRUE(cli.update(append("b")));
  ASSERT_TRUE(window.update(append("c")));
  EXPECT_EQ(readJson(path)["names"], Json::parse(R"(["a","b","c"])"));
  EXPECT_EQ(window.get("names"), Json::parse(R"(["a","b","c"])"));
  // get reads the copy in memory; cli last loaded the file during its own update, before "c" was
  // added, and sees "c" only after reload.
  EXPECT_EQ(cli.get("names"), Json::parse(R"(["a","b"])"));
  cli.reload();
  EXPECT_EQ(cli.get("names"), Json::parse(R"(["a","b","c"])"));

  // A change that changes nothing writes nothing.
  const QByteArray before = readAll(path);
  writeAll(path, before + "\n");
  // A change function that returns false means nothing changed, so the file, with a newline added
  // by hand, stays exactly as it was.
  ASSERT_TRUE(cli.update([](Json&) { return false; }));
  EXPECT_EQ(readAll(path), before + "\n");
}

TEST(KeyValueStoreTest, UpdateSetsAnUnreadableFileAside) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("library.json"));
  KeyValueStore store(path, 10min);
  writeAll(path, "[1, 2");
  // The broken file was written after the store was made; update gives the change function an
  // empty object and sets the old bytes aside before writing.
  ASSERT_TRUE(store.update([](Json& data) {
    EXPECT_TRUE(data.empty());
    data["index"] = Json::array();
    return true;
  }));
  EXPECT_EQ(readJson(path), Json::parse(R"({"index":[]})"));
  ASSERT_FALSE(store.setAsidePath().isEmpty());
  EXPECT_EQ(readAll(store.setAsidePath()), "[1, 2");
}

}  // namespace
}  // namespace kestrel::host
