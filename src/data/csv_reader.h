// Reads comma-, semicolon- or tab-separated text from bytes: the text encoding is detected
// (byte-order marks, strict UTF-8, uchardet, then GB18030 for Chinese users), fields may be
// quoted with embedded separators, quotes and line breaks. Every cell is text.
#pragma once

#include "data/spreadsheet.h"

#include <QByteArray>

namespace kestrel::data {

// The text of the bytes and the name of the encoding it was read with.
struct DecodedText {
  QString text;
  QString encoding;
};
DecodedText decodeCsvText(const QByteArray& bytes);

// The separator of the first line: the most frequent of , ; and tab outside quotes (comma
// when none occurs).
QChar detectSeparator(const QString& text);

// One worksheet named `sheetName`.
host::Result<Workbook> readCsv(const QByteArray& bytes, const QString& sheetName);

}  // namespace kestrel::data
