// ZPL and TSPL builders.
#include "print/printer_commands.h"

#include "document/json_number.h"
#include "host/base64.h"
#include "render/mono_bitmap.h"
#include "render/units.h"

#include <QPainter>

#include <zlib.h>

#include <algorithm>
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

QString hexField(const QByteArray& bits) {
  return QString::fromLatin1(bits.toHex().toUpper());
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
  uLongf size = compressBound(static_cast<uLong>(bits.size()));
  QByteArray packed(static_cast<qsizetype>(size), Qt::Uninitialized);
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                reinterpret_cast<const Bytef*>(bits.constData()), static_cast<uLong>(bits.size()),
                kZ64Level) != Z_OK)
    return {};
  packed.truncate(static_cast<qsizetype>(size));
  const QString base64 = host::encodeBase64(packed);
  return QStringLiteral(":Z64:") + base64 + u':' + crc16Text(base64);
}

QString buildZpl(const QImage& label, const CommandSettings& s) {
  const PlacedBitmap placed = placeBitmap(label, s);
  const auto& media = s.media;
  QStringList lines;
  lines << QStringLiteral("^XA") << QStringLiteral("^CI28")
        << QStringLiteral("^PW%1").arg(render::mmToDots(s.widthMm, s.dpi))
        << QStringLiteral("^LL%1").arg(render::mmToDots(s.heightMm, s.dpi));
  if (media.type == u"blackmark")
    lines << QStringLiteral("^MNM");
  else if (media.type == u"continuous")
    lines << QStringLiteral("^MNN");
  else
    lines << QStringLiteral("^MNY");
  if (media.thermal == u"transfer")
    lines << QStringLiteral("^MTT");
  else if (media.thermal == u"direct")
    lines << QStringLiteral("^MTD");
  lines << (media.rotation == 180 ? QStringLiteral("^POI") : QStringLiteral("^PON"));
  lines << QStringLiteral("^LH0,0");
  if (s.speed > 0) lines << QStringLiteral("^PR%1").arg(roundHalfUp(s.speed));
  if (s.darkness >= 0)
    lines << QStringLiteral("~SD%1").arg(std::clamp(roundHalfUp(s.darkness * 2), 0, 30));
  const int total = static_cast<int>(placed.mono.bits.size());
  QString data = s.compress ? z64Field(placed.mono.bits) : QString();
  if (data.isEmpty()) data = hexField(placed.mono.bits);
  lines << QStringLiteral("^FO%1,%2^GFA,%3,%3,%4,")
                   .arg(placed.x)
                   .arg(placed.y)
                   .arg(total)
                   .arg(placed.mono.bytesPerRow) +
               data + QStringLiteral("^FS");
  lines << QStringLiteral("^PQ%1,0,1,Y").arg(std::max(1, s.copies));
  lines << QStringLiteral("^XZ");
  return lines.join(u'\n');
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
