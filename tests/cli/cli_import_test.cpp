// End to end: `kestrel-cli import barcode` reads codes made by `kestrel-cli barcode`, and
// `kestrel-cli import convert` turns page models into template files.
#include "cli/cli_runner.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPolygonF>
#include <QTemporaryDir>
#include <QTransform>

#include <algorithm>

namespace kestrel::cli {
namespace {

using test::runCli;

// The code on white paper with a quiet zone, as it would sit on a label.
void padOnWhite(const QString& path, int margin, bool invert) {
  // Draws the code at (margin, margin) on a white canvas margin pixels larger on every side, can
  // invert every pixel so the code is light on dark, and saves over the same file.
  const QImage code(path);
  QImage label(code.width() + 2 * margin, code.height() + 2 * margin, QImage::Format_RGB32);
  label.fill(Qt::white);
  QPainter painter(&label);
  painter.drawImage(margin, margin, code);
  painter.end();
  if (invert) label.invertPixels();
  label.save(path);
}

// Each case makes a PNG with the barcode subcommand, pads it with 40 white pixels and reads it
// back with import barcode, which must print exactly three lines: kind, value and four numbers.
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
      // 13 digits get their check digit: 1690123456789 → 9.
      {"itf14", "1690123456789", false, "itf14", "16901234567899"},
      {"interleaved2of5", "123456", false, "interleaved2of5", "123456"},
      {"qrcode", "https://example.com/标签", true, "qrcode", "https://example.com/标签"},
      {"ean13", "690123456789", false, "ean13", "6901234567892"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const QString png = dir.filePath(QStringLiteral("code%1.png").arg(n++));
    // QR codes get a 20×20 mm square, and linear codes get 50×20 mm.
    const bool square = QByteArray(c.kind) == "qrcode";
    const auto made =
        runCli({QStringLiteral("barcode"), QStringLiteral("--kind"), QString::fromUtf8(c.kind),
                QStringLiteral("--value"), QString::fromUtf8(c.value), QStringLiteral("--width"),
                square ? QStringLiteral("20") : QStringLiteral("50"), QStringLiteral("--height"),
                QStringLiteral("20"), QStringLiteral("--dpi"), QStringLiteral("300"),
                QStringLiteral("-o"), png});
    ASSERT_EQ(made.exitCode, 0) << c.kind << made.err.toStdString();
    // Only the QR case is inverted, so reading a light-on-dark code is checked too.
    padOnWhite(png, 40, c.invert);
    const auto read = runCli({QStringLiteral("import"), QStringLiteral("barcode"), png});
    ASSERT_EQ(read.exitCode, 0) << c.kind << " " << c.value << read.err.toStdString();
    const QStringList lines = read.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("kind: ") + QString::fromUtf8(c.expectedKind)) << c.value;
    EXPECT_EQ(lines[1], QStringLiteral("value: ") + QString::fromUtf8(c.expectedValue)) << c.value;
    // After its 10-character prefix, the third line splits on spaces into four numbers.
    const QStringList cov = lines[2].mid(10).split(u' ');
    ASSERT_EQ(cov.size(), 4);
    // The code fills the padded bitmap but its quiet zone.
    EXPECT_GT(cov[2].toDouble(), 0.6) << c.value;
    EXPECT_GT(cov[0].toDouble(), 0.02) << c.value;
  }

  // A plain white image gives exit 1 and 没有找到条码 on stderr.
  QImage blank(200, 100, QImage::Format_RGB32);
  blank.fill(Qt::white);
  const QString none = dir.filePath(QStringLiteral("blank.png"));
  blank.save(none);
  const auto nothing = runCli({QStringLiteral("import"), QStringLiteral("barcode"), none});
  EXPECT_EQ(nothing.exitCode, 1);
  EXPECT_TRUE(nothing.err.contains(QStringLiteral("没有找到条码")));
}

// Writes bytes to a file in dir and returns its path; it is also used for encoded image data.
QString writePage(const QTemporaryDir& dir, const QString& name, const QByteArray& json) {
  const QString path = dir.filePath(name);
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(json);
  return path;
}

// Parses the file as JSON; a file that cannot be read, or that holds no object, gives an empty
// object.
QJsonObject readTemplate(const QString& path) {
  QFile file(path);
  file.open(QIODevice::ReadOnly);
  return QJsonDocument::fromJson(file.readAll()).object();
}

