// ZPL and TSPL builders.
#include "print/printer_commands.h"

#include "document/json_number.h"
#include "print/zlib_compress.h"
#include "render/mono_bitmap.h"
#include "render/units.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace kestrel::print {

namespace {

// Level 7: on 1-bit label graphics as small as zlib's level 6 was (within 1 %) in a third of its
// time; level 6 saves a fifth of the time for 4–9 % more bytes on the wire, and 8 doubles the
// time to save 1 % (bench/printer_commands_bench.cpp).
constexpr int kZ64Level = 7;

// The 1-bit label with the dot position its graphic command is placed at; x and y are never
// negative because placeBitmap clamps them to 0.
struct PlacedBitmap {
  render::MonoBitmap mono;
  int x = 0;
  int y = 0;
};

// Negative offsets shift the picture (the printer cannot place a graphic left of its origin);
// positive offsets are left to the printer's field origin.
PlacedBitmap placeBitmap(const QImage& label, const CommandSettings& s) {
  const int ox = render::mmToDots(s.offsetXMm, s.dpi);
  const int oy = render::mmToDots(s.offsetYMm, s.dpi);
  PlacedBitmap placed;
  placed.x = std::max(0, ox);
  placed.y = std::max(0, oy);
  // A negative offset on either axis redraws the label on a white canvas of the same size, moved
  // up or left by that many dots. Content pushed past the edge is lost, and the uncovered right or
  // bottom strip stays white. That axis is then placed at 0. Example: ox = -8, oy = 12 draws the
  // label at (-8, 0) and places the graphic at (0, 12).
  if (ox < 0 || oy < 0) {
    QImage shifted(label.size(), QImage::Format_ARGB32);
    shifted.fill(Qt::white);
    QPainter painter(&shifted);
    painter.drawImage(QPoint(std::min(0, ox), std::min(0, oy)), label);
    painter.end();
    placed.mono = render::toMonoBitmap(shifted, 160);
  } else {
    placed.mono = render::toMonoBitmap(label, 160);
  }
  return placed;
}

// Uppercase hexadecimal, two characters a byte, straight into `out`.
void appendHex(QByteArray& out, const QByteArray& bits) {
  // Resizes `out` once, then writes through a pointer, high nibble first; byte 0x3C becomes "3C".
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const qsizetype at = out.size();
  out.resize(at + bits.size() * 2);
  char* dst = out.data() + at;
  for (const char c : bits) {
    const auto b = static_cast<quint8>(c);
    *dst++ = kDigits[b >> 4];
    *dst++ = kDigits[b & 15];
  }
}

// CRC-16/XMODEM a byte at a time through a table built once.
constexpr std::array<quint16, 256> kCrcTable = [] {
  // Built at compile time: entry i is the register after shifting the byte i, placed in the high
  // byte, through eight steps of the polynomial.
  std::array<quint16, 256> table{};
  for (int i = 0; i < 256; ++i) {
    auto crc = static_cast<quint16>(i << 8);
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 0x8000) ? static_cast<quint16>((crc << 1) ^ 0x1021)
                           : static_cast<quint16>(crc << 1);
    table[i] = crc;
  }
  return table;
}();

// Starts at 0; the top byte of the register XORed with each input byte selects the table entry.
// For text whose codes are all below 256, this gives the same value as crc16Text's bit-by-bit
// loop.
quint16 crc16(const char* data, qsizetype size) {
  quint16 crc = 0;
  for (qsizetype i = 0; i < size; ++i)
    crc = static_cast<quint16>((crc << 8) ^
                               kCrcTable[((crc >> 8) ^ static_cast<quint8>(data[i])) & 0xff]);
  return crc;
}

// Four lowercase digits, most significant nibble first, with leading zeros kept: 0x0A3F is written
// "0a3f".
void appendCrc(QByteArray& out, quint16 crc) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(crc >> shift) & 15];
}

// Standard Base64 with padding, written straight after what `out` holds.
void appendBase64(QByteArray& out, const quint8* data, size_t size) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const qsizetype at = out.size();
  // Sized for whole four-character groups, padding included, so no further growth is needed. For
  // example, 5 bytes give (5 + 2) / 3 = 2 groups, which is 8 characters.
  out.resize(at + static_cast<qsizetype>((size + 2) / 3 * 4));
  char* dst = out.data() + at;
  size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    const quint32 v = quint32(data[i]) << 16 | quint32(data[i + 1]) << 8 | data[i + 2];
    *dst++ = kAlphabet[v >> 18];
    *dst++ = kAlphabet[(v >> 12) & 63];
    *dst++ = kAlphabet[(v >> 6) & 63];
    *dst++ = kAlphabet[v & 63];
  }
  // The tail: one leftover byte gives two characters and "==", two bytes give three characters and
  // "=". With 5 bytes, the loop ends at i = 3 and `two` is true, so the tail is three characters
  // and one '='.
  if (i < size) {
    const bool two = i + 1 < size;
    const quint32 v = quint32(data[i]) << 16 | (two ? quint32(data[i + 1]) << 8 : 0u);
    *dst++ = kAlphabet[v >> 18];
    *dst++ = kAlphabet[(v >> 12) & 63];
    *dst++ = two ? kAlphabet[(v >> 6) & 63] : '=';
    *dst++ = '=';
  }
}

