// Date and number formatting patterns.
#include "data/formula_format.h"

#include "data/formula_limits.h"
#include "data/formula_value.h"

#include <QDate>
#include <QTime>

#include <charconv>
#include <cmath>
#include <string>

namespace kestrel::data {

namespace {

// Zero-pads to at least `width` digits and never truncates: padded(7, 2) is "07" and padded(12345,
// 4) is "12345".
QString padded(int value, int width) {
  return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// Exact decimal expansion of a finite double rounded half away from zero to `decimals` places,
// without sign. Every double's binary fraction ends within 1074 decimal places, so asking for
// more digits than that gives the exact value.
std::string roundedDecimal(double magnitude, int decimals) {
  // The 400 extra characters cover the integer part, which for the largest finite double has 309
  // digits.
  constexpr int kExactDigits = 1080;
  std::string buffer(400 + kExactDigits, '\0');
  const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                     std::chars_format::fixed, kExactDigits);
  std::string exact(buffer.data(), written.ptr);
  const size_t point = exact.find('.');
  std::string integer = exact.substr(0, point);
  std::string fraction = exact.substr(point + 1);
  // Because the fraction is exact, a first dropped digit of 5 or more means half or above, which
  // gives rounding away from zero. For 2.5 with 0 decimals the digit is '5', so the result is 3.
  // The double nearest 1.005 is 1.00499999…, so with 2 decimals the digit is '4' and the result is
  // 1.00.
  const bool roundUp = size_t(decimals) < fraction.size() && fraction[size_t(decimals)] >= '5';
  if (size_t(decimals) <= fraction.size()) {
    fraction.resize(size_t(decimals));
  } else {
    fraction.append(size_t(decimals) - fraction.size(), '0');
  }
  std::string digits = integer + fraction;
  // The carry runs through the integer and fraction digits together. For 9.5 with 0 decimals, "9"
  // becomes "0" and then a leading "1" is inserted, giving "10".
  if (roundUp) {
    qsizetype i = qsizetype(digits.size()) - 1;
    for (; i >= 0 && digits[size_t(i)] == '9'; --i) digits[size_t(i)] = '0';
    if (i < 0) {
      digits.insert(digits.begin(), '1');
    } else {
      ++digits[size_t(i)];
    }
  }
  // This is computed after any carry, so a leading 1 added by the carry lands in the integer part.
  const size_t integerLength = digits.size() - size_t(decimals);
  std::string out = digits.substr(0, integerLength);
  if (decimals > 0) out += '.' + digits.substr(integerLength);
  return out;
}

}  // namespace

QString formatFormulaDate(const FormulaDate& date, const QString& pattern) {
  static const QStringView kMonths[] = {u"January",   u"February", u"March",    u"April",
                                        u"May",       u"June",     u"July",     u"August",
                                        u"September", u"October",  u"November", u"December"};
  static const QStringView kWeekdays[] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                          u"Thursday", u"Friday", u"Saturday"};
  static const QStringView kChineseWeekdays = u"日一二三四五六";