// Each case converts a page model with import convert, then checks the exit code, the label width
// and the text or value of each element.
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
  // The two 批号：… texts become the variables 批号 and 批号2. A text under an EAN-13 that repeats its
  // digits is merged into the barcode, unless --no-merge keeps both, each as {{条码}}. --crop trims
  // an A4 page around one 50 mm rectangle to a 53 mm wide label. Zero width, negative height and
  // cut-off JSON fail with 解析失败：.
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
    // A failing case must leave no output file and skips the content checks.
    if (c.exitCode != 0) {
      EXPECT_TRUE(run.err.contains(c.errorPart)) << run.err.toStdString();
      EXPECT_FALSE(QFile::exists(out));
      continue;
    }
    const QJsonObject tpl = readTemplate(out);
    EXPECT_DOUBLE_EQ(tpl[QStringLiteral("label")][QStringLiteral("widthMm")].toDouble(), c.width);
    QStringList contents;
    // Takes the text and then the value of each element in array order, which is the stacking
    // order.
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

namespace kestrel::cli {
namespace {

// Encodes an image in memory in the given format; a quality of -1 uses the format's default.
QByteArray encodedImage(const QImage& image, const char* format, int quality = -1) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format, quality);
  return bytes;
}

// 11811 dots per metre is 11.811 px/mm, and 11.811 × 25.4 = 300.0 dpi; the JPEG is given 2835 dots
// per metre.
TEST(CliImport, ResolutionFromFileHeaders) {
  QTemporaryDir dir;
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(Qt::white);
  image.setDotsPerMeterX(11811);
  image.setDotsPerMeterY(11811);
  const QString png = writePage(dir, QStringLiteral("scan.png"), encodedImage(image, "PNG"));
  image.setDotsPerMeterX(2835);
  image.setDotsPerMeterY(2835);
  const QString jpg = writePage(dir, QStringLiteral("phone.jpg"), encodedImage(image, "JPEG"));
  const auto scan = test::runCli({QStringLiteral("import"), QStringLiteral("resolution"), png});
  ASSERT_EQ(scan.exitCode, 0) << scan.err.toStdString();
  EXPECT_EQ(scan.out, QStringLiteral("pxPerMm: 11.811\ndpi: 300.0\n"));
  const auto phone = test::runCli({QStringLiteral("import"), QStringLiteral("resolution"), jpg});
  ASSERT_EQ(phone.exitCode, 0);
  EXPECT_EQ(phone.out, QStringLiteral("pxPerMm: none\n"));  // 72 dpi is a default, no measure
}