// ":Z64:" + Base64(zlib(bits)) + ":" + crc of the Base64 text, appended to `out`; false (and
// `out` unchanged) when compression fails.
bool appendZ64(QByteArray& out, const QByteArray& bits) {
  const QByteArray packed = zlibCompress(bits.constData(), bits.size(), kZ64Level);
  // Nothing has been written yet, so on failure `out` is left exactly as it was.
  if (packed.isEmpty()) return false;
  out += ":Z64:";
  const qsizetype at = out.size();
  appendBase64(out, reinterpret_cast<const quint8*>(packed.constData()), size_t(packed.size()));
  // The CRC covers only the Base64 text after ":Z64:", not the prefix.
  const quint16 crc = crc16(out.constData() + at, out.size() - at);
  out += ':';
  appendCrc(out, crc);
  return true;
}

void appendNumber(QByteArray& out, qint64 value) {
  out += QByteArray::number(value);
}

QString decimal(double value) {
  return document::numberText(value);
}

// floor(v + 0.5) rounds halves upward even for negatives: 2.5 gives 3, and -2.5 gives -2.
int roundHalfUp(double v) {
  return static_cast<int>(std::floor(v + 0.5));
}

}  // namespace

QString crc16Text(const QString& text) {
  quint16 crc = 0;
  for (const QChar c : text) {
    crc ^= static_cast<quint16>(c.unicode() << 8);
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 0x8000) ? static_cast<quint16>((crc << 1) ^ 0x1021)
                           : static_cast<quint16>(crc << 1);
  }
  // Pads to four lowercase hexadecimal digits, so 0x00AB is written "00ab".
  return QStringLiteral("%1").arg(crc, 4, 16, QLatin1Char('0'));
}

QString z64Field(const QByteArray& bits) {
  QByteArray field;
  // Returns an empty string on failure, because appendZ64 leaves `field` empty in that case.
  if (!appendZ64(field, bits)) return {};
  return QString::fromLatin1(field);
}

QByteArray buildZplBytes(const QImage& label, const CommandSettings& s) {
  const PlacedBitmap placed = placeBitmap(label, s);
  const auto& media = s.media;
  // The uncompressed byte count of the bitmap. It goes into both count parameters of ^GFA whether
  // the data is sent as hex or Z64.
  const int total = static_cast<int>(placed.mono.bits.size());
  QByteArray out;
  // Hexadecimal needs two characters a byte; Z64 usually far fewer.
  out.reserve(256 + (s.compress ? total / 2 : total * 2));
  out += "^XA\n^CI28\n^PW";
  appendNumber(out, render::mmToDots(s.widthMm, s.dpi));
  out += "\n^LL";
  appendNumber(out, render::mmToDots(s.heightMm, s.dpi));
  // Any media type other than "blackmark" or "continuous", including an empty one, uses ^MNY.
  if (media.type == u"blackmark")
    out += "\n^MNM";
  else if (media.type == u"continuous")
    out += "\n^MNN";
  else
    out += "\n^MNY";
  // For any other thermal value no ^MT is written, and the printer keeps its own setting.
  if (media.thermal == u"transfer")
    out += "\n^MTT";
  else if (media.thermal == u"direct")
    out += "\n^MTD";
  // Only a rotation of exactly 180 inverts the print; every other value prints normally.
  out += media.rotation == 180 ? "\n^POI" : "\n^PON";
  out += "\n^LH0,0";
  // A speed of 0 or less writes no ^PR, leaving the printer's speed unchanged; 3.5 is sent as 4.
  if (s.speed > 0) {
    out += "\n^PR";
    appendNumber(out, roundHalfUp(s.speed));
  }
  if (s.darkness >= 0) {
    out += "\n~SD";
    // Darkness on the 0–15 scale is doubled for ~SD's 0–30 range: 7.5 gives 15, and 20 gives 40,
    // which is clamped to 30. A negative darkness writes no ~SD.
    appendNumber(out, std::clamp(roundHalfUp(s.darkness * 2), 0, 30));
  }
  out += "\n^FO";
  appendNumber(out, placed.x);
  out += ',';
  appendNumber(out, placed.y);
  out += "^GFA,";
  appendNumber(out, total);
  out += ',';
  appendNumber(out, total);
  out += ',';
  appendNumber(out, placed.mono.bytesPerRow);
  out += ',';
  // Falls back to hexadecimal when compression is off or Z64 fails. appendZ64 writes nothing on
  // failure, so the field stays well formed.
  if (!s.compress || !appendZ64(out, placed.mono.bits)) appendHex(out, placed.mono.bits);
  out += "^FS\n^PQ";
  // At least one copy: a `copies` of 0 or less is sent as 1.
  appendNumber(out, std::max(1, s.copies));
  out += ",0,1,Y\n^XZ";
  return out;
}

