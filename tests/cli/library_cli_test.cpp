// kestrel-cli library: the template library of a private data folder, end to end.
#include "cli_runner.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;
using namespace Qt::StringLiterals;

namespace {

// Each test gets two temporary folders: `home` serves as the CLI's data folder, `files` holds
// templates and packs outside it.
class LibraryCli : public ::testing::Test {
 protected:
  // Runs kestrel-cli with `home` as its data folder.
  static kestrel::test::CliRun run(const QTemporaryDir& home, const QStringList& args) {
    // XDG_DATA_HOME points at `home`, so the library and settings go under home/Kestrel/Kestrel.
    // Every call is prefixed with `library`, waits up to 120 s, and trims both output streams.
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"XDG_DATA_HOME"_s, home.path());
    process.setProcessEnvironment(env);
    process.start(QString::fromUtf8(KESTREL_CLI), QStringList{u"library"_s} + args);
    process.waitForFinished(120000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()).trimmed(),
            QString::fromUtf8(process.readAllStandardError()).trimmed()};
  }
  // Parses with exceptions off, so output that is not JSON becomes a discarded value.
  static Json list(const QTemporaryDir& home, const QStringList& extra = {}) {
    const auto r = run(home, QStringList{u"list"_s} + extra);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return Json::parse(r.out.toStdString(), nullptr, false);
  }
  // Raw bytes of the library file, or empty when it is missing, so tests can compare the file byte
  // for byte.
  static QByteArray libraryFile(const QTemporaryDir& home) {
    QFile file(home.filePath(u"Kestrel/Kestrel/library.json"_s));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = files.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  // Produces the sample template through runCli rather than run, so the private data folder is not
  // used.
  QString product() {
    const QString path = files.filePath(u"product.label.json"_s);
    const auto r = kestrel::test::runCli({u"template"_s, u"new"_s, u"--sample"_s, u"-o"_s, path});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return path;
  }
  // Entry names in the order the list command returns them.
  static QStringList names(const Json& entries) {
    QStringList out;
    for (const Json& e : entries) out.append(QString::fromStdString(e["name"].get<std::string>()));
    return out;
  }

  QTemporaryDir home, files;
};