// A label rendered by the program itself, photographed at an angle on a dark table with uneven
// light, noise and JPEG compression, imported through text recognition.
TEST(CliImport, PhotoOfARenderedLabel) {
  // The template holds a text 批号：20261021A, a frame rectangle and a Code 128 barcode KESTREL-42
  // with its human-readable text hidden.
  QTemporaryDir dir;
  const QString tpl = writePage(dir, QStringLiteral("label.label.json"), R"({
    "label": {"widthMm": 60, "heightMm": 40},
    "elements": [
      {"id": "a", "type": "text", "name": "批号", "x": 4, "y": 4, "w": 40, "h": 6,
       "text": "批号：20261021A", "fontSize": 14, "fontFamily": "微软雅黑"},
      {"id": "b", "type": "rect", "name": "框", "x": 3, "y": 2.5, "w": 54, "h": 10,
       "stroke": "#000000", "strokeWidth": 0.4, "fill": "transparent"},
      {"id": "c", "type": "barcode", "name": "条码", "x": 8, "y": 17, "w": 44, "h": 14,
       "kind": "code128", "value": "KESTREL-42", "showText": false}
    ]})");
  const QString rendered = dir.filePath(QStringLiteral("label.png"));
  const auto render = test::runCli({QStringLiteral("render"), tpl, QStringLiteral("--dpi"),
                                    QStringLiteral("300"), QStringLiteral("-o"), rendered});
  ASSERT_EQ(render.exitCode, 0) << render.err.toStdString();
  const QImage label(rendered);
  ASSERT_FALSE(label.isNull());

  // A dark background; quadToQuad maps the corners of the rendered label onto a skewed
  // quadrilateral and fails only if no such transform exists.
  QImage photo(1400, 1100, QImage::Format_RGB32);
  photo.fill(QColor(40, 36, 33));
  QTransform t;
  const QPolygonF quad{QPointF(260, 210), QPointF(1180, 260), QPointF(1150, 900),
                       QPointF(230, 850)};
  const QPolygonF corners{QPointF(0, 0), QPointF(label.width(), 0),
                          QPointF(label.width(), label.height()), QPointF(0, label.height())};
  ASSERT_TRUE(QTransform::quadToQuad(corners, quad, t));
  {
    // Kept in its own scope so the painter has finished before the pixels are changed directly
    // below.
    QPainter p(&photo);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(t);
    p.drawImage(0, 0, label);
  }
  // Light falling off to the right, and sensor noise.
  quint32 seed = 7;
  for (int y = 0; y < photo.height(); ++y) {
    // Format_RGB32 stores one 32-bit QRgb per pixel, so a scan line can be read and written as
    // QRgb values.
    auto* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
    for (int x = 0; x < photo.width(); ++x) {
      // A linear congruential step from a fixed seed, so the noise is the same on every run.
      seed = seed * 1664525u + 1013904223u;
      // Brightness falls linearly from 1.0 at the left edge to 0.75 at the right edge.
      const double light = 1.0 - 0.25 * x / photo.width();
      // The top 4 bits give 0 to 15, so the noise runs from -8 to 7.
      const int noise = int(seed >> 28) - 8;
      const auto c = [&](int v) { return std::clamp(int(v * light) + noise, 0, 255); };
      row[x] = qRgb(c(qRed(row[x])), c(qGreen(row[x])), c(qBlue(row[x])));
    }
  }
  // Saved as JPEG at quality 85; the file name without its extension later becomes the template
  // name.
  const QString jpg =
      writePage(dir, QStringLiteral("桌上的标签.jpg"), encodedImage(photo, "JPEG", 85));
  const QString out = dir.filePath(QStringLiteral("photo.label.json"));
  // The import is told that the label is 60×40 mm.
  const auto run =
      test::runCli({QStringLiteral("import"), QStringLiteral("photo"), jpg,
                    QStringLiteral("--width"), QStringLiteral("60"), QStringLiteral("--height"),
                    QStringLiteral("40"), QStringLiteral("-o"), out});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QJsonObject result = readTemplate(out);
  EXPECT_EQ(result[QStringLiteral("name")].toString(), QStringLiteral("桌上的标签"));
  EXPECT_DOUBLE_EQ(result[QStringLiteral("label")][QStringLiteral("heightMm")].toDouble(), 40);
  // Each element found must lie near its place in the template: the barcode at (8, 17) within 1.5
  // mm, the frame at x 3 with width 54, and the lot text at x 4 with a font size of 14 give or
  // take 3.
  bool code = false, box = false, lot = false;
  for (const auto& value : result[QStringLiteral("elements")].toArray()) {
    const QJsonObject e = value.toObject();
    const QString type = e[QStringLiteral("type")].toString();
    const double x = e[QStringLiteral("x")].toDouble();
    const double y = e[QStringLiteral("y")].toDouble();
    if (type == u"barcode" && e[QStringLiteral("kind")].toString() == u"code128") {
      code = true;
      EXPECT_NEAR(x, 8, 1.5);
      EXPECT_NEAR(y, 17, 1.5);
    }
    if (type == u"rect") {
      box = true;
      EXPECT_NEAR(x, 3, 1.0);
      EXPECT_NEAR(e[QStringLiteral("w")].toDouble(), 54, 1.5);
    }
    if (type == u"text" &&
        e[QStringLiteral("text")].toString().startsWith(QStringLiteral("批号"))) {
      lot = true;
      EXPECT_NEAR(x, 4, 1.5);
      EXPECT_NEAR(e[QStringLiteral("fontSize")].toDouble(), 14, 3);
    }
  }
  EXPECT_TRUE(code) << run.err.toStdString();
  EXPECT_TRUE(box) << run.err.toStdString();
  EXPECT_TRUE(lot) << run.err.toStdString();
  // The text after 批号： and the barcode's content become the defaults of the variables 批号 and 条码.
  const QJsonObject defaults = result[QStringLiteral("variableDefaults")].toObject();
  EXPECT_EQ(defaults[QStringLiteral("条码")].toString(), QStringLiteral("KESTREL-42"));
  EXPECT_EQ(defaults[QStringLiteral("批号")].toString(), QStringLiteral("20261021A"));
}

}  // namespace
}  // namespace kestrel::cli
