// Module scale fitting, the own-text layout, error tiles and their reasons, and the cache.
#include "render/code_cache.h"
#include "render/code_content.h"
#include "render/code_layout.h"
#include "render/code_renderer.h"

#include <gtest/gtest.h>

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>

namespace kestrel::render {
namespace {

document::BarcodeProps codeOf(const char* kind, bool showText = true) {
  document::BarcodeProps code;
  code.kind = QString::fromUtf8(kind);
  code.showText = showText;
  return code;
}

// A pixel counts as dark when its grey level is below the midpoint, which tolerates anti-aliased
// edges.
bool isDark(QRgb pixel) {
  return qGray(pixel) < 128;
}

// Per the cases, the scale is the ratio target/natural rounded to whole pixels per module, raised
// by one when the result covers less than 92% of the target, and clamped to 1…32. Overshooting the
// target is allowed: 130 modules at scale 4 give 520 px for a 472 px target.
TEST(CodeLayout, FitScaleFillsTheTargetWithWholeModules) {
  struct Case {
    int target;
    double natural;
    int scale;
  };
  const Case cases[] = {
      {472, 112, 4},   // 448 >= 0.92 * 472
      {472, 130, 4},   // round(3.63) = 4
      {472, 140, 4},   // round(3.37) = 3, but 420 < 434.24: one more
      {100, 100, 1},   //
      {8, 500, 1},     // never below one pixel per module
      {5000, 21, 32},  // never above 32
      {0, 0, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fitScale(c.target, c.natural), c.scale) << c.target << " / " << c.natural;
}

// 40 mm at 300 dpi is 472.4 px, giving 472; 12 mm is 141.7 px, giving 142, so the result is
// rounded rather than truncated.
TEST(CodeLayout, BoxTargetAndCode128ScaleAt300Dpi) {
  EXPECT_EQ(boxPixels(40, 300, 8), 472);
  EXPECT_EQ(boxPixels(12, 300, 8), 142);
  // Seven Code 128 set-B characters: start, 7 data, check (11 modules each) and stop (13).
  const CodeBitmap bitmap = renderCode(codeOf("code128"), QStringLiteral("ABCDEFG"), 40, 12, 300,
                                       QStringLiteral("ABCDEFG"));
  ASSERT_TRUE(bitmap.ok());
  // 11 + 7 × 11 + 11 + 13 = 112 modules. fitScale(472, 112) gives 4, so the width is 448 px.
  EXPECT_EQ(bitmap.image.width(), 112 * 4);
  // Every module is four whole pixels: the start symbol begins with a 2-module bar.
  EXPECT_TRUE(isDark(bitmap.image.pixel(7, 5)));
  EXPECT_FALSE(isDark(bitmap.image.pixel(8, 5)));
}

TEST(CodeLayout, OwnTextBandUnderA2dCode) {
  // For a 236 px box the band and the symbol area add up to the box height: 47 + 189 = 236.
  const OwnTextLayout one = ownTextLayout(8, 1, 236, 300);
  EXPECT_EQ(one.fontPixels, 33);
  EXPECT_EQ(one.bandHeight, 47);
  EXPECT_EQ(one.symbolHeight, 189);

  // Many lines in a low box: the band stops at half the box and the font shrinks.
  const OwnTextLayout crowded = ownTextLayout(12, 4, 100, 300);
  // The band is capped at half of the 100 px box, with 2 px allowed for rounding, and the font is
  // not shrunk below 8 px.
  EXPECT_LE(crowded.bandHeight, 50 + 2);
  EXPECT_GE(crowded.fontPixels, 8);
  EXPECT_EQ(crowded.symbolHeight, 100 - crowded.bandHeight);

  // The QR code fills the symbol area, centred, and the text sits below it.
  const CodeBitmap qr =
      renderCode(codeOf("qrcode"), QStringLiteral("HELLO"), 20, 20, 300, QStringLiteral("HELLO"));
  ASSERT_TRUE(qr.ok());
  ASSERT_EQ(qr.image.size(), QSize(236, 236));
  // The 189 px square symbol is centred in the 236 px width, so it starts at column 23.
  const int left = (236 - 189) / 2;
  // Row 188 is the last row of the symbol area, so the bottom-left finder pattern reaches down to
  // it. Two columns left of the symbol lie in the light margin.
  EXPECT_TRUE(isDark(qr.image.pixel(left + 1, 188)));  // finder pattern's bottom edge
  EXPECT_FALSE(isDark(qr.image.pixel(left - 2, 100)));
  // Scans the band below the symbol for its topmost dark pixel; the test needs only that some text
  // is drawn there.
  int textTop = 236;
  for (int y = 189; y < 236; ++y)
    for (int x = 0; x < 236; ++x)
      if (isDark(qr.image.pixel(x, y))) textTop = std::min(textTop, y);
  EXPECT_LT(textTop, 236);  // the text is there
  // The band beneath the symbol's left 30 columns stays light, so the text does not extend that
  // far left.
  for (int y = 189; y < 236; ++y)
    for (int x = left; x < left + 30; ++x) ASSERT_FALSE(isDark(qr.image.pixel(x, y)));
}

TEST(CodeLayout, SquareCodesAreSquareAndBarCodesFollowTheBox) {
  // The 40 × 20 box is not square, yet QR and Data Matrix bitmaps come out square.
  const CodeBitmap qr = renderCode(codeOf("qrcode", false), QStringLiteral("square"), 40, 20, 300,
                                   QStringLiteral("square"));
  ASSERT_TRUE(qr.ok());
  EXPECT_EQ(qr.image.width(), qr.image.height());
  const CodeBitmap dm = renderCode(codeOf("datamatrix", false), QStringLiteral("long enough data"),
                                   30, 30, 300, QStringLiteral("long enough data"));
  ASSERT_TRUE(dm.ok());
  EXPECT_EQ(dm.image.width(), dm.image.height());
}

TEST(CodeLayout, MultiLineTextMakesTheBitmapTheBox) {
  const CodeBitmap bitmap = renderCode(codeOf("code128"), QStringLiteral("A1"), 40, 15, 203,
                                       QStringLiteral("第一行\n第二行"));
  ASSERT_TRUE(bitmap.ok());
  // With multi-line text the bitmap takes the full box size rather than being sized to the symbol.
  EXPECT_EQ(bitmap.image.size(), QSize(boxPixels(40, 203, 10), boxPixels(15, 203, 10)));
}

TEST(CodeContent, StandardsDecideWhatIsAccepted) {
  struct Case {
    const char* kind;
    const char* data;
    const char* prepared;  // null when rejected
    const char* reason;
  };
  // A correct check digit is stripped, so 13 and 12 digits prepare to the same 12. A wrong one is
  // rejected. Odd-length ITF gets a leading zero. An empty error string means the data was
  // accepted.
  const Case cases[] = {
      {"ean13", "690123456789", "690123456789", ""},
      {"ean13", "6901234567892", "690123456789", ""},
      {"ean13", "6901234567893", nullptr, "校验位不正确"},
      {"ean13", "69012345678", nullptr, "EAN-13 需 12 或 13 位数字"},
      {"ean13", "69012345678X", nullptr, "EAN-13 需 12 或 13 位数字"},
      {"ean8", "9638507", "9638507", ""},
      {"ean8", "96385074", "9638507", ""},
      {"ean8", "96385075", nullptr, "校验位不正确"},
      {"upca", "036000291452", "03600029145", ""},
      {"upca", "036000291453", nullptr, "校验位不正确"},
      {"itf14", "15400141288763", "1540014128876", ""},
      {"itf14", "15400141288764", nullptr, "校验位不正确"},
      {"itf14", "154001412887", nullptr, "ITF-14 需 13 或 14 位数字"},
      {"interleaved2of5", "123", "0123", ""},
      {"interleaved2of5", "1234", "1234", ""},
      {"interleaved2of5", "12A4", nullptr, "ITF 只能包含数字"},
      {"code39", "ABC-1 $/+%.", "ABC-1 $/+%.", ""},
      {"code39", "abc", nullptr, "Code 39 不支持字符「a」"},
      {"code128", "anything 中", "anything 中", ""},
  };
  for (const Case& c : cases) {
    const PreparedCodeData p =
        prepareCodeData(QString::fromUtf8(c.kind), QString::fromUtf8(c.data));
    EXPECT_EQ(p.error.toStdString(), std::string(c.reason)) << c.kind << " " << c.data;
    if (c.prepared) {
      EXPECT_EQ(p.data.toStdString(), std::string(c.prepared)) << c.data;
    }
  }
}

TEST(CodeErrorTile, BadContentsGiveTheTileAndTheReason) {
  struct Case {
    const char* kind;
    const char* value;
    const char* reason;
  };
  const Case cases[] = {
      {"ean13", "6901234567893", "校验位不正确"},
      {"ean13", "", "EAN-13 需 12 或 13 位数字"},
      {"gs1-128", "ABC", "需写成 (01)… 这种格式"},
      {"gs1-128", "(414)6901234567891", "校验位不正确"},
      {"code128", "中文", "Invalid character in input data (ISO/IEC"},
      {"code39", "abc", "Code 39 不支持字符「a」"},
      {"itf14", "ABC", "ITF-14 需 13 或 14 位数字"},
      {"morse", "SOS", "不支持的条码类型"},
  };
  for (const Case& c : cases) {
    const QString value = QString::fromUtf8(c.value);
    // Each case fails either during data preparation or in the encoder itself, and either way the
    // renderer must return a tile with the reason.
    const CodeBitmap bitmap = renderCode(codeOf(c.kind), value, 40, 12, 300, value);
    EXPECT_FALSE(bitmap.ok()) << c.kind << " " << c.value;
    EXPECT_EQ(bitmap.error.toStdString(), std::string(c.reason)) << c.kind << " " << c.value;
    // The tile fills the box: pale red inside, dashed red outline at the edge.
    ASSERT_EQ(bitmap.image.size(), QSize(472, 142));
    EXPECT_EQ(bitmap.image.pixel(20, 70), qRgb(0xff, 0xf0, 0xf0));
    EXPECT_EQ(bitmap.image.pixel(5, 1), qRgb(0xee, 0x33, 0x33));
  }
  // Even a tiny box gets a tile big enough to see.
  const CodeBitmap tiny =
      renderCode(codeOf("ean13"), QStringLiteral("x"), 0.1, 0.1, 300, QStringLiteral("x"));
  // A 0.1 mm box would round to about 1 px, so the tile is held at a 10 × 10 px minimum.
  EXPECT_EQ(tiny.image.size(), QSize(10, 10));
}

TEST(CodeCache, KeepsTheNewestEntriesInInsertionOrder) {
  CodeBitmapCache cache(3);
  const QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
  for (const char* key : {"a", "b", "c"}) cache.insert(QString::fromUtf8(key), image);
  // A lookup does not renew an entry, so inserting "d" into the full cache of three evicts "a",
  // the oldest insert.
  ASSERT_TRUE(cache.find(QStringLiteral("a")));  // a use does not keep "a" longer
  cache.insert(QStringLiteral("d"), image);
  EXPECT_EQ(cache.size(), 3);
  EXPECT_FALSE(cache.find(QStringLiteral("a")));
  EXPECT_TRUE(cache.find(QStringLiteral("b")));
  EXPECT_TRUE(cache.find(QStringLiteral("d")));
}

TEST(CodeCache, SharedCacheHoldsAtMost300Codes) {
  codeBitmapCache().clear();
  for (int i = 0; i < 310; ++i) {
    const QString value = QStringLiteral("N%1").arg(i);
    // 310 distinct values each add an entry, and the shared cache stops at 300.
    ASSERT_TRUE(renderCode(codeOf("code128", false), value, 30, 10, 150, value).ok());
  }
  EXPECT_EQ(codeBitmapCache().size(), 300);
}

TEST(CodeCache, SameRequestIsEncodedOnceAndTilesAreNotKept) {
  codeBitmapCache().clear();
  const auto code = codeOf("ean13");
  const QString value = QStringLiteral("690123456789");
  const CodeBitmap first = renderCode(code, value, 40, 12, 300, value);
  const CodeBitmap second = renderCode(code, value, 40, 12, 300, value);
  ASSERT_TRUE(first.ok());
  // An equal cacheKey means the second call returned the stored image rather than encoding again.
  EXPECT_EQ(first.image.cacheKey(), second.image.cacheKey());  // the very same pixels
  // Resolution and shown text are both part of the key: changing either one makes a new bitmap.
  const CodeBitmap otherDpi = renderCode(code, value, 40, 12, 203, value);
  EXPECT_NE(first.image.cacheKey(), otherDpi.image.cacheKey());
  const CodeBitmap otherText = renderCode(code, value, 40, 12, 300, QStringLiteral("其他"));
  EXPECT_NE(first.image.cacheKey(), otherText.image.cacheKey());

  const qsizetype before = codeBitmapCache().size();
  // The wrong check digit produces an error tile, and that tile must not be stored, so the cache
  // size is unchanged.
  renderCode(code, QStringLiteral("6901234567893"), 40, 12, 300, QStringLiteral("x"));
  EXPECT_EQ(codeBitmapCache().size(), before);
}

TEST(CodeCache, RenderingFromManyThreadsGivesTheSamePixels) {
  codeBitmapCache().clear();
  QList<int> jobs;
  // 64 jobs over 8 distinct values make threads hit and fill the shared cache at the same time.
  for (int i = 0; i < 64; ++i) jobs.append(i % 8);
  const auto render = [](int i) {
    const QString value = QStringLiteral("THREAD-%1").arg(i);
    return renderCode(codeOf(i % 2 ? "qrcode" : "code128"), value, 30, 15, 300, value).image;
  };
  const QList<QImage> images = QtConcurrent::blockingMapped<QList<QImage>>(jobs, render);
  // The serial renders below run against an emptied cache, so they are fresh encodes to compare
  // pixel for pixel with the concurrent results.
  codeBitmapCache().clear();
  for (int i = 0; i < jobs.size(); ++i) EXPECT_EQ(images[i], render(jobs[i])) << i;
}

}  // namespace
}  // namespace kestrel::render
