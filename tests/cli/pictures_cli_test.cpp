// kestrel-cli pictures: the picture library of a private data folder, preparation, packs, logos
// out of an office-suite PDF and the built-in pictures, end to end.
#include "cli_runner.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;
using namespace Qt::StringLiterals;

namespace {

// Runs the command-line tool's pictures subcommand in a child process against a throwaway data
// home and checks its JSON or text replies, exit codes and written files. Each test builds its
// inputs with picture(), which saves a red block on a white or transparent canvas into the files
// folder, then calls run() and, for JSON replies, json(). The picture library persists across the
// calls of one test because every run shares the fixture's home folder. Each test gets fresh
// folders, so no library state passes from one test to the next.
class PicturesCli : public ::testing::Test {
 protected:
  // Points XDG_DATA_HOME at the fixture's home so the library lives in that temporary folder,
  // prefixes every argument list with the pictures subcommand, waits up to 120 s, and returns the
  // exit code with trimmed standard output and error.
  kestrel::test::CliRun run(const QStringList& args) const {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"XDG_DATA_HOME"_s, home.path());
    process.setProcessEnvironment(env);
    process.start(QString::fromUtf8(KESTREL_CLI), QStringList{u"pictures"_s} + args);
    process.waitForFinished(120000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()).trimmed(),
            QString::fromUtf8(process.readAllStandardError()).trimmed()};
  }
  // The exit code is checked without stopping the test, and parsing runs with exceptions off:
  // unparsable output gives a discarded value, so the field checks that follow fail instead of
  // throwing.
  static Json json(const kestrel::test::CliRun& r) {
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return Json::parse(r.out.toStdString(), nullptr, false);
  }
  QString file(const QString& name) const { return files.filePath(name); }
  QString picture(const QString& name, QSize size, bool transparent) const {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(transparent ? QColor(Qt::transparent) : QColor(Qt::white));
    // The red rectangle starts at a quarter of each side and spans half of it: on 400 × 200 it
    // covers (100, 50) to (300, 150), the 200 × 100 block that trimming keeps.
    QPainter(&image).fillRect(QRect(QPoint(size.width() / 4, size.height() / 4), size / 2),
                              QColor(200, 20, 20));
    const QString path = file(name);
    EXPECT_TRUE(image.save(path));
    return path;
  }

  // home doubles as the data folder and files holds inputs and outputs; both go away with the
  // fixture.
  QTemporaryDir home;
  QTemporaryDir files;
};

TEST_F(PicturesCli, PrepareReportsTypeSizeAndPixels) {
  const Json png = json(
      run({u"prepare"_s, picture(u"logo.png"_s, {400, 200}, true), u"-o"_s, file(u"out.png"_s)}));
  EXPECT_EQ(png["type"], "image/png");
  EXPECT_EQ(png["width"], 208);  // trimmed to 200 × 100 with 4 px margins
  EXPECT_EQ(png["height"], 108);
  EXPECT_GT(png["chars"].get<int>(), 100);
  EXPECT_EQ(QImage(file(u"out.png"_s)).size(), QSize(208, 108));

  // Without trimming the whole 400 × 200 canvas is scaled so its longer side is 100, giving 100 ×
  // 50; the .jpg output is reported as image/jpeg.
  const Json jpeg =
      json(run({u"prepare"_s, picture(u"photo.png"_s, {400, 200}, false), u"--no-trim"_s,
                u"--max-side"_s, u"100"_s, u"-o"_s, file(u"out.jpg"_s)}));
  EXPECT_EQ(jpeg["type"], "image/jpeg");
  EXPECT_EQ(jpeg["width"], 100);
  EXPECT_EQ(jpeg["height"], 50);

  // A missing input and a text file with a picture extension both exit 1; the second names the
  // open failure and leaves no output behind.
  const auto bad = run({u"prepare"_s, file(u"missing.png"_s), u"-o"_s, file(u"x.png"_s)});
  EXPECT_EQ(bad.exitCode, 1);
  QFile notPicture(file(u"text.png"_s));
  ASSERT_TRUE(notPicture.open(QIODevice::WriteOnly));
  notPicture.write("hello");
  notPicture.close();
  const auto refused = run({u"prepare"_s, file(u"text.png"_s), u"-o"_s, file(u"x.png"_s)});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err, u"这张图打不开。"_s);
  EXPECT_FALSE(QFile::exists(file(u"x.png"_s)));
}