QString buildZpl(const QImage& label, const CommandSettings& s) {
  return QString::fromLatin1(buildZplBytes(label, s));
}

// Header lines joined with CRLF, then the raw bitmap bytes directly after the BITMAP line's
// trailing comma, then PRINT.
QByteArray buildTspl(const QImage& label, const CommandSettings& s) {
  const PlacedBitmap placed = placeBitmap(label, s);
  const auto& media = s.media;
  // A negative gap is written as 0; it also serves as the black-mark height for BLINE.
  const QString gap = decimal(std::max(0.0, s.gapMm));
  QStringList lines;
  lines << QStringLiteral("SIZE ") + decimal(s.widthMm) + QStringLiteral(" mm,") +
               decimal(s.heightMm) + QStringLiteral(" mm");
  if (media.type == u"blackmark")
    lines << QStringLiteral("BLINE ") + gap + QStringLiteral(" mm,0 mm");
  else if (media.type == u"continuous")
    lines << QStringLiteral("GAP 0 mm,0 mm");
  else
    lines << QStringLiteral("GAP ") + gap + QStringLiteral(" mm,0 mm");
  if (s.speed > 0) lines << QStringLiteral("SPEED %1").arg(roundHalfUp(s.speed));
  if (s.darkness >= 0)
    lines << QStringLiteral("DENSITY %1").arg(std::clamp(roundHalfUp(s.darkness), 0, 15));
  lines << (media.rotation == 180 ? QStringLiteral("DIRECTION 0,0")
                                  : QStringLiteral("DIRECTION 1,0"));
  lines << QStringLiteral("REFERENCE 0,0") << QStringLiteral("CLS");
  // Position in dots, then the row width in bytes and the height in rows. The data follows on the
  // same line with no separator.
  lines << QStringLiteral("BITMAP %1,%2,%3,%4,0,")
               .arg(placed.x)
               .arg(placed.y)
               .arg(placed.mono.bytesPerRow)
               .arg(placed.mono.height);
  QByteArray out = lines.join(QStringLiteral("\r\n")).toUtf8();
  // TSPL burns 0 bits; the spare bits of each row become 1 (white).
  QByteArray bits = placed.mono.bits;
  // The row padding in bits. A width of 203 dots in 26-byte rows gives 208 - 203 = 5 spare bits
  // and a mask of 0x1F, the low five bits. A width that is a multiple of 8 gives 0, and the
  // masking loop is skipped.
  const int spare = placed.mono.bytesPerRow * 8 - placed.mono.width;
  const quint8 spareMask = static_cast<quint8>((1u << spare) - 1);
  for (qsizetype i = 0; i < bits.size(); ++i)
    bits[i] = static_cast<char>(~static_cast<quint8>(bits[i]));
  // Runs after the inversion, so the padding bits end as 1 whatever they held before.
  if (spare > 0)
    for (int y = 0; y < placed.mono.height; ++y) {
      const qsizetype last = qsizetype(y) * placed.mono.bytesPerRow + placed.mono.bytesPerRow - 1;
      bits[last] = static_cast<char>(static_cast<quint8>(bits[last]) | spareMask);
    }
  out += bits;
  // The copy count is sent here, at least 1.
  out += QStringLiteral("\r\nPRINT %1,1\r\n").arg(std::max(1, s.copies)).toUtf8();
  return out;
}

QByteArray mediaSenseCommand(const QString& mode, const document::MediaSettings& media) {
  // ZPL sends ~JC whatever the media; TSPL picks its detection by media type, with gap detection
  // as the default; any other mode returns empty bytes.
  if (mode == u"zpl") return QByteArrayLiteral("~JC\n");
  if (mode != u"tspl") return {};
  if (media.type == u"blackmark") return QByteArrayLiteral("BLINE DETECT\r\n");
  if (media.type == u"continuous") return QByteArrayLiteral("AUTODETECT\r\n");
  return QByteArrayLiteral("GAPDETECT\r\n");
}

}  // namespace kestrel::print
