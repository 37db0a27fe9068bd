// Spreadsheet number display: the General format, the fixed-point formats labels use (zero
// padding, decimals, thousands, percent), date-format recognition and date serial numbers.
#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace kestrel::data {

// A number as General shows it in a wide column: up to 15 significant digits, never in
// exponent form for whole numbers (6901234567892 stays 6901234567892, not 6.90123E+12);
// only very small or very large fractions use "1.5E-12".
QString generalNumberText(double value);

// The format code of a built-in number format id, or nothing for ids without a fixed code.
std::optional<QString> builtInNumberFormat(int id);

// True when a number with this format shows a date or time: built-in ids 14-22, 27-36,
// 45-47 and 50-58, or a code with y, m, d, h or s outside quotes and brackets.
bool isDateNumberFormat(int id, const QString& code);

// The text a number shows with a format code. Codes built from 0 # ? , . % and literal text
// are applied; anything else (fractions, exponents, text sections) falls back to General.
QString formatNumber(double value, const QString& code);

// The calendar date of a serial number (1900 system with its phantom 29 February, or the 1904
// system); the fraction (time of day) is dropped. Nothing for serials out of range.
std::optional<QDate> dateFromSerial(double serial, bool date1904 = false);

}  // namespace kestrel::data
