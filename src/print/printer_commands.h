// ZPL and TSPL programs for one label, sent raw or saved as command files. The whole label
// travels as one 1-bit graphic, so the printout matches the preview dot for dot.
#pragma once

#include "print/command_settings.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace kestrel::print {

// ZPL II (Zebra ZPL II Programming Guide: ^GF graphic field, ~SD darkness, ^MN media
// tracking, ^PQ quantity). Lines joined by "\n"; callers append one "\n" when sending.
QString buildZpl(const QImage& label, const CommandSettings& settings);
// The same program as bytes (it is ASCII), built in one buffer: what jobs send and save.
QByteArray buildZplBytes(const QImage& label, const CommandSettings& settings);

// TSPL (TSC TSPL/TSPL2 programming manual: SIZE, GAP/BLINE, BITMAP mode 0, PRINT).
QByteArray buildTspl(const QImage& label, const CommandSettings& settings);

// CRC-16/XMODEM (poly 0x1021, init 0, no reflection, no final XOR) of the text's character
// codes, as four lowercase hexadecimal digits.
QString crc16Text(const QString& text);

// The Z64 data field: ":Z64:" + Base64(zlib(bits)) + ":" + crc; empty when compression fails.
QString z64Field(const QByteArray& bits);

// "zpl", "tspl" or anything else (driver, pdf: nothing).
QByteArray mediaSenseCommand(const QString& mode, const document::MediaSettings& media);

}  // namespace kestrel::print
