// ZPL and TSPL builders.
#include "print/printer_commands.h"

#include "document/json_number.h"
#include "render/mono_bitmap.h"
#include "render/units.h"

#include <QPainter>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace kestrel::print {

namespace {

// zlib level 6: on 1-bit label graphics levels 6 and 9 produce the same size within 1 % while
// 9 costs about twice the time (see bench/), and level 1 is 10–20 % larger.
constexpr int kZ64Level = 6;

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

quint16 crc16(const char* data, qsizetype size) {
  quint16 crc = 0;
  for (qsizetype i = 0; i < size; ++i)
    crc = static_cast<quint16>((crc << 8) ^
                               kCrcTable[((crc >> 8) ^ static_cast<quint8>(data[i])) & 0xff]);
  return crc;
}

void appendCrc(QByteArray& out, quint16 crc) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(crc >> shift) & 15];
}

// ":Z64:" + Base64(zlib(bits)) + ":" + crc of the Base64 text, appended to `out`; false (and
// `out` unchanged) when compression fails.
bool appendZ64(QByteArray& out, const QByteArray& bits) {
  uLongf size = compressBound(static_cast<uLong>(bits.size()));
  QByteArray packed(static_cast<qsizetype>(size), Qt::Uninitialized);
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                reinterpret_cast<const Bytef*>(bits.constData()), static_cast<uLong>(bits.size()),
                kZ64Level) != Z_OK)
    return false;
  packed.truncate(static_cast<qsizetype>(size));
  out += ":Z64:";
  const qsizetype at = out.size();
  out += packed.toBase64();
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
  return QStringLiteral("%1").arg(crc, 4, 16, QLatin1Char('0'));
}

QString z64Field(const QByteArray& bits) {
  QByteArray field;
  if (!appendZ64(field, bits)) return {};
  return QString::fromLatin1(field);
}

QByteArray buildZplBytes(const QImage& label, const CommandSettings& s) {
  const PlacedBitmap placed = placeBitmap(label, s);
  const auto& media = s.media;
  const int total = static_cast<int>(placed.mono.bits.size());
  QByteArray out;
  // Hexadecimal needs two characters a byte; Z64 usually far fewer.
  out.reserve(256 + (s.compress ? total / 2 : total * 2));
  out += "^XA\n^CI28\n^PW";
  appendNumber(out, render::mmToDots(s.widthMm, s.dpi));
  out += "\n^LL";
  appendNumber(out, render::mmToDots(s.heightMm, s.dpi));
  if (media.type == u"blackmark")
    out += "\n^MNM";
  else if (media.type == u"continuous")
    out += "\n^MNN";
  else
    out += "\n^MNY";
  if (media.thermal == u"transfer")
    out += "\n^MTT";
  else if (media.thermal == u"direct")
    out += "\n^MTD";
  out += media.rotation == 180 ? "\n^POI" : "\n^PON";
  out += "\n^LH0,0";
  if (s.speed > 0) {
    out += "\n^PR";
    appendNumber(out, roundHalfUp(s.speed));
  }
  if (s.darkness >= 0) {
    out += "\n~SD";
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
  if (!s.compress || !appendZ64(out, placed.mono.bits)) appendHex(out, placed.mono.bits);
  out += "^FS\n^PQ";
  appendNumber(out, std::max(1, s.copies));
  out += ",0,1,Y\n^XZ";
  return out;
}

QString buildZpl(const QImage& label, const CommandSettings& s) {
  return QString::fromLatin1(buildZplBytes(label, s));
}

QByteArray buildTspl(const QImage& label, const CommandSettings& s) {
  const PlacedBitmap placed = placeBitmap(label, s);
  const auto& media = s.media;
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
  lines << QStringLiteral("BITMAP %1,%2,%3,%4,0,")
               .arg(placed.x)
               .arg(placed.y)
               .arg(placed.mono.bytesPerRow)
               .arg(placed.mono.height);
  QByteArray out = lines.join(QStringLiteral("\r\n")).toUtf8();
  // TSPL burns 0 bits; the spare bits of each row become 1 (white).
  QByteArray bits = placed.mono.bits;
  const int spare = placed.mono.bytesPerRow * 8 - placed.mono.width;
  const quint8 spareMask = static_cast<quint8>((1u << spare) - 1);
  for (qsizetype i = 0; i < bits.size(); ++i)
    bits[i] = static_cast<char>(~static_cast<quint8>(bits[i]));
  if (spare > 0)
    for (int y = 0; y < placed.mono.height; ++y) {
      const qsizetype last = qsizetype(y) * placed.mono.bytesPerRow + placed.mono.bytesPerRow - 1;
      bits[last] = static_cast<char>(static_cast<quint8>(bits[last]) | spareMask);
    }
  out += bits;
  out += QStringLiteral("\r\nPRINT %1,1\r\n").arg(std::max(1, s.copies)).toUtf8();
  return out;
}

QByteArray mediaSenseCommand(const QString& mode, const document::MediaSettings& media) {
  if (mode == u"zpl") return QByteArrayLiteral("~JC\n");
  if (mode != u"tspl") return {};
  if (media.type == u"blackmark") return QByteArrayLiteral("BLINE DETECT\r\n");
  if (media.type == u"continuous") return QByteArrayLiteral("AUTODETECT\r\n");
  return QByteArrayLiteral("GAPDETECT\r\n");
}

}  // namespace kestrel::print
