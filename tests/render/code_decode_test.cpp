// Every symbology, at the resolutions labels print at and in several box sizes, must scan back
// to exactly the data it encodes.
#include "render/barcode_reader_fixture.h"

#include "render/code_kinds.h"
#include "render/code_renderer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSet>

namespace kestrel::render {
namespace {

using testing::decodeImage;
using testing::onWhite;

// One symbology case: `value` is what the label holds and `expected` is what a reader must return.
// The two differ where the encoder completes or normalises the data. For example, EAN-13
// "690123456789" comes back with its check digit as "6901234567892", ITF "12345" gains a leading
// zero to reach even length, and a bracketed GS1 string comes back without brackets.
struct DecodeCase {
  const char* kind;
  const char* value;
  const char* expected;  // what a reader returns
  ZXing::BarcodeFormats format;
  // Three width × height boxes in millimetres, rendered in turn; the 2D kinds include non-square
  // boxes such as 25 × 20 and 12 × 30.
  double boxes[3][2];  // mm
};

const DecodeCase kCases[] = {
    {"code128",
     "Kestrel-128 ok",
     "Kestrel-128 ok",
     ZXing::BarcodeFormat::Code128,
     {{40, 12}, {60, 20}, {30, 8}}},
    // Readers give the element string without brackets; the last AI runs to the end.
    {"gs1-128",
     "01069012345678921726102110BATCH",
     "01069012345678921726102110BATCH",
     ZXing::BarcodeFormat::Code128,
     {{60, 15}, {80, 20}, {50, 12}}},
    {"gs1-128",
     "(01)6901234567892",
     "0106901234567892",
     ZXing::BarcodeFormat::Code128,
     {{40, 12}, {60, 20}, {35, 10}}},
    {"ean13",
     "690123456789",
     "6901234567892",
     ZXing::BarcodeFormat::EAN13,
     {{40, 12}, {30, 20}, {25, 10}}},
    {"ean13",
     "6901234567892",
     "6901234567892",
     ZXing::BarcodeFormat::EAN13,
     {{40, 12}, {30, 20}, {25, 10}}},
    {"ean8", "1234567", "12345670", ZXing::BarcodeFormat::EAN8, {{40, 12}, {22, 15}, {20, 8}}},
    {"ean8", "96385074", "96385074", ZXing::BarcodeFormat::EAN8, {{40, 12}, {22, 15}, {20, 8}}},
    {"upca",
     "03600029145",
     "036000291452",
     ZXing::BarcodeFormat::UPCA,
     {{40, 12}, {30, 20}, {25, 10}}},
    {"code39",
     "CODE-39 $/+%",
     "CODE-39 $/+%",
     ZXing::BarcodeFormat::Code39,
     {{60, 12}, {80, 20}, {50, 10}}},
    {"code93",
     "Code 93 mixed",
     "Code 93 mixed",
     ZXing::BarcodeFormat::Code93,
     {{50, 12}, {60, 20}, {40, 10}}},
    {"interleaved2of5",
     "12345",
     "012345",
     ZXing::BarcodeFormat::ITF,
     {{40, 12}, {30, 20}, {20, 8}}},
    {"interleaved2of5",
     "00123456",
     "00123456",
     ZXing::BarcodeFormat::ITF,
     {{40, 12}, {30, 20}, {25, 8}}},
    {"itf14",
     "1234567890123",
     "12345678901231",
     ZXing::BarcodeFormat::ITF,
     {{60, 15}, {50, 20}, {45, 12}}},
    {"itf14",
     "15400141288763",
     "15400141288763",
     ZXing::BarcodeFormat::ITF,
     {{60, 15}, {50, 20}, {45, 12}}},
    {"qrcode",
     "https://example.com/产品?id=42",
     "https://example.com/产品?id=42",
     ZXing::BarcodeFormat::QRCode,
     {{15, 15}, {25, 20}, {12, 30}}},
    {"datamatrix",
     "DM 数据 123",
     "DM 数据 123",
     ZXing::BarcodeFormat::DataMatrix,
     {{15, 15}, {25, 20}, {12, 30}}},
    {"pdf417",
     "PDF417 内容 ABC",
     "PDF417 内容 ABC",
     ZXing::BarcodeFormat::PDF417,
     {{40, 12}, {60, 20}, {50, 15}}},
    {"azteccode",
     "Aztec 码 42",
     "Aztec 码 42",
     ZXing::BarcodeFormat::Aztec,
     {{15, 15}, {25, 20}, {12, 30}}},
};

// Each case is rendered at 3 resolutions × 3 boxes × readable text on and off, giving 18 scans per
// case. `covered` gathers every kind seen, so the loop at the end fails for any kind in
// codeKinds() that has no case here.
TEST(CodeDecode, EveryKindScansBackAtEveryResolution) {
  QSet<QString> covered;
  for (const DecodeCase& c : kCases) {
    const QString kind = QString::fromUtf8(c.kind);
    covered.insert(kind);
    for (const double dpi : {203.0, 300.0, 600.0}) {
      for (const auto& box : c.boxes) {
        for (const bool showText : {true, false}) {
          document::BarcodeProps code;
          code.kind = kind;
          code.showText = showText;
          const QString value = QString::fromUtf8(c.value);
          // The value is passed both as the data and as the text to show, so the readable line
          // matches what is encoded.
          const CodeBitmap bitmap = renderCode(code, value, box[0], box[1], dpi, value);
          SCOPED_TRACE(QStringLiteral("%1 %2 at %3 dpi in %4 x %5 mm, text %6")
                           .arg(kind, value)
                           .arg(dpi)
                           .arg(box[0])
                           .arg(box[1])
                           .arg(showText)
                           .toStdString());
          // Without a bitmap there is nothing to scan, so this stops the test rather than going on
          // to a decode that can only fail.
          ASSERT_TRUE(bitmap.ok()) << bitmap.error.toStdString();
          // The bitmap has no quiet zone of its own; on a label the space around the box
          // gives it one.
          const QImage label = onWhite(bitmap.image, int(dpi / 254 * 30));
          // The reader is limited to the case's own format, so a symbol that only decodes as some
          // other symbology counts as unreadable.
          const testing::Decoded decoded = decodeImage(label, c.format);
          // The picture is named only by kind, so a later failure of the same kind overwrites the
          // earlier one in the temp directory.
          if (!decoded.found) {
            // Keep what the reader saw, to look at.
            const QString path =
                QDir::temp().filePath(QStringLiteral("unreadable-%1.png").arg(kind));
            label.save(path);
            FAIL() << "unreadable, saved as " << path.toStdString();
          }
          // The whole returned text must match exactly, check digits and padding included, not
          // just a prefix.
          EXPECT_EQ(decoded.text.toStdString(), std::string(c.expected));
          // GS1-128 must also report the "]C1" symbology identifier, which marks the symbol as GS1
          // data rather than plain Code 128 carrying the same digits.
          if (kind == u"gs1-128") {
            EXPECT_EQ(decoded.symbology.toStdString(), "]C1");
          }
        }
      }
    }
  }
  // The coverage check runs after all decoding, so one missing kind is reported without hiding
  // decode failures of the others.
  for (const CodeKind& k : codeKinds())
    EXPECT_TRUE(covered.contains(k.kind)) << k.kind.toStdString();
}

// The encoded value stays fixed at "6901234567892" while the shown text varies: a caption, two
// lines, Chinese text. Every scan must still return that value, so the printed text never leaks
// into the data.
TEST(CodeDecode, AlternateAndMultiLineTextsLeaveTheDataIntact) {
  struct Case {
    const char* kind;
    const char* text;
    ZXing::BarcodeFormats format;
  };
  const Case cases[] = {{"ean13", "商品 6901234567892", ZXing::BarcodeFormat::EAN13},
                        {"code128", "第一行\n第二行", ZXing::BarcodeFormat::Code128},
                        {"qrcode", "扫码查看\n第二行", ZXing::BarcodeFormat::QRCode},
                        {"pdf417", "说明文字", ZXing::BarcodeFormat::PDF417}};
  for (const Case& c : cases) {
    document::BarcodeProps code;
    code.kind = QString::fromUtf8(c.kind);
    const QString value = QStringLiteral("6901234567892");
    // The last argument is the text printed under the code; here it differs from the value being
    // encoded.
    const CodeBitmap bitmap = renderCode(code, value, 40, 20, 300, QString::fromUtf8(c.text));
    ASSERT_TRUE(bitmap.ok()) << c.kind;
    const testing::Decoded decoded = decodeImage(onWhite(bitmap.image, 40), c.format);
    ASSERT_TRUE(decoded.found) << c.kind;
    EXPECT_EQ(decoded.text, value) << c.kind;
  }
}

}  // namespace
}  // namespace kestrel::render
