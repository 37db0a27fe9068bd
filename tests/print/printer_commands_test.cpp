// ZPL and TSPL programs: the worked examples, media, offsets, darkness and Z64.
#include "print/printer_commands.h"
#include "host/base64.h"
#include "print/calibration_page.h"
#include "render/mono_bitmap.h"

#include <zlib.h>

#include <gtest/gtest.h>

using namespace kestrel::print;
using namespace Qt::StringLiterals;

namespace {

// Tests the ZPL and TSPL programs built from a rendered label image. Most tests print a 60 × 40 mm
// label at 203 dpi, which is 480 × 320 dots, from a white image with a few black pixels, and
// compare the program text or bytes. The compressed ZPL graphic is unpacked with zlib and compared
// with the renderer's mono bitmap.
QImage whiteLabel(int w = 480, int h = 320) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(Qt::white);
  return image;
}

CommandSettings example() {
  CommandSettings s;
  s.widthMm = 60;
  s.heightMm = 40;
  s.dpi = 203;
  s.darkness = 8;
  return s;
}

// Unpacks into a buffer of the expected size, then trims it to what zlib wrote; a zlib error gives
// an empty array, which fails the comparison.
QByteArray inflate(const QByteArray& packed, qsizetype expected) {
  QByteArray out(expected, '\0');
  uLongf size = static_cast<uLongf>(expected);
  if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                 reinterpret_cast<const Bytef*>(packed.constData()),
                 static_cast<uLong>(packed.size())) != Z_OK)
    return {};
  out.truncate(static_cast<qsizetype>(size));
  return out;
}

}  // namespace

TEST(Zpl, WorkedExampleLineByLine) {
  const QStringList lines = buildZpl(whiteLabel(), example()).split(u'\n');
  ASSERT_EQ(lines.size(), 11);
  // Darkness 8 becomes ~SD16: the ZPL value is twice the setting.
  const QStringList head = {u"^XA"_s,  u"^CI28"_s, u"^PW480"_s, u"^LL320"_s,
                            u"^MNY"_s, u"^PON"_s,  u"^LH0,0"_s, u"~SD16"_s};
  EXPECT_EQ(lines.mid(0, 8), head);
  // 480 dots make 60 bytes a row, so the graphic is 60 × 320 = 19200 bytes, written as 38400 hex
  // digits.
  const QString prefix = u"^FO0,0^GFA,19200,19200,60,"_s;
  ASSERT_TRUE(lines[8].startsWith(prefix));
  ASSERT_TRUE(lines[8].endsWith(u"^FS"_s));
  const QString hex = lines[8].mid(prefix.size(), lines[8].size() - prefix.size() - 3);
  EXPECT_EQ(hex.size(), 38400);
  // White pixels are 0 bits in ZPL.
  EXPECT_EQ(hex, QString(38400, u'0'));
  EXPECT_EQ(lines[9], u"^PQ1,0,1,Y"_s);
  EXPECT_EQ(lines[10], u"^XZ"_s);
}

TEST(Tspl, WorkedExampleBytes) {
  const QByteArray program = buildTspl(whiteLabel(), example());
  const QByteArray header =
      "SIZE 60 mm,40 mm\r\nGAP 2 mm,0 mm\r\nDENSITY 8\r\nDIRECTION 1,0\r\nREFERENCE 0,0\r\nCLS\r\n"
      "BITMAP 0,0,60,320,0,";
  ASSERT_TRUE(program.startsWith(header));
  const QByteArray trailer = "\r\nPRINT 1,1\r\n";
  ASSERT_TRUE(program.endsWith(trailer));
  const QByteArray bits =
      program.mid(header.size(), program.size() - header.size() - trailer.size());
  // TSPL sends the same 19200 bytes raw, and there white is a 1 bit, so white is 0xFF.
  EXPECT_EQ(bits, QByteArray(19200, '\xFF'));
}

