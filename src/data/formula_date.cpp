// Dates of the formula language: construction with roll-over, the pattern parser, automatic
// recognition and day arithmetic.
#include "data/formula_date.h"

#include "data/formula_error.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <array>
#include <cmath>

namespace kestrel::data {

namespace {

// All date failures share this one message; parseFormulaDatePattern catches it and turns it into
// no match.
[[noreturn]] void throwInvalidDate() {
  throw FormulaError(QStringLiteral("日期无效"));
}

// Rounds toward negative infinity where C++ division truncates. floorDiv(-1, 12) is -1 where -1 /
// 12 is 0, and floorMod(-1, 12) is 11, so month index -1 rolls to November of the year before.
qint64 floorDiv(qint64 a, qint64 b) {
  qint64 q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}
qint64 floorMod(qint64 a, qint64 b) {
  return a - floorDiv(a, b) * b;
}

// Proleptic Gregorian day numbers with a year 0, so roll-over arithmetic never meets Qt's missing
// year 0 before the final range check (after H. Hinnant's civil calendar algorithms).
qint64 daysFromCivil(qint64 y, qint64 m, qint64 d) {
  // Counting years from March puts the leap day at the end of the computation year. Trace for
  // 1970-01-01: y=1969, era=4, yoe=369, doy=306, doe=135080, and 4*146097+135080-719468 gives 0.
  y -= m <= 2 ? 1 : 0;
  const qint64 era = floorDiv(y, 400);
  const qint64 yoe = y - era * 400;
  const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;  // days since 1970-01-01
}

struct Civil {
  qint64 year;
  int month;
  int day;
};

// Inverse of daysFromCivil: day 0 gives {1970, 1, 1}. The year can fall outside Qt's range here;
// the caller checks it.
Civil civilFromDays(qint64 z) {
  z += 719468;
  const qint64 era = floorDiv(z, 146097);
  const qint64 doe = z - era * 146097;
  const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const qint64 mp = (5 * doy + 2) / 153;
  const int d = int(doy - (153 * mp + 2) / 5 + 1);
  const int m = int(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

// Beyond this no part can land a result inside the supported years, and products stay in range.
constexpr double kPartLimit = 1e13;

// Truncates toward zero, so 2.9 gives 2 and -2.9 gives -2. The 1e13 bound keeps hour*3600 below
// qint64's limit.
qint64 truncatedPart(double v) {
  if (!std::isfinite(v) || std::fabs(v) > kPartLimit) throwInvalidDate();
  return qint64(std::trunc(v));
}

// secondsOfDay must lie in [0, 86400); makeFormulaDate passes floorMod(seconds, 86400) and
// formulaDateFromSerial passes 0.
FormulaDate dateFromEpochDays(qint64 days, qint64 secondsOfDay, bool hasTime) {
  const Civil c = civilFromDays(days);
  if (c.year < 1 || c.year > 9999) throwInvalidDate();
  const QDate date(int(c.year), c.month, c.day);
  const QTime time(int(secondsOfDay / 3600), int(secondsOfDay / 60 % 60), int(secondsOfDay % 60));
  return {QDateTime(date, time), hasTime};
}

bool isAsciiDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}

// Length of the month taken as the difference of two day numbers, so February 2024 has 29 days and
// February 2025 has 28.
bool isDaysInMonth(qint64 year, int month, int day) {
  const qint64 start = daysFromCivil(year, month, 1);
  const qint64 next =
      month == 12 ? daysFromCivil(year + 1, 1, 1) : daysFromCivil(year, month + 1, 1);
  return day >= 1 && day <= next - start;
}

enum class Field { Year4, Year2, Month2, Month1, Day2, Day1, Hour2, Hour1, Min2, Min1, Sec2, Sec1 };

struct PatternPiece {
  bool literal = false;
  QChar character;
  Field field = Field::Year4;
};

// Tokens are tried in array order, so each longer token beats its shorter prefix ("YYYY" before
// "YY", "MM" before "M"). Case matters: M is month and m is minute. Any other character, including
// a stray "Y" after "YY" in "YYY", becomes a literal.
QList<PatternPiece> readPattern(const QString& pattern) {
  static const std::array<std::pair<QStringView, Field>, 12> kTokens = {{
      {u"YYYY", Field::Year4},
      {u"YY", Field::Year2},
      {u"MM", Field::Month2},
      {u"M", Field::Month1},
      {u"DD", Field::Day2},
      {u"D", Field::Day1},
      {u"HH", Field::Hour2},
      {u"H", Field::Hour1},
      {u"mm", Field::Min2},
      {u"m", Field::Min1},
      {u"ss", Field::Sec2},
      {u"s", Field::Sec1},
  }};
  QList<PatternPiece> pieces;
  qsizetype i = 0;
  while (i < pattern.size()) {
    bool matched = false;
    for (const auto& [token, field] : kTokens) {
      if (QStringView(pattern).mid(i).startsWith(token)) {
        pieces.append({false, QChar(), field});
        i += token.size();
        matched = true;
        break;
      }
    }
    if (!matched) pieces.append({true, pattern[i++], Field::Year4});
  }
  return pieces;
}

// Reads `count` digits exactly, or one-or-two digits when flexible.
std::optional<int> readDigits(const QString& text, qsizetype& i, int count, bool flexible) {
  // Flexible reading ignores count and takes up to two digits greedily. "M" against "12/" takes
  // 12, and against "1/" takes 1.
  int taken = 0;
  int value = 0;
  const int most = flexible ? 2 : count;
  while (taken < most && i < text.size() && isAsciiDigit(text[i])) {
    value = value * 10 + (text[i].unicode() - u'0');
    ++i;
    ++taken;
  }
  if (flexible ? taken == 0 : taken != count) return std::nullopt;
  return value;
}

}  // namespace

FormulaDate makeFormulaDate(double year, double month, double day, double hour, double minute,
                            double second, bool hasTime) {
  // Example (2024, 14, 31): m=13, y becomes 2025 and the month February, and Feb 1 2025 plus 30
  // days is 2025-03-03.
  qint64 y = truncatedPart(year);
  const qint64 m = truncatedPart(month) - 1;
  const qint64 d = truncatedPart(day);
  const qint64 seconds =
      truncatedPart(hour) * 3600 + truncatedPart(minute) * 60 + truncatedPart(second);
  // The 0–99 mapping comes before the month roll-over, so year 99 with month 13 becomes January
  // 2000.
  if (y >= 0 && y <= 99) y += 1900;
  y += floorDiv(m, 12);
  const qint64 monthInYear = floorMod(m, 12) + 1;
  // Bounding the year keeps daysFromCivil's arithmetic small before dateFromEpochDays applies the
  // real 1–9999 check.
  if (y < -100000 || y > 100000) throwInvalidDate();
  // Seconds beyond a day, or negative ones, carry into whole days, so hour -1 lands at 23:00 on
  // the day before.
  const qint64 days = daysFromCivil(y, monthInYear, 1) + (d - 1) + floorDiv(seconds, 86400);
  return dateFromEpochDays(days, floorMod(seconds, 86400), hasTime);
}

std::optional<FormulaDate> parseFormulaDatePattern(const QString& rawText, const QString& pattern,
                                                   int currentYear) {
  // Unlike makeFormulaDate, a nonexistent day such as February 30 is rejected here rather than
  // rolled over.
  const QString text = rawText.trimmed();
  std::optional<int> year4, year2, month, day, hour, minute, second;
  qsizetype i = 0;
  for (const PatternPiece& piece : readPattern(pattern)) {
    if (piece.literal) {
      if (i >= text.size() || text[i] != piece.character) return std::nullopt;
      ++i;
      continue;
    }
    std::optional<int>* target = nullptr;
    int count = 2;
    bool flexible = false;
    switch (piece.field) {
      case Field::Year4:
        target = &year4, count = 4;
        break;
      case Field::Year2:
        target = &year2;
        break;
      case Field::Month2:
        target = &month;
        break;
      case Field::Month1:
        target = &month, flexible = true;
        break;
      case Field::Day2:
        target = &day;
        break;
      case Field::Day1:
        target = &day, flexible = true;
        break;
      case Field::Hour2:
        target = &hour;
        break;
      case Field::Hour1:
        target = &hour, flexible = true;
        break;
      case Field::Min2:
        target = &minute;
        break;
      case Field::Min1:
        target = &minute, flexible = true;
        break;
      case Field::Sec2:
        target = &second;
        break;
      case Field::Sec1:
        target = &second, flexible = true;
        break;
    }
    const std::optional<int> value = readDigits(text, i, count, flexible);
    if (!value) return std::nullopt;
    *target = value;
  }
  // Characters left after the last piece mean no match, so "2025-10-25x" fails every pattern.
  if (i != text.size()) return std::nullopt;

  // YY means 2000 plus the two digits, so "251025" with "YYMMDD" is 2025-10-25. A YYYY value under
  // 100 such as 0005 still goes through makeFormulaDate's 0–99 mapping and gives 1905.
  const int y = year4 ? *year4 : year2 ? 2000 + *year2 : currentYear;
  const int mo = month.value_or(1);
  const int d = day.value_or(1);
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || !isDaysInMonth(y, mo, d)) return std::nullopt;
  try {
    // The result carries a time of day only when the pattern read an hour; absent minutes and
    // seconds count as 0.
    return makeFormulaDate(y, mo, d, hour.value_or(0), minute.value_or(0), second.value_or(0),
                           hour.has_value());
  } catch (const FormulaError&) {
    return std::nullopt;
  }
}

std::optional<FormulaDate> parseFormulaDatePattern(const QString& text, const QString& pattern) {
  return parseFormulaDatePattern(text, pattern, QDate::currentDate().year());
}

std::optional<FormulaDate> recognizeFormulaDate(const QString& rawText) {
  static const std::array<QStringView, 20> kPatterns = {
      u"YYYY-MM-DD HH:mm:ss",
      u"YYYY/MM/DD HH:mm:ss",
      u"YYYY-M-D HH:mm:ss",
      u"YYYY/M/D HH:mm:ss",
      u"YYYY-MM-DD HH:mm",
      u"YYYY/MM/DD HH:mm",
      u"YYYY-M-D HH:mm",
      u"YYYY/M/D HH:mm",
      u"YYYY-MM-DD",
      u"YYYY/MM/DD",
      u"YYYY.MM.DD",
      u"YYYY-M-D",
      u"YYYY/M/D",
      u"YYYY.M.D",
      u"YYYYMMDD",
      u"YYYY年M月D日",
      u"YYYY年MM月DD日",
      u"YYMMDD",
      u"DD.MM.YYYY",
      u"MM/DD/YYYY",
  };
  // Patterns are tried in list order and the first full match wins; whole-text matching keeps
  // "YYYYMMDD" from claiming six-digit texts meant for "YYMMDD".
  const QString text = rawText.trimmed();
  if (text.isEmpty()) return std::nullopt;
  const int currentYear = QDate::currentDate().year();
  for (QStringView pattern : kPatterns) {
    if (auto date = parseFormulaDatePattern(text, pattern.toString(), currentYear)) return date;
  }
  // Five digits with an optional fraction: a spreadsheet serial day as pasted from Excel.
  qsizetype digits = 0;
  while (digits < text.size() && isAsciiDigit(text[digits])) ++digits;
  // Exactly five leading digits, optionally followed by "." and at least one digit. The fraction
  // is dropped, so "45000.5" is read as serial 45000.
  if (digits != 5) return std::nullopt;
  if (digits < text.size()) {
    if (text[digits] != u'.' || digits + 1 == text.size()) return std::nullopt;
    for (qsizetype i = digits + 1; i < text.size(); ++i) {
      if (!isAsciiDigit(text[i])) return std::nullopt;
    }
  }
  return formulaDateFromSerial(text.left(5).toInt());
}

bool isDateLikeText(const QString& rawText) {
  const QString text = rawText.trimmed();
  // This cheap screen comes first, so plain numbers like "45000" are not date-like even though
  // recognizeFormulaDate would accept them; only eight all-digit characters pass without a
  // separator.
  bool looksLikeDate =
      text.contains(u'-') || text.contains(u'/') || text.contains(u'.') || text.contains(u'年');
  if (!looksLikeDate && text.size() == 8) {
    looksLikeDate = std::all_of(text.begin(), text.end(), isAsciiDigit);
  }
  return looksLikeDate && recognizeFormulaDate(text).has_value();
}

FormulaDate formulaDateFromSerial(double serial) {
  if (!std::isfinite(serial) || std::fabs(serial) > kPartLimit) throwInvalidDate();
  // The whole part is added to day number of 1899-12-30, and the range check happens in
  // dateFromEpochDays.
  return dateFromEpochDays(daysFromCivil(1899, 12, 30) + qint64(std::trunc(serial)), 0, false);
}

QString formulaDateToText(const FormulaDate& date) {
  const QDate d = date.dateTime.date();
  // Each part is zero-padded, so year 5 prints as "0005".
  QString text = QStringLiteral("%1-%2-%3")
                     .arg(d.year(), 4, 10, QLatin1Char('0'))
                     .arg(d.month(), 2, 10, QLatin1Char('0'))
                     .arg(d.day(), 2, 10, QLatin1Char('0'));
  if (date.hasTime) {
    const QTime t = date.dateTime.time();
    text += QStringLiteral(" %1:%2:%3")
                .arg(t.hour(), 2, 10, QLatin1Char('0'))
                .arg(t.minute(), 2, 10, QLatin1Char('0'))
                .arg(t.second(), 2, 10, QLatin1Char('0'));
  }
  return text;
}

qint64 formulaDateInstant(const FormulaDate& date) {
  // Depends on the local time zone, since dates hold local wall-clock times.
  return date.dateTime.toMSecsSinceEpoch();
}

double formulaDateToEpochDays(const FormulaDate& date) {
  // floorDiv rounds instants before the epoch down, so -1 ms gives day -1 rather than 0.
  return double(floorDiv(formulaDateInstant(date), qint64(86400000)));
}

qint64 formulaCalendarDaysBetween(const FormulaDate& from, const FormulaDate& to) {
  // Compares date parts only: 23:59 to 00:01 on the next day counts as 1.
  return from.dateTime.date().daysTo(to.dateTime.date());
}

FormulaDate addFormulaDays(const FormulaDate& date, double days) {
  // Four million days span more than the whole supported calendar.
  if (!std::isfinite(days) || std::fabs(days) > 4e6) throwInvalidDate();
  // The 4e6 bound above keeps the qint64 conversion in range. The validity and year checks catch
  // moves past Qt's calendar or outside 1–9999.
  const QDateTime moved = date.dateTime.addDays(qint64(std::trunc(days)));
  if (!moved.isValid() || moved.date().year() < 1 || moved.date().year() > 9999) throwInvalidDate();
  return {moved, date.hasTime};
}

}  // namespace kestrel::data
