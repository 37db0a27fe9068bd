// Dates of the formula language: the date value, making dates from parts with spreadsheet-style
// roll-over, the pattern parser, automatic recognition of date texts and the date arithmetic
// the operators use. Dates are local wall-clock times; a flag says whether a time of day counts.
#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace kestrel::data {

struct FormulaDate {
  QDateTime dateTime;  // local time; midnight when hasTime is false
  bool hasTime = false;

  bool operator==(const FormulaDate&) const = default;
};

// Builds a local date and time from parts. A month or day (and an hour, minute or second) outside
// its range rolls into the neighbouring units, so month 13 is January of the next year; years
// 0–99 mean 1900–1999. Non-finite parts or a result outside the years 1–9999 raise "日期无效".
// Parts are truncated toward zero. Throws FormulaError.
FormulaDate makeFormulaDate(double year, double month, double day, double hour = 0,
                            double minute = 0, double second = 0, bool hasTime = false);

// Reads text against a pattern of YYYY, YY, MM, M, DD, D, HH, H, mm, m, ss, s and literal
// characters. The whole trimmed text must match; a month or day that does not exist is no match.
// currentYear fills in the year when the pattern has none.
std::optional<FormulaDate> parseFormulaDatePattern(const QString& text, const QString& pattern,
                                                   int currentYear);
std::optional<FormulaDate> parseFormulaDatePattern(const QString& text, const QString& pattern);

// Automatic recognition: the fixed list of common layouts, then a five-digit spreadsheet serial
// day. Empty or unrecognised text gives nothing.
std::optional<FormulaDate> recognizeFormulaDate(const QString& text);

// Text that, trimmed, contains "-", "/", "." or "年" (or is exactly eight digits) and is
// recognised as a date. Subtraction and comparison treat such text as a date.
bool isDateLikeText(const QString& text);

// The spreadsheet serial day: 1899-12-30 plus the whole part of the number, without a time.
// Throws FormulaError "日期无效" when the result is out of range.
FormulaDate formulaDateFromSerial(double serial);

// "YYYY-MM-DD", or "YYYY-MM-DD HH:mm:ss" with a time of day.
QString formulaDateToText(const FormulaDate& date);

// Whole days from 1970-01-01 00:00 UTC to the date's instant, rounded down.
double formulaDateToEpochDays(const FormulaDate& date);
// Milliseconds since the epoch: what comparisons compare.
qint64 formulaDateInstant(const FormulaDate& date);

// Calendar days from `from` to `to`, times of day ignored.
qint64 formulaCalendarDaysBetween(const FormulaDate& from, const FormulaDate& to);

// The date moved by whole days (the count already truncated), keeping its time of day.
// Throws FormulaError "日期无效" when the result is out of range.
FormulaDate addFormulaDays(const FormulaDate& date, double days);

}  // namespace kestrel::data