// A saved entry takes its name, size, element count and variable list from the template file.
TEST_F(LibraryCli, SaveSameNameRenameOpenDelete) {
  const QString file = product();
  auto r = run(home, {u"save"_s, file});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.out, u"已存入模板库。"_s);

  Json entries = list(home);
  ASSERT_EQ(entries.size(), 1u);
  const Json first = entries[0];
  EXPECT_EQ(first["name"], "示例 · 产品标签");
  EXPECT_EQ(first["widthMm"], 60);
  EXPECT_EQ(first["heightMm"], 40);
  EXPECT_EQ(first["elementCount"], 7);
  EXPECT_EQ(first["variables"],
            Json::parse(R"(["品名","规格","批号","生产日期","条码","二维码"])"));
  const std::string id = first["id"];
  EXPECT_GE(id.size(), 13u);

  // The thumbnail is an inline JPEG data URL of 240 × 160 pixels, which is 4 pixels per mm for the
  // 60 × 40 mm label.
  const std::string thumb = first["thumb"];
  const std::string prefix = "data:image/jpeg;base64,";
  ASSERT_EQ(thumb.rfind(prefix, 0), 0u);
  QImage image;
  ASSERT_TRUE(image.loadFromData(
      QByteArray::fromBase64(QByteArray::fromStdString(thumb.substr(prefix.size()))), "JPG"));
  EXPECT_EQ(image.size(), QSize(240, 160));

  // Saving under a new name adds a second entry. A name that matches an existing one once its
  // surrounding spaces are trimmed updates that entry in place: same id, savedAt no earlier.
  ASSERT_EQ(run(home, {u"save"_s, file, u"--name"_s, u"其他"_s}).exitCode, 0);
  r = run(home, {u"save"_s, file, u"--name"_s, u" 示例 · 产品标签 "_s});
  EXPECT_EQ(r.out, u"已更新库中的同名模板。"_s);
  entries = list(home);
  EXPECT_EQ(names(entries), (QStringList{u"其他"_s, u"示例 · 产品标签"_s}));
  EXPECT_EQ(entries[1]["id"], id);
  EXPECT_GE(entries[1]["savedAt"].get<std::string>(), first["savedAt"].get<std::string>());

  // Search also matches variable names: both entries hold the variable, but only one has the other
  // name.
  EXPECT_EQ(names(list(home, {u"--search"_s, u"批号"_s})).size(), 2);
  EXPECT_EQ(names(list(home, {u"--search"_s, u"其他"_s})), QStringList{u"其他"_s});

  // A name containing markup is stored and listed verbatim.
  r = run(home, {u"rename"_s, QString::fromStdString(id), u"价签 <img src=x>"_s});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(names(list(home))[1], u"价签 <img src=x>"_s);

  const QString out = files.filePath(u"opened.label.json"_s);
  // Opening writes the template to -o with a fresh id, equal createdAt and updatedAt, and no
  // `data` key.
  r = run(home, {u"open"_s, QString::fromStdString(id), u"-o"_s, out});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.out, u"已打开模板「价签 <img src=x>」"_s);
  QFile opened(out);
  ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
  const Json tpl = Json::parse(opened.readAll().toStdString());
  EXPECT_NE(tpl["id"], id);
  EXPECT_EQ(tpl["name"], "价签 <img src=x>");
  EXPECT_EQ(tpl["createdAt"], tpl["updatedAt"]);
  EXPECT_FALSE(tpl.contains("data"));

  r = run(home, {u"delete"_s, QString::fromStdString(id)});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(names(list(home)), QStringList{u"其他"_s});
  // Once the entry is deleted, opening it by id fails with exit code 1 and a message on standard
  // error.
  r = run(home, {u"open"_s, QString::fromStdString(id), u"-o"_s, out});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, u"这条模板的正文读不到了，可能已被删除。"_s);
}

// A pack exported from one data folder and imported into another keeps names, variables and
// thumbnails but gives each entry a new id.
TEST_F(LibraryCli, PackRoundTripBetweenTwoDataFolders) {
  const QString file = product();
  ASSERT_EQ(run(home, {u"save"_s, file, u"--name"_s, u"甲"_s}).exitCode, 0);
  ASSERT_EQ(run(home, {u"save"_s, file, u"--name"_s, u"乙"_s}).exitCode, 0);
  const QString pack = files.filePath(u"all.templates.json"_s);
  auto r = run(home, {u"export"_s, u"-o"_s, pack});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.out, u"已导出模板包："_s + pack);

  QTemporaryDir other;
  r = run(other, {u"import"_s, pack});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.out, u"已合并模板包：新增 2 个模板。"_s);
  const Json mine = list(home), theirs = list(other);
  EXPECT_EQ(names(theirs), (QStringList{u"甲"_s, u"乙"_s}));
  EXPECT_EQ(theirs[0]["variables"], mine[1]["variables"]);
  EXPECT_EQ(theirs[0]["thumb"], mine[1]["thumb"]);
  EXPECT_NE(theirs[0]["id"], mine[1]["id"]);

  // One entry by id.
  const QString one = files.filePath(u"one.templates.json"_s);
  // Exporting a single id gives a one-entry pack. Importing it where that name already exists adds
  // the entry with the suffix 2, listed first.
  ASSERT_EQ(run(home, {u"export"_s, QString::fromStdString(mine[0]["id"]), u"-o"_s, one}).exitCode,
            0);
  r = run(other, {u"import"_s, one});
  EXPECT_EQ(r.out, u"已合并模板包：新增 1 个模板。"_s);
  EXPECT_EQ(names(list(other)), (QStringList{u"乙2"_s, u"甲"_s, u"乙"_s}));
}

