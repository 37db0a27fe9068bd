// Text recognition: the language chain, words rebuilt from character boxes, the command's checks
// before anything is decoded, and Tesseract on a rendered label.
#include "host/base64.h"
#include "host/command_table.h"
#include "host/ocr/ocr_commands.h"
#include "host/ocr/ocr_languages.h"
#include "host/ocr/ocr_words.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

using namespace kestrel::host;
using namespace kestrel::host::ocr;

namespace {

// Encodes the image as PNG in memory and returns the bytes as base64 text, the form that
// recognizeImage and the ocr_image command take.
QString pngBase64(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return QString::fromLatin1(bytes.toBase64());
}

// The PNG chunk checksum (CRC-32), so an edited header still reads as a valid file.
quint32 crc32(const QByteArray& data) {
  // Bitwise CRC: each byte is xored into the low bits, then 8 shift steps each xor in the constant
  // when the low bit was 1; 0u - (crc & 1u) is all ones or zero, so no branch is needed, and the
  // value starts and ends with all bits inverted.
  quint32 crc = 0xFFFFFFFFu;
  for (const char byte : data) {
    crc ^= quint8(byte);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Remembers what it was asked; answers with one line.
class FakeBackend : public OcrBackend {
 public:
  // The record and language tests show that osd alone never yields a recognition language.
  QStringList installed{QStringLiteral("chi_sim"), QStringLiteral("eng"), QStringLiteral("osd")};
  QString usedLanguages;
  QImage seen;
  int calls = 0;

  Result<QStringList> installedDataNames() override { return installed; }
  // Records the image and language string it was given, then returns one line holding one word at
  // (3, 4) sized 20 × 10, and an angle of 0.5, which the record test reads back.
  Result<OcrRecognition> recognize(const QImage& image, const QString& languages) override {
    ++calls;
    seen = image;
    usedLanguages = languages;
    OcrRecognition r;
    r.lines.append(
        OcrLine{QStringLiteral("批号"), {OcrWord{QStringLiteral("批号"), QRect(3, 4, 20, 10)}}});
    r.angle = 0.5;
    return r;
  }
};

}  // namespace

// Tags map by language and script or region: zh, Hans or CN gives chi_sim, while Hant, TW or HK
// gives chi_tra; upper case and "_" are accepted, and unknown or empty tags give an empty name. In
// reverse, an unknown data name comes back unchanged, and for a joined engine string the first
// name decides.
TEST(OcrLanguagesTest, TagsAndDataNames) {
  struct Case {
    const char* tag;
    const char* name;
  };
  const Case cases[] = {{"zh-Hans-CN", "chi_sim"},
                        {"zh_CN", "chi_sim"},
                        {"zh", "chi_sim"},
                        {"zh-Hant-TW", "chi_tra"},
                        {"zh-HK", "chi_tra"},
                        {"en-US", "eng"},
                        {"EN", "eng"},
                        {"ja-JP", "jpn"},
                        {"xx-YY", ""},
                        {"", ""}};
  for (const Case& c : cases)
    EXPECT_EQ(dataNameForTag(QString::fromLatin1(c.tag)), QString::fromLatin1(c.name)) << c.tag;
  EXPECT_EQ(tagForDataName(QStringLiteral("chi_sim")), QStringLiteral("zh-Hans-CN"));
  EXPECT_EQ(tagForDataName(QStringLiteral("eng")), QStringLiteral("en-US"));
  EXPECT_EQ(tagForDataName(QStringLiteral("foo")), QStringLiteral("foo"));
  EXPECT_EQ(tagForEngineLanguages(QStringLiteral("chi_sim+eng")), QStringLiteral("zh-Hans-CN"));
}

// The expected results show the order: the requested tag, then each profile tag, then the first
// installed name other than osd; chi_sim brings eng along only when eng is installed.
TEST(OcrLanguagesTest, TheChainFromRequestToProfileToFirstInstalled) {
  const QStringList both{QStringLiteral("chi_sim"), QStringLiteral("eng"), QStringLiteral("osd")};
  const QStringList english{QStringLiteral("eng"), QStringLiteral("osd")};
  const QStringList german{QStringLiteral("osd"), QStringLiteral("deu")};
  struct Case {
    QString lang;
    QStringList profile;
    QStringList installed;
    QString chosen;
  };
  const Case cases[] = {
      // Chinese labels mix scripts: English comes along when it is there.
      {QStringLiteral("zh-Hans-CN"), {}, both, QStringLiteral("chi_sim+eng")},
      {QStringLiteral("en-US"), {}, both, QStringLiteral("eng")},
      // Not installed: the user's languages, then the first installed one.
      {QStringLiteral("zh-Hans-CN"), {QStringLiteral("en-GB")}, english, QStringLiteral("eng")},
      {QString(),
       {QStringLiteral("fr-FR"), QStringLiteral("en-US")},
       english,
       QStringLiteral("eng")},
      {QStringLiteral("ko-KR"), {QStringLiteral("fr-FR")}, german, QStringLiteral("deu")},
      {QStringLiteral("zh-Hans-CN"),
       {QStringLiteral("zh-CN")},
       {QStringLiteral("chi_sim")},
       QStringLiteral("chi_sim")},
      // Only helper data, or nothing at all: no language.
      {QStringLiteral("zh-Hans-CN"), {}, {QStringLiteral("osd")}, QString()},
      {QString(), {}, {}, QString()},
  };
  for (const Case& c : cases)
    EXPECT_EQ(chooseEngineLanguages(c.lang, c.profile, c.installed), c.chosen)
        << c.lang.toStdString() << " " << c.installed.join(u',').toStdString();
}

// Neighbouring Chinese symbols whose boxes touch are joined into one word even when each one
// starts a word; in the line text, a Chinese word joins the next without a space, Latin words keep
// their space, and the zero-width space symbol is left out.
TEST(OcrWordsTest, ChineseJoinsLatinKeepsItsWords) {
  const auto sym = [](const char* text, int x, int w, bool starts) {
    return OcrSymbol{QString::fromUtf8(text), QRect(x, 10, w, 20), starts};
  };
  struct Case {
    QList<OcrSymbol> symbols;
    QStringList words;
    QString line;
  };
  const Case cases[] = {
      // The engine cut "批号：" into words of one character; they touch, so they are one word.
      {{sym("批", 0, 20, true), sym("号", 21, 20, true), sym("：", 42, 20, true),
        sym("2", 64, 10, true), sym("0", 75, 10, false), sym("A", 86, 10, false)},
       {QStringLiteral("批号："), QStringLiteral("20A")},
       QStringLiteral("批号： 20A")},
      // A wide gap between Chinese characters is a real space.
      {{sym("产", 0, 20, true), sym("地", 80, 20, true)},
       {QStringLiteral("产"), QStringLiteral("地")},
       QStringLiteral("产地")},
      {{sym("L", 0, 10, true), sym("o", 11, 10, false), sym("t", 22, 10, false),
        sym("4", 40, 10, true), sym(" ", 51, 0, false)},
       {QStringLiteral("Lot"), QStringLiteral("4")},
       QStringLiteral("Lot 4")},
  };
  for (const Case& c : cases) {
    const QList<OcrWord> words = wordsFromSymbols(c.symbols, 20);
    QStringList texts;
    for (const OcrWord& w : words) texts.append(w.text);
    EXPECT_EQ(texts, c.words);
    EXPECT_EQ(lineText(words), c.line);
  }
  // The first word spans from x 0 to 42 + 20 = 62, so its box is 62 wide, with the same y and
  // height as its characters.
  const QList<OcrWord> joined = wordsFromSymbols(cases[0].symbols, 20);
  EXPECT_EQ(joined[0].box, QRect(0, 10, 62, 20));  // the union of its characters
}

// Each of the first four bad inputs fails before the backend is called, which fake.calls == 0
// confirms afterwards.
TEST(OcrImageTest, ChecksBeforeRecognising) {
  FakeBackend fake;
  QImage small(40, 30, QImage::Format_ARGB32);
  small.fill(Qt::transparent);

  // Text that is not base64 fails while decoding the text; valid base64 of bytes that are not an
  // image fails while decoding the image.
  const auto badBase64 = recognizeImage(fake, QStringLiteral("not base64!"), {}, {});
  ASSERT_FALSE(badBase64.ok());
  EXPECT_TRUE(badBase64.error().startsWith(QStringLiteral("图片数据解码失败: ")));

  const auto notImage = recognizeImage(fake, encodeBase64("plain text"), {}, {});
  ASSERT_FALSE(notImage.ok());
  EXPECT_TRUE(notImage.error().startsWith(QStringLiteral("图片解码失败: ")));

  // A PNG header declaring 30000 × 30000 pixels: refused before any pixel is decoded.
  QByteArray bomb = QByteArray::fromBase64(pngBase64(small).toLatin1());
  // Writes v most significant byte first, as PNG stores integers.
  const auto setBigEndian = [&bomb](int at, quint32 v) {
    for (int i = 0; i < 4; ++i) bomb[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
  };
  setBigEndian(16, 30000);
  setBigEndian(20, 30000);
  setBigEndian(29, crc32(bomb.mid(12, 17)));  // IHDR's type and 13 bytes of data
  const auto bombed = recognizeImage(fake, encodeBase64(bomb), {}, {});
  ASSERT_FALSE(bombed.ok());
  EXPECT_TRUE(bombed.error().startsWith(QStringLiteral("识别失败: ")))
      << bombed.error().toStdString();

  // 2601 pixels is one more than the max_dimension of 2600 reported in the record, and the command
  // refuses it.
  const QImage wide(2601, 20, QImage::Format_RGB32);
  const auto tooWide = recognizeImage(fake, pngBase64(wide), {}, {});
  ASSERT_FALSE(tooWide.ok());
  EXPECT_TRUE(tooWide.error().startsWith(QStringLiteral("识别失败: ")));
  EXPECT_EQ(fake.calls, 0);

  // With only osd installed, no language can be chosen, so the command answers with
  // missingLanguagePackMessage, which names the Chinese package.
  FakeBackend none;
  none.installed = {QStringLiteral("osd")};
  const auto noPack = recognizeImage(none, pngBase64(small), QStringLiteral("zh-Hans-CN"), {});
  ASSERT_FALSE(noPack.ok());
  EXPECT_EQ(noPack.error(), missingLanguagePackMessage());
  EXPECT_TRUE(noPack.error().contains(QStringLiteral("tesseract-ocr-chi-sim")));
}

// A fully transparent image must reach the backend as white pixels, and the record's members must
// keep a fixed order.
TEST(OcrImageTest, TheRecordAndTransparentPixelsOnWhite) {
  FakeBackend fake;
  QImage clear(40, 30, QImage::Format_ARGB32);
  clear.fill(Qt::transparent);
  const auto result = recognizeImage(fake, pngBase64(clear), QStringLiteral("zh-Hans-CN"), {});
  ASSERT_TRUE(result.ok()) << result.error().toStdString();
  // zh-Hans-CN with chi_sim and eng installed gives "chi_sim+eng".
  EXPECT_EQ(fake.usedLanguages, QStringLiteral("chi_sim+eng"));
  EXPECT_EQ(fake.seen.pixel(5, 5), qRgb(255, 255, 255));
  const Json& r = result.value();
  // Members in their order: lines, angle, language, max_dimension.
  std::vector<std::string> keys;
  for (const auto& [key, value] : r.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"lines", "angle", "language", "max_dimension"}));
  EXPECT_EQ(r["language"], "zh-Hans-CN");
  EXPECT_EQ(r["max_dimension"], 2600);
  EXPECT_DOUBLE_EQ(r["angle"].get<double>(), 0.5);
  EXPECT_EQ(r["lines"][0]["words"][0],
            (Json{{"text", "批号"}, {"x", 3}, {"y", 4}, {"w", 20}, {"h", 10}}));

  // listLanguages turns the installed names into tags and leaves osd out: chi_sim and eng give
  // zh-Hans-CN and en-US.
  const auto languages = listLanguages(fake);
  ASSERT_TRUE(languages.ok());
  EXPECT_EQ(languages.value(), Json::array({"zh-Hans-CN", "en-US"}));
}

// Tesseract itself, through the command table as the application calls it.
TEST(OcrImageTest, TesseractReadsARenderedLabel) {
  // This uses the real backend; without Chinese trained data the test is skipped rather than
  // failed.
  CommandTable table;
  registerOcrCommands(table, makeTesseractBackend());
  const auto languages = table.callSync("ocr_languages", Json::object());
  ASSERT_TRUE(languages.ok()) << languages.error().toStdString();
  const Json& tags = languages.value();
  if (std::find(tags.begin(), tags.end(), Json("zh-Hans-CN")) == tags.end())
    GTEST_SKIP() << "no Chinese trained data";

  // Draws the batch line at baseline y 160 and an English line at y 300 on white; numberLeft and
  // numberRight, measured with the same font, are where the digits begin and end.
  QImage label(1200, 400, QImage::Format_RGB32);
  label.fill(Qt::white);
  QPainter painter(&label);
  QFont font(QStringLiteral("Noto Sans CJK SC"));
  font.setPixelSize(64);
  painter.setFont(font);
  painter.setPen(Qt::black);
  const QString text = QStringLiteral("批号：20261021A");
  const QPointF origin(80, 160);
  painter.drawText(origin, text);
  const QFontMetricsF metrics(font, &label);
  const double numberLeft = origin.x() + metrics.horizontalAdvance(QStringLiteral("批号："));
  const double numberRight = origin.x() + metrics.horizontalAdvance(text);
  painter.drawText(QPointF(80, 300), QStringLiteral("Made in China"));
  painter.end();

  const auto result = table.callSync(
      "ocr_image", Json{{"pngBase64", pngBase64(label).toStdString()}, {"lang", "zh-Hans-CN"}});
  ASSERT_TRUE(result.ok()) << result.error().toStdString();
  const Json& lines = result.value()["lines"];
  ASSERT_GE(lines.size(), 2u) << result.value().dump();
  bool found = false;
  for (const Json& line : lines) {
    QString joined = QString::fromStdString(line["text"].get<std::string>());
    // Spaces are removed before matching, since the line text may put spaces between words.
    joined.remove(u' ');
    if (!joined.contains(QStringLiteral("20261021A"))) continue;
    found = true;
    EXPECT_TRUE(joined.startsWith(QStringLiteral("批号"))) << joined.toStdString();
    for (const Json& word : line["words"]) {
      const QString w = QString::fromStdString(word["text"].get<std::string>());
      if (!w.contains(QStringLiteral("20261021A"))) continue;
      // The number's box sits where it was drawn, to a few pixels.
      EXPECT_NEAR(word["x"].get<double>() + word["w"].get<double>(), numberRight, 8);
      EXPECT_LT(word["x"].get<double>(), numberLeft + 8);
      EXPECT_NEAR(word["y"].get<double>() + word["h"].get<double>(), 160, 8);
    }
  }
  EXPECT_TRUE(found) << result.value().dump();

  // Without any trained data the message names the packages.
  QTemporaryDir empty;
  const QByteArray saved = qgetenv("TESSDATA_PREFIX");
  // Pointing TESSDATA_PREFIX at an empty folder leaves the engine with no trained data; the old
  // value is put back before the checks, and an empty saved value is treated as unset.
  qputenv("TESSDATA_PREFIX", empty.path().toLocal8Bit());
  const auto missing = table.callSync(
      "ocr_image", Json{{"pngBase64", pngBase64(label).toStdString()}, {"lang", "zh-Hans-CN"}});
  if (saved.isEmpty())
    qunsetenv("TESSDATA_PREFIX");
  else
    qputenv("TESSDATA_PREFIX", saved);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), missingLanguagePackMessage());
}
