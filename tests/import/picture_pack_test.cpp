// Picture packs: export and import round trip, de-duplication, and packs from outside whose
// entries are checked like any imported picture.
#include "import/picture_pack.h"

#include "host/key_value_store.h"
#include "import/picture_preparation.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kestrel;
using namespace kestrel::import;
using namespace Qt::StringLiterals;
using host::Json;

namespace {

// The picture is PNG-encoded and base64'd into a data URL, the form that library entries and packs
// carry in src.
QString pngUrl(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return u"data:image/png;base64,"_s + QString::fromLatin1(bytes.toBase64());
}

// Different colours give different src strings, which the de-duplication tests rely on.
QString square(QColor colour, int side = 20) {
  QImage image(side, side, QImage::Format_ARGB32);
  image.fill(colour);
  return pngUrl(image);
}

// Each test gets its own temporary folder. Opening two file names gives two independent libraries,
// standing for two machines.
class PicturePackTest : public ::testing::Test {
 protected:
  document::PictureLibrary library(const QString& file = u"settings.json"_s) {
    return document::PictureLibrary(std::make_shared<host::KeyValueStore>(dir.filePath(file)));
  }
  // The kind can be overridden so that packs of another kind can be checked for refusal.
  static QByteArray pack(const Json& pictures, const char* kind = kPicturePackKind) {
    const Json p{{"kind", kind}, {"version", 1}, {"pictures", pictures}};
    return QByteArray::fromStdString(p.dump());
  }
  QTemporaryDir dir;
};

TEST_F(PicturePackTest, ExportedPacksImportOnAnotherMachineAndTwiceAddsNothing) {
  auto here = library();
  ASSERT_TRUE(here.add({{}, u"红"_s, u"cert"_s, square(Qt::red), 20, 20}).ok());
  ASSERT_TRUE(here.add({{}, u"蓝"_s, u"mine"_s, square(Qt::blue), 20, 20}).ok());
  const QString path = dir.filePath(u"图库.pictures.json"_s);
  const auto status = exportPicturePackFile(here, path);
  ASSERT_TRUE(status.ok()) << status.error().toStdString();
  EXPECT_EQ(status.value(), u"已导出图库包："_s + path);

  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const Json written = Json::parse(file.readAll().toStdString());
  EXPECT_EQ(written["kind"], "quillmark-pictures");
  EXPECT_EQ(written["version"], 1);
  // exportedAt is only checked for being a string, not for its value.
  EXPECT_TRUE(written["exportedAt"].is_string());
  ASSERT_EQ(written["pictures"].size(), 2u);

  auto there = library(u"other.json"_s);
  // The receiving library already holds a 红 with different content, which forces the renaming
  // checked below.
  ASSERT_TRUE(there.add({{}, u"红"_s, u"mine"_s, square(Qt::green), 20, 20}).ok());
  const auto first = importPicturePackFile(there, path);
  ASSERT_TRUE(first.ok()) << first.error().toStdString();
  // Both entries count as new even though a 红 already exists, because the existing one's src
  // differs. Duplicates are therefore recognised by content, not by name.
  EXPECT_EQ(picturePackImportedStatus(first.value()), u"已合并图库包：新增 2 张。"_s);
  const auto pictures = there.pictures();
  ASSERT_EQ(pictures.size(), 3);
  // pictures[1] is the first imported entry. The clash on 红 is resolved by appending 2; category
  // and src come over unchanged and a new id is issued.
  EXPECT_EQ(pictures[1].name, u"红2"_s);  // the name was taken there
  EXPECT_EQ(pictures[1].category, u"cert"_s);
  EXPECT_EQ(pictures[1].src, here.pictures()[0].src);
  EXPECT_NE(pictures[1].id, here.pictures()[0].id);

  // On a second import every entry's src already exists, so both are skipped, none are added, and
  // the count stays at 3.
  const auto second = importPicturePackFile(there, path);
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(picturePackImportedStatus(second.value()),
            u"已合并图库包：新增 0 张，跳过已有的 2 张。"_s);
  EXPECT_EQ(there.count(), 3);
}

TEST_F(PicturePackTest, HostileEntriesAreCountedAndNeverSaved) {
  const QString good = square(Qt::red);
  QImage big(2000, 2000, QImage::Format_RGB32);
  big.fill(Qt::gray);
  // kMaxPictureDataUrlChars characters of base64 plus the prefix puts this URL over the limit.
  QString oversize = u"data:image/png;base64,"_s + QString(kMaxPictureDataUrlChars, u'A');
  // Three of the nine entries are usable: ok, the one with a numeric name and the one with a long
  // name. The web link, SVG, oversized URL, undecodable bytes, bare string and entry without src
  // make the 6 rejected.
  const Json pictures = Json::array({
      Json{{"name", "ok"},
           {"src", good.toStdString()},
           {"category", "cert"},
           {"naturalW", 99999999},
           {"naturalH", -3}},
      Json{{"name", "web"}, {"src", "https://example.com/logo.png"}},
      Json{{"name", "svg"},
           {"src",
            "data:image/svg+xml;base64,PHN2ZyB4bWxucz0iaHR0cDovL3d3dy53My5vcmcvMjAwMC9zdmci"
            "IHdpZHRoPSIxMCIgaGVpZ2h0PSIxMCIvPg=="}},
      Json{{"name", "oversize"}, {"src", oversize.toStdString()}},
      Json{{"name", "garbage"}, {"src", "data:image/png;base64,bm90IGEgcGljdHVyZQ=="}},
      Json{{"name", 42}, {"src", square(Qt::blue).toStdString()}, {"category", "nowhere"}},
      Json{{"name", std::string(600, 'x')},
           {"src", square(Qt::green).toStdString()},
           {"category", 7}},
      "just text",
      Json{{"name", "no src"}},
  });
  auto lib = library();
  const auto imported = importPicturePack(lib, pack(pictures));
  ASSERT_TRUE(imported.ok()) << imported.error().toStdString();
  EXPECT_EQ(imported.value().added, 3);
  EXPECT_EQ(imported.value().rejected, 6);
  EXPECT_EQ(picturePackImportedStatus(imported.value()),
            u"已合并图库包：新增 3 张，忽略无法使用的 6 张。"_s);
  const auto saved = lib.pictures();
  ASSERT_EQ(saved.size(), 3);
  // Sizes come from the picture, never from the file.
  EXPECT_EQ(saved[0].naturalW, 20);
  EXPECT_EQ(saved[0].naturalH, 20);
  EXPECT_EQ(saved[0].category, u"cert"_s);
  // A name that is not text becomes the default; an unknown category the user's own.
  EXPECT_EQ(saved[1].name, u"图片"_s);
  EXPECT_EQ(saved[1].category, u"mine"_s);
  // The 600-character name is cut to kMaxPictureNameLength. A category of 7, which is not text,
  // also falls back to mine.
  EXPECT_EQ(saved[2].name.size(), kMaxPictureNameLength);
  EXPECT_EQ(saved[2].category, u"mine"_s);
}

TEST_F(PicturePackTest, FilesThatAreNotPacksChangeNothing) {
  auto lib = library();
  ASSERT_TRUE(lib.add({{}, u"a"_s, u"mine"_s, square(Qt::red), 20, 20}).ok());
  const QString notAPack = u"这不是图库包文件（应为本软件导出的 .pictures.json）"_s;
  // Each case fails the pack check: a wrong kind, a similar but different kind, no pictures array,
  // pictures as an object, or a top-level array. All give the same message.
  const QByteArray cases[] = {
      pack(Json::array(), "quillmark-templates"),
      pack(Json::array(), "kestrel-pictures"),
      QByteArray(R"({"kind":"quillmark-pictures","version":1})"),
      QByteArray(R"({"kind":"quillmark-pictures","pictures":{"a":1}})"),
      QByteArray("[1,2,3]"),
  };
  for (const QByteArray& bytes : cases) {
    const auto imported = importPicturePack(lib, bytes);
    ASSERT_FALSE(imported.ok()) << bytes.toStdString();
    EXPECT_EQ(imported.error(), notAPack);
  }
  // JSON that does not parse gives a different, non-empty error. After all these refusals the
  // library still holds its one picture.
  const auto broken = importPicturePack(lib, QByteArray("{\"kind\": "));
  ASSERT_FALSE(broken.ok());
  EXPECT_FALSE(broken.error().isEmpty());
  EXPECT_EQ(lib.count(), 1);
}

TEST_F(PicturePackTest, AnExportThatCannotBeWrittenSaysSo) {
  auto lib = library();
  ASSERT_TRUE(lib.add({{}, u"a"_s, u"mine"_s, square(Qt::red), 20, 20}).ok());
  // Using the temporary folder itself as the target path makes the write fail.
  const auto failed = exportPicturePackFile(lib, dir.path());  // a folder
  ASSERT_FALSE(failed.ok());
  EXPECT_TRUE(failed.error().startsWith(u"保存失败："_s)) << failed.error().toStdString();
}

TEST_F(PicturePackTest, StatusTexts) {
  // The fields are read as added, skipped, then rejected. A zero skipped or rejected count drops
  // its clause, but the added count is always shown.
  EXPECT_EQ(picturePackImportedStatus({1, 0, 0}), u"已合并图库包：新增 1 张。"_s);
  EXPECT_EQ(picturePackImportedStatus({0, 2, 1}),
            u"已合并图库包：新增 0 张，跳过已有的 2 张，忽略无法使用的 1 张。"_s);
  // With an empty path the status is the bare text, without a colon.
  EXPECT_EQ(picturePackExportedStatus({}), u"已导出图库包"_s);
}

}  // namespace