TEST(PrinterCommands, MediaRotationDarknessAndSpeed) {
  struct Case {
    const char* type;
    double rotation;
    const char* thermal;
    double darkness;
    double speed;
    QStringList zplHas;
    QStringList zplLacks;
    QByteArray tsplHas;
  };
  // The second case turns everything on: rotation 180 gives ^POI, darkness 15 gives ~SD30. With
  // darkness -1 neither ~SD nor DENSITY is written, and speed 2.5 rounds to ^PR3.
  const Case cases[] = {
      {"continuous", 0, "", 8, 0, {u"^MNN"_s}, {u"^MTT"_s, u"^PR"_s}, "GAP 0 mm,0 mm"},
      {"blackmark",
       180,
       "transfer",
       15,
       4,
       {u"^MNM"_s, u"^POI"_s, u"^MTT"_s, u"~SD30"_s, u"^PR4"_s},
       {},
       "BLINE 3.5 mm,0 mm"},
      {"gap", 180, "direct", -1, 2.5, {u"^MTD"_s, u"^PR3"_s}, {u"~SD"_s}, "DIRECTION 0,0"},
      {"gap", 0, "", 15, 0, {u"~SD30"_s}, {}, "DENSITY 15"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    CommandSettings s = example();
    s.media.type = QString::fromLatin1(c.type);
    s.media.rotation = c.rotation;
    s.media.thermal = QString::fromLatin1(c.thermal);
    s.darkness = c.darkness;
    s.speed = c.speed;
    s.gapMm = 3.5;
    const QStringList zpl = buildZpl(whiteLabel(), s).split(u'\n');
    for (const QString& has : c.zplHas)
      EXPECT_TRUE(std::any_of(zpl.begin(), zpl.end(), [&](const QString& l) { return l == has; }))
          << has.toStdString();
    // Absences are checked by prefix, so any ~SD or ^PR value counts.
    for (const QString& lacks : c.zplLacks)
      EXPECT_FALSE(std::any_of(zpl.begin(), zpl.end(), [&](const QString& l) {
        return l.startsWith(lacks);
      })) << lacks.toStdString();
    const QByteArray tspl = buildTspl(whiteLabel(), s);
    EXPECT_TRUE(tspl.contains(c.tsplHas)) << c.tsplHas.constData();
    EXPECT_EQ(tspl.contains("DENSITY"), c.darkness >= 0);
  }
}

TEST(PrinterCommands, OffsetsShiftOrPlaceTheGraphic) {
  QImage label = whiteLabel(16, 1);
  label.setPixel(8, 0, qRgb(0, 0, 0));
  CommandSettings s = example();
  s.offsetXMm = -1;  // 8 dots at 203 dpi
  const QString left = buildZpl(label, s);
  // The left shift keeps the origin at 0,0 and moves the bits instead: the dot at 8 lands at 0,
  // giving bytes 80 00.
  EXPECT_TRUE(left.contains(u"^FO0,0^GFA,2,2,2,8000^FS"_s)) << left.toStdString();
  s.offsetXMm = 1;
  const QString right = buildZpl(label, s);
  // The right shift moves the field origin to 8 and leaves the bits as they were.
  EXPECT_TRUE(right.contains(u"^FO8,0^GFA,2,2,2,0080^FS"_s)) << right.toStdString();
  s.offsetXMm = 0;
  s.offsetYMm = 1;
  EXPECT_TRUE(buildTspl(label, s).contains("BITMAP 0,8,2,1,0,"));
}

TEST(PrinterCommands, SpareBitsAreWhiteInTspl) {
  QImage label(10, 1, QImage::Format_ARGB32);
  label.fill(Qt::black);
  const QByteArray tspl = buildTspl(label, example());
  // 17 skips the BITMAP header. Ten black pixels take two bytes; black is 0 in TSPL, and the six
  // spare bits of the second byte are set like white, giving 0x3F.
  const qsizetype at = tspl.indexOf("BITMAP 0,0,2,1,0,") + 17;
  EXPECT_EQ(static_cast<quint8>(tspl[at]), 0x00);
  EXPECT_EQ(static_cast<quint8>(tspl[at + 1]), 0x3F);
}

TEST(Z64, InflatesToTheSameBitsWithAChecksum) {
  QImage label = whiteLabel();
  // A sparse dot pattern gives data that is not uniform yet compresses well.
  for (int y = 0; y < 320; y += 3)
    for (int x = 0; x < 480; x += 7) label.setPixel(x, y, qRgb(0, 0, 0));
  CommandSettings s = example();
  s.compress = true;
  const QString zpl = buildZpl(label, s);
  const qsizetype start = zpl.indexOf(u":Z64:"_s);
  ASSERT_GT(start, 0);
  EXPECT_TRUE(zpl.contains(u"^GFA,19200,19200,60,:Z64:"_s));
  // Between :Z64: and ^FS come the base64 data, a colon and the CRC of the base64 text.
  const QString field = zpl.mid(start + 5, zpl.indexOf(u"^FS"_s) - start - 5);
  const qsizetype colon = field.lastIndexOf(u':');
  const QString base64 = field.left(colon);
  EXPECT_EQ(field.mid(colon + 1), crc16Text(base64));
  const auto packed = kestrel::host::decodeBase64(base64);
  ASSERT_TRUE(packed.ok());
  EXPECT_EQ(inflate(packed.value(), 19200), kestrel::render::toMonoBitmap(label).bits);
  // The compressed field must be under a tenth of the 38400 hex digits the plain graphic needs.
  EXPECT_LT(field.size() * 10, 38400);
}

TEST(Z64, Crc16IsXmodemInLowercaseHex) {
  // 31c3 is the standard CRC-16/XMODEM check value for this input; the text is padded to four
  // digits even for no input.
  EXPECT_EQ(crc16Text(u"123456789"_s), u"31c3"_s);
  EXPECT_EQ(crc16Text(QString()), u"0000"_s);
  EXPECT_EQ(crc16Text(u"A"_s).size(), 4);
}

TEST(PrinterCommands, MediaSensing) {
  kestrel::document::MediaSettings media;
  EXPECT_EQ(mediaSenseCommand(u"zpl"_s, media), QByteArray("~JC\n"));
  EXPECT_EQ(mediaSenseCommand(u"tspl"_s, media), QByteArray("GAPDETECT\r\n"));
  media.type = u"blackmark"_s;
  // TSPL picks the sensing command by media type, gap detection being the default; driver mode
  // sends nothing.
  EXPECT_EQ(mediaSenseCommand(u"tspl"_s, media), QByteArray("BLINE DETECT\r\n"));
  media.type = u"continuous"_s;
  EXPECT_EQ(mediaSenseCommand(u"tspl"_s, media), QByteArray("AUTODETECT\r\n"));
  EXPECT_TRUE(mediaSenseCommand(u"driver"_s, media).isEmpty());
}

TEST(CalibrationPage, FramesTriangleAndSize) {
  const QImage page = renderCalibrationPage(60, 40, 203, u"Zebra"_s);
  ASSERT_EQ(page.size(), QSize(480, 320));
  const auto mono = kestrel::render::toMonoBitmap(page);
  EXPECT_TRUE(mono.pixel(0, 160));    // outer frame, left edge
  EXPECT_TRUE(mono.pixel(479, 160));  // right edge
  EXPECT_TRUE(mono.pixel(40, 36));    // inside the direction triangle (≈5 mm, 4.5 mm)
  EXPECT_FALSE(mono.pixel(62, 62));   // beyond its hypotenuse
  EXPECT_TRUE(mono.pixel(240, 160));  // centre cross
}