  const QDate d = date.dateTime.date();
  const QTime t = date.dateTime.time();
  // QDate numbers Monday 1 through Sunday 7. Taking % 7 maps Sunday to 0, which matches the
  // Sunday-first tables below.
  const int weekday = d.dayOfWeek() % 7;  // Sunday first
  const QString month = kMonths[d.month() - 1].toString();
  const QStringView view(pattern);
  QString out;
  qsizetype i = 0;
  const auto take = [&](QStringView token) {
    if (!view.mid(i).startsWith(token)) return false;
    i += token.size();
    return true;
  };
  // Longer tokens are tried first at each position, so "MM" is read as one month field and not as
  // two. "YYYYMMDD" gives year, month and day.
  while (i < view.size()) {
    if (take(u"YYYY")) {
      out += padded(d.year(), 4);
    } else if (take(u"YY")) {
      out += padded(d.year() % 100, 2);
    } else if (take(u"MMMM")) {
      out += month;
    } else if (take(u"MMM")) {
      // The first three letters of the English month, upper-cased: October gives "OCT".
      out += month.left(3).toUpper();
    } else if (take(u"MM")) {
      out += padded(d.month(), 2);
    } else if (take(u"M")) {
      out += QString::number(d.month());
    } else if (take(u"DDD")) {
      out += padded(d.dayOfYear(), 3);
    } else if (take(u"DD")) {
      out += padded(d.day(), 2);
    } else if (take(u"D")) {
      out += QString::number(d.day());
    } else if (take(u"HH")) {
      out += padded(t.hour(), 2);
    } else if (take(u"H")) {
      out += QString::number(t.hour());
    } else if (take(u"mm")) {
      out += padded(t.minute(), 2);
    } else if (take(u"m")) {
      out += QString::number(t.minute());
    } else if (take(u"ss")) {
      out += padded(t.second(), 2);
    } else if (take(u"s")) {
      out += QString::number(t.second());
    } else if (view[i] == u'E') {
      qsizetype run = 0;
      while (run < 4 && i + run < view.size() && view[i + run] == u'E') ++run;
      i += run;
      if (run <= 2) {
        out += kChineseWeekdays[weekday];
      } else if (run == 3) {
        out += kWeekdays[weekday].left(3);
      } else {
        out += kWeekdays[weekday];
      }
    } else if (take(u"W")) {
      out += QString::number(d.weekNumber());
    } else {
      // Any character that starts no token is copied one at a time.
      out += view[i++];
    }
  }
  return out;
}

// Trace of "#,##0.00" on 1234.5: grouping is on, 2 decimals, and 1 minimum integer digit (the
// single 0 before the point). roundedDecimal gives "1234.50", grouping makes it "1,234", and the
// result is "1,234.50".
QString formatFormulaNumberPattern(double number, const QString& rawPattern) {
  QString pattern = rawPattern.trimmed();
  const bool percent = pattern.endsWith(u'%');
  if (percent) {
    pattern.chop(1);
    number *= 100;
  }
  const bool grouping = pattern.contains(u',');
  const qsizetype point = pattern.indexOf(u'.');
  const qsizetype decimals = point < 0 ? 0 : pattern.size() - point - 1;
  const qsizetype minimumInteger = pattern.left(point < 0 ? pattern.size() : point).count(u'0');
  // The length is checked before any digits are built, so a huge digit count is refused up front.
  ensureFormulaTextLength(qint64(decimals) + minimumInteger);

  // The rounding step also throws when the number overflows.
  number = roundFormulaNumber(number) + 0.0;  // + 0.0 turns -0 into 0
  const bool negative = std::signbit(number);
  const std::string written = roundedDecimal(std::fabs(number), int(decimals));
  const size_t dot = written.find('.');
  QString integer = QString::fromStdString(written.substr(0, dot));
  const QString fraction =
      dot == std::string::npos ? QString() : QString::fromStdString(written.substr(dot + 1));

  if (integer.size() < minimumInteger)
    integer.prepend(QString(minimumInteger - integer.size(), u'0'));
  // With no 0 before the point, 0.5 under "#.00" gives ".50".
  if (minimumInteger == 0 && integer == u"0" && decimals > 0) integer.clear();
  if (grouping) {
    // Commas go in from the right every three digits. Because at stays above 0 there is never a
    // leading comma: "1234567" becomes "1,234,567".
    for (qsizetype at = integer.size() - 3; at > 0; at -= 3) integer.insert(at, u',');
  }
  QString out = negative ? QStringLiteral("-") : QString();
  out += integer;
  if (decimals > 0) out += u'.' + fraction;
  if (percent) out += u'%';
  return out;
}

bool isFormulaNumberPattern(const QString& pattern) {
  // "0.00" and "#" qualify. "YYYY0" does not, because it holds a date letter.
  if (!pattern.contains(u'0') && !pattern.contains(u'#')) return false;
  for (QChar c : pattern) {
    if (QStringView(u"YMDHmsE").contains(c)) return false;
  }
  return true;
}

}  // namespace kestrel::data