TEST_F(PicturesCli, AddListAndPacksBetweenTwoMachines) {
  const QString logo = picture(u"客户标志.png"_s, {300, 300}, true);
  const Json first = json(run({u"add"_s, logo}));
  EXPECT_EQ(first["name"], "客户标志");
  EXPECT_EQ(first["category"], "mine");
  const QString other = picture(u"other.png"_s, {300, 200}, false);
  // The requested name is trimmed, and since the first picture already holds it, the library
  // appends 2.
  const Json second =
      json(run({u"add"_s, other, u"--name"_s, u" 客户标志 "_s, u"--category"_s, u"cert"_s}));
  EXPECT_EQ(second["name"], "客户标志2");
  // Adding the same picture again under ghs is refused; the list of two afterwards shows nothing
  // was added.
  const auto refused = run({u"add"_s, logo, u"--category"_s, u"ghs"_s});
  EXPECT_EQ(refused.exitCode, 1);
  const Json listed = json(run({u"list"_s}));
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[1]["category"], "cert");

  const auto exported = run({u"export-pack"_s, u"-o"_s, file(u"p.pictures.json"_s)});
  ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
  EXPECT_EQ(exported.out, u"已导出图库包："_s + file(u"p.pictures.json"_s));
  // The same pictures are already here: both are skipped.
  const auto again = run({u"import-pack"_s, file(u"p.pictures.json"_s)});
  EXPECT_EQ(again.out, u"已合并图库包：新增 0 张，跳过已有的 2 张。"_s);
  // Removing the first listed picture leaves one of the two packed pictures absent, so the next
  // import adds exactly that one.
  const auto removed = run({u"remove"_s, QString::fromStdString(listed[0]["id"])});
  EXPECT_EQ(removed.exitCode, 0);
  const auto merged = run({u"import-pack"_s, file(u"p.pictures.json"_s)});
  EXPECT_EQ(merged.out, u"已合并图库包：新增 1 张，跳过已有的 1 张。"_s);
  EXPECT_EQ(json(run({u"list"_s})).size(), 2u);

  QFile otherKind(file(u"other.json"_s));
  ASSERT_TRUE(otherKind.open(QIODevice::WriteOnly));
  // Valid JSON whose kind names another pack type must be rejected, not merged.
  otherKind.write(R"({"kind":"quillmark-templates","version":1,"items":[]})");
  otherKind.close();
  const auto wrong = run({u"import-pack"_s, file(u"other.json"_s)});
  EXPECT_EQ(wrong.exitCode, 1);
  EXPECT_EQ(wrong.err, u"这不是图库包文件（应为本软件导出的 .pictures.json）"_s);
}

TEST_F(PicturesCli, LogosFromAnOfficeSuitePdf) {
  const QString pdf = QStringLiteral(KESTREL_FIXTURES "/pictures/certificate.pdf");
  const auto listed = run({u"pdf-images"_s, pdf, u"--out-dir"_s, files.path()});
  // Skips instead of failing when the build has no PDF import, recognised by the library name in
  // the error.
  if (listed.exitCode != 0 && listed.err.contains(u"MuPDF"_s)) GTEST_SKIP() << "no PDF import";
  const Json pages = json(listed);
  ASSERT_EQ(pages["pages"].size(), 1u);
  const Json& picture = pages["pages"][0]["pictures"][0];
  EXPECT_EQ(picture["size"], "40 × 20 mm");
  EXPECT_EQ(picture["detail"], "320 px · 清晰到 27.1 mm");
  EXPECT_EQ(QImage(QString::fromStdString(picture["file"])).size(), QSize(320, 160));

  // The box is x, y, width, height in mm; a height of 2 is under the 3 × 3 mm minimum, so the
  // command exits 1 without writing the file.
  const auto small = run({u"region"_s, pdf, u"--page"_s, u"1"_s, u"--box"_s, u"10,10,10,2"_s,
                          u"-o"_s, file(u"small.png"_s)});
  EXPECT_EQ(small.exitCode, 1);
  EXPECT_EQ(small.err, u"框太小了，至少 3 × 3 mm。"_s);
  EXPECT_FALSE(QFile::exists(file(u"small.png"_s)));
  const auto region = run({u"region"_s, pdf, u"--page"_s, u"1"_s, u"--box"_s, u"10,10,40,20"_s,
                           u"-o"_s, file(u"region.png"_s)});
  ASSERT_EQ(region.exitCode, 0) << region.err.toStdString();
  // 40 mm at 600 dpi is 40 / 25.4 × 600 ≈ 944.9, rounded to 945 px.
  EXPECT_EQ(region.out, u"选区 40 × 20 mm，将按 600 dpi 渲染为 945 px 宽"_s);
  EXPECT_EQ(QImage(file(u"region.png"_s)).width(), 945);
}

TEST_F(PicturesCli, BuiltinPictures) {
  const auto listed = run({u"builtin"_s});
  // The listing is checked only by its line count.
  EXPECT_EQ(listed.out.split(u'\n').size(), 14);
  ASSERT_EQ(run({u"builtin"_s, u"ghs-flame"_s, u"-o"_s, file(u"flame.png"_s)}).exitCode, 0);
  EXPECT_EQ(QImage(file(u"flame.png"_s)).size(), QSize(1200, 1200));
  // An unknown built-in name exits 1.
  EXPECT_EQ(run({u"builtin"_s, u"nope"_s, u"-o"_s, file(u"x.png"_s)}).exitCode, 1);
}

}  // namespace
