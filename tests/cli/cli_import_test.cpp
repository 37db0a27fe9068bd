// End to end: `kestrel-cli import barcode` reads codes made by `kestrel-cli barcode`, and
// `kestrel-cli import convert` turns page models into template files.
#include "cli/cli_runner.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>

namespace kestrel::cli {
namespace {

using test::runCli;

// The code on white paper with a quiet zone, as it would sit on a label.
void padOnWhite(const QString& path, int margin, bool invert) {
  const QImage code(path);
  QImage label(code.width() + 2 * margin, code.height() + 2 * margin, QImage::Format_RGB32);
  label.fill(Qt::white);
  QPainter painter(&label);
  painter.drawImage(margin, margin, code);
  painter.end();
  if (invert) label.invertPixels();
  label.save(path);
}

TEST(CliImport, ReadsCodesMadeByTheEncoder) {
  QTemporaryDir dir;
  struct Case {
    const char* kind;
    const char* value;
    bool invert;
    const char* expectedKind;
    const char* expectedValue;
  };
  const Case cases[] = {
      {"code128", "ABC-123", false, "code128", "ABC-123"},
      {"gs1-128", "(01)06901234567892(10)A1", false, "gs1-128", "(01)06901234567892(10)A1"},
      {"gs1-128", "0106901234567892", false, "gs1-128", "(01)06901234567892"},
      // Plain Code 128 whose text reads as a GS1 key is taken for GS1-128.
      {"code128", "0106901234567892", false, "gs1-128", "(01)06901234567892"},
      {"itf14", "1690123456789", false, "itf14", "16901234567893"},
      {"interleaved2of5", "123456", false, "interleaved2of5", "123456"},
      {"qrcode", "https://example.com/标签", true, "qrcode", "https://example.com/标签"},
      {"ean13", "690123456789", false, "ean13", "6901234567892"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const QString png = dir.filePath(QStringLiteral("code%1.png").arg(n++));
    const bool square = QByteArray(c.kind) == "qrcode";
    const auto made =
        runCli({QStringLiteral("barcode"), QStringLiteral("--kind"), QString::fromUtf8(c.kind),
                QStringLiteral("--value"), QString::fromUtf8(c.value), QStringLiteral("--width"),
                square ? QStringLiteral("20") : QStringLiteral("50"), QStringLiteral("--height"),
                QStringLiteral("20"), QStringLiteral("--dpi"), QStringLiteral("300"),
                QStringLiteral("-o"), png});
    ASSERT_EQ(made.exitCode, 0) << c.kind << made.err.toStdString();
    padOnWhite(png, 40, c.invert);
    const auto read = runCli({QStringLiteral("import"), QStringLiteral("barcode"), png});
    ASSERT_EQ(read.exitCode, 0) << c.kind << " " << c.value << read.err.toStdString();
    const QStringList lines = read.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("kind: ") + QString::fromUtf8(c.expectedKind)) << c.value;
    EXPECT_EQ(lines[1], QStringLiteral("value: ") + QString::fromUtf8(c.expectedValue)) << c.value;
    const QStringList cov = lines[2].mid(10).split(u' ');
    ASSERT_EQ(cov.size(), 4);
    // The code fills the padded bitmap but its quiet zone.
    EXPECT_GT(cov[2].toDouble(), 0.6) << c.value;
    EXPECT_GT(cov[0].toDouble(), 0.02) << c.value;
  }

  QImage blank(200, 100, QImage::Format_RGB32);
  blank.fill(Qt::white);
  const QString none = dir.filePath(QStringLiteral("blank.png"));
  blank.save(none);
  const auto nothing = runCli({QStringLiteral("import"), QStringLiteral("barcode"), none});
  EXPECT_EQ(nothing.exitCode, 1);
  EXPECT_TRUE(nothing.err.contains(QStringLiteral("没有找到条码")));
}

QString writePage(const QTemporaryDir& dir, const QString& name, const QByteArray& json) {
  const QString path = dir.filePath(name);
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(json);
  return path;
}

QJsonObject readTemplate(const QString& path) {
  QFile file(path);
  file.open(QIODevice::ReadOnly);
  return QJsonDocument::fromJson(file.readAll()).object();
}

TEST(CliImport, ConvertsPageModels) {
  QTemporaryDir dir;
  struct Case {
    const char* page;
    QStringList args;
    int exitCode;
    double width;          // of the label written
    QStringList contents;  // of the elements, in stacking order
    QString errorPart;
  };
  const Case cases[] = {
      {R"({"widthMm":80,"heightMm":50,"texts":[
           {"text":"批号：A1","x":5,"y":5,"w":14,"h":4,"fontSize":10},
           {"text":"批号：B2","x":5,"y":12,"w":14,"h":4,"fontSize":10}]})",
       {},
       0,
       80,
       {QStringLiteral("批号：{{批号}}"), QStringLiteral("批号：{{批号2}}")},
       {}},
      {R"({"widthMm":80,"heightMm":50,
           "barcodes":[{"x":10,"y":10,"w":40,"h":12,"twoD":false,"kind":"ean13","value":"6901234567892"}],
           "texts":[{"text":"6901234567892","x":15,"y":22.3,"w":30,"h":3.8,"fontSize":9}]})",
       {},
       0,
       80,
       {QStringLiteral("{{条码}}")},
       {}},
      {R"({"widthMm":80,"heightMm":50,
           "barcodes":[{"x":10,"y":10,"w":40,"h":12,"twoD":false,"kind":"ean13","value":"6901234567892"}],
           "texts":[{"text":"6901234567892","x":15,"y":22.3,"w":30,"h":3.8,"fontSize":9}]})",
       {QStringLiteral("--no-merge")},
       0,
       80,
       {QStringLiteral("{{条码}}"), QStringLiteral("{{条码}}")},
       {}},
      {R"({"widthMm":210,"heightMm":297,"rects":[
           {"x":10,"y":20,"w":50,"h":30,"fill":null,"stroke":{"color":"#000000","width":0.2,"dash":false}}]})",
       {QStringLiteral("--crop")},
       0,
       53,
       {},
       {}},
      {R"({"widthMm":0,"heightMm":50})", {}, 1, 0, {}, QStringLiteral("解析失败：")},
      {R"({"widthMm":80,"heightMm":-1})", {}, 1, 0, {}, QStringLiteral("解析失败：")},
      {R"({"widthMm":80,)", {}, 1, 0, {}, QStringLiteral("解析失败：")},
  };
  int n = 0;
  for (const Case& c : cases) {
    const QString page = writePage(dir, QStringLiteral("page%1.json").arg(n), c.page);
    const QString out = dir.filePath(QStringLiteral("out%1.label.json").arg(n++));
    const auto run = runCli(QStringList{QStringLiteral("import"), QStringLiteral("convert"), page} +
                            c.args + QStringList{QStringLiteral("-o"), out});
    EXPECT_EQ(run.exitCode, c.exitCode) << c.page << run.err.toStdString();
    if (c.exitCode != 0) {
      EXPECT_TRUE(run.err.contains(c.errorPart)) << run.err.toStdString();
      EXPECT_FALSE(QFile::exists(out));
      continue;
    }
    const QJsonObject tpl = readTemplate(out);
    EXPECT_DOUBLE_EQ(tpl[QStringLiteral("label")][QStringLiteral("widthMm")].toDouble(), c.width);
    QStringList contents;
    for (const auto& e : tpl[QStringLiteral("elements")].toArray()) {
      const QJsonObject o = e.toObject();
      if (o.contains(QStringLiteral("text"))) contents.append(o[QStringLiteral("text")].toString());
      if (o.contains(QStringLiteral("value")))
        contents.append(o[QStringLiteral("value")].toString());
    }
    EXPECT_EQ(contents, c.contents) << c.page;
  }
}

}  // namespace
}  // namespace kestrel::cli
