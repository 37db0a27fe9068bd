// End to end: `kestrel-cli barcode` writes a PNG that scans back, or the error tile and exit 1.
#include "render/barcode_reader_fixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

namespace kestrel::cli {
namespace {

// Exit code and stderr of one barcode run; exitCode stays -1 when the process does not finish
// within 60 s.
struct CliRun {
  int exitCode = -1;
  QString errors;
};

// Puts the barcode subcommand before args; on a timeout it returns the default CliRun.
CliRun runCli(const QStringList& args) {
  QProcess process;
  process.start(QStringLiteral(KESTREL_CLI), QStringList{QStringLiteral("barcode")} + args);
  if (!process.waitForFinished(60000)) return {};
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

// Each code is rendered at 40×20 mm and 300 dpi, then decoded. The 12-digit EAN-13 comes back with
// its check digit 2 appended, GS1-128 reads as Code 128 with the same digits, and the QR code
// keeps its Chinese text.
TEST(CliBarcode, WritesCodesThatScanBack) {
  QTemporaryDir dir;
  struct Case {
    const char* kind;
    const char* value;
    const char* expected;
    ZXing::BarcodeFormats format;
  };
  const Case cases[] = {
      {"ean13", "690123456789", "6901234567892", ZXing::BarcodeFormat::EAN13},
      {"gs1-128", "0106901234567892", "0106901234567892", ZXing::BarcodeFormat::Code128},
      {"qrcode", "标签 Kestrel", "标签 Kestrel", ZXing::BarcodeFormat::QRCode},
  };
  for (const Case& c : cases) {
    const QString out = dir.filePath(QString::fromUtf8(c.kind) + QStringLiteral(".png"));
    const CliRun run =
        runCli({QStringLiteral("--kind"), QString::fromUtf8(c.kind), QStringLiteral("--value"),
                QString::fromUtf8(c.value), QStringLiteral("--width"), QStringLiteral("40"),
                QStringLiteral("--height"), QStringLiteral("20"), QStringLiteral("--dpi"),
                QStringLiteral("300"), QStringLiteral("--show-text"), QStringLiteral("-o"), out});
    ASSERT_EQ(run.exitCode, 0) << c.kind << run.errors.toStdString();
    const QImage image(out);
    ASSERT_FALSE(image.isNull()) << c.kind;
    // The image goes through the reader fixture's onWhite before it is decoded.
    const QImage label = render::testing::onWhite(image, 40);
    const render::testing::Decoded decoded = render::testing::decodeImage(label, c.format);
    ASSERT_TRUE(decoded.found) << c.kind;
    EXPECT_EQ(decoded.text.toStdString(), std::string(c.expected));
  }
}

// 6901234567893 has the wrong last digit: the first test shows that the check digit for
// 690123456789 is 2. The run fails with exit 1 but still writes a PNG.
TEST(CliBarcode, BadContentWritesTheTileAndFails) {
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("tile.png"));
  const CliRun run =
      runCli({QStringLiteral("--kind"), QStringLiteral("ean13"), QStringLiteral("--value"),
              QStringLiteral("6901234567893"), QStringLiteral("--width"), QStringLiteral("40"),
              QStringLiteral("--height"), QStringLiteral("12"), QStringLiteral("--dpi"),
              QStringLiteral("300"), QStringLiteral("-o"), out});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.errors.contains(QStringLiteral("校验位不正确"))) << run.errors.toStdString();
  const QImage tile(out);
  // 40 mm and 12 mm at 300 dpi: 40 / 25.4 × 300 ≈ 472.4 → 472 pixels, and 12 / 25.4 × 300 ≈ 141.7
  // → 142 pixels.
  ASSERT_EQ(tile.size(), QSize(472, 142));
  // A pixel inside the tile has the tile's light fill colour.
  EXPECT_EQ(tile.pixel(20, 70), qRgb(0xff, 0xf0, 0xf0));
}

// A missing value and size, an unknown kind, and a negative width each exit 2 and leave no file.
TEST(CliBarcode, UsageMistakesWriteNothing) {
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("none.png"));
  const QStringList mistakes[] = {
      {QStringLiteral("--kind"), QStringLiteral("ean13"), QStringLiteral("-o"), out},
      {QStringLiteral("--kind"), QStringLiteral("morse"), QStringLiteral("--value"),
       QStringLiteral("1"), QStringLiteral("--width"), QStringLiteral("10"),
       QStringLiteral("--height"), QStringLiteral("10"), QStringLiteral("--dpi"),
       QStringLiteral("300"), QStringLiteral("-o"), out},
      {QStringLiteral("--kind"), QStringLiteral("qrcode"), QStringLiteral("--value"),
       QStringLiteral("1"), QStringLiteral("--width"), QStringLiteral("-3"),
       QStringLiteral("--height"), QStringLiteral("10"), QStringLiteral("--dpi"),
       QStringLiteral("300"), QStringLiteral("-o"), out},
  };
  for (const QStringList& args : mistakes) {
    EXPECT_EQ(runCli(args).exitCode, 2) << args.join(u' ').toStdString();
    EXPECT_FALSE(QFile::exists(out));
  }
}

}  // namespace
}  // namespace kestrel::cli