// Two pack items share a name the library already holds, so they become the suffixed names 2 and 3
// while the existing entry is left alone.
TEST_F(LibraryCli, TwoItemsOfOneNameIntoALibraryThatHasIt) {
  const QString file = product();
  ASSERT_EQ(run(home, {u"save"_s, file, u"--name"_s, u"价签"_s}).exitCode, 0);
  const QString pack = write(u"p.templates.json"_s, R"({"kind":"quillmark-templates","version":1,
      "exportedAt":"2026-10-24T08:15:30.123Z","items":[
      {"entry":{"name":"价签"},"template":{"name":"价签","elements":[],"label":{"widthMm":40,"heightMm":30}}},
      {"entry":{"name":"价签"},"template":{"name":"价签","elements":[],"label":{"widthMm":40,"heightMm":30}}}]})");
  const auto r = run(home, {u"import"_s, pack});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.out, u"已合并模板包：新增 2 个模板。"_s);
  EXPECT_EQ(names(list(home)), (QStringList{u"价签3"_s, u"价签2"_s, u"价签"_s}));
}

// Each bad pack is imported over a library holding one entry, and the library file must keep its
// exact bytes. A wrong kind or non-array items gives the fixed message; truncated JSON fails with
// a message not checked here. A numeric label is accepted but adds nothing.
TEST_F(LibraryCli, HostilePacksLeaveTheLibraryFileByteIdentical) {
  ASSERT_EQ(run(home, {u"save"_s, product()}).exitCode, 0);
  const QByteArray before = libraryFile(home);
  ASSERT_FALSE(before.isEmpty());
  struct Case {
    const char* name;
    QByteArray bytes;
    QString out;  // empty: the command fails
    QString err;  // checked when not empty
  };
  const QString notPack = u"这不是模板包文件（应为本软件导出的 .templates.json）"_s;
  const Case cases[] = {
      {"wrong kind", R"({"kind":"something-else","items":[]})", {}, notPack},
      {"items not an array", R"({"kind":"quillmark-templates","items":{"a":1}})", {}, notPack},
      {"not json", "{\"kind\": ", {}, {}},
      {"label is a number",
       R"({"kind":"quillmark-templates","items":[{"entry":{"name":"x"},
           "template":{"elements":[],"label":5}}]})",
       u"已合并模板包：新增 0 个模板。"_s,
       {}},
  };
  for (const Case& c : cases) {
    // Each case overwrites the same hostile.json before importing it.
    const auto r = run(home, {u"import"_s, write(u"hostile.json"_s, c.bytes)});
    if (c.out.isEmpty()) {
      EXPECT_EQ(r.exitCode, 1) << c.name;
      EXPECT_FALSE(r.err.isEmpty()) << c.name;
      if (!c.err.isEmpty()) {
        EXPECT_EQ(r.err, c.err) << c.name;
      }
    } else {
      EXPECT_EQ(r.exitCode, 0) << c.name << r.err.toStdString();
      EXPECT_EQ(r.out, c.out) << c.name;
    }
    EXPECT_EQ(libraryFile(home), before) << c.name;
  }

  // A remote thumbnail is dropped (never fetched); the template itself is welcome.
  const auto r = run(home, {u"import"_s, write(u"remote.json"_s, R"({"kind":"quillmark-templates",
      "items":[{"entry":{"name":"远程","thumb":"http://203.0.113.1/x.jpg"},
      "template":{"elements":[],"label":{}}}]})")});
  // After the import the new entry is listed first, and its thumbnail is an empty string instead
  // of the remote URL.
  EXPECT_EQ(r.out, u"已合并模板包：新增 1 个模板。"_s);
  const Json entries = list(home);
  EXPECT_EQ(entries[0]["name"], "远程");
  EXPECT_EQ(entries[0]["thumb"], "");
}

}  // namespace
