// Formula values and their conversions.
#include "data/formula_value.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>

namespace kestrel::data {

namespace {

// Rounds to 15 significant digits; may give an infinity when rounding up passes the largest
// double, which the callers treat as overflow.
double roundToSignificant15(double x) {
  // Formats with 14 digits after the point in scientific form, which is 15 significant digits, and
  // reads the text back: 0.1 + 0.2 (0.30000000000000004) becomes "3.00000000000000e-01" and then
  // 0.3.
  char buffer[64];
  const auto written =
      std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific, 14);
  double out = 0;
  const auto read = std::from_chars(buffer, written.ptr, out);
  // Reading back can fail only when rounding up carried past the largest double; then the infinity
  // keeps the sign of x, which the callers detect with isfinite.
  if (read.ec == std::errc::result_out_of_range) return std::copysign(HUGE_VAL, x);
  return out;
}

bool isAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

// A plain decimal number: optional sign, digits with an optional point (or a point and digits),
// optional exponent. Nothing else reads as a number (no hex, no "Infinity").
std::optional<double> readDecimal(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  // Non-ASCII input, full-width digits included, is rejected before the UTF-8 conversion, so each
  // byte of s is one character.
  for (QChar c : text) {
    if (c.unicode() > 0x7f) return std::nullopt;
  }
  const std::string s = text.toStdString();
  size_t i = 0;
  bool negative = false;
  // The sign is consumed here and put back at the end, because from_chars parses only from
  // numberStart and does not accept a leading '+'.
  if (s[i] == '+' || s[i] == '-') negative = s[i++] == '-';
  const size_t numberStart = i;
  size_t intDigits = 0;
  size_t fracDigits = 0;
  // Positions count digits across the integer and fraction parts together, so "0.004" puts the 4
  // at position 3.
  int firstNonZero = -1;  // decimal position of the leading non-zero digit, for underflow
  int position = 0;
  while (i < s.size() && isAsciiDigit(s[i])) {
    if (firstNonZero < 0 && s[i] != '0') firstNonZero = position;
    ++intDigits, ++i, ++position;
  }
  // The number of integer digits; with firstNonZero and the exponent it gives the decimal
  // magnitude when from_chars reports out of range.
  const int pointPosition = position;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && isAsciiDigit(s[i])) {
      if (firstNonZero < 0 && s[i] != '0') firstNonZero = position;
      ++fracDigits, ++i, ++position;
    }
  }
  // A lone sign or point is not a number, but ".5" and "5." are.
  if (intDigits + fracDigits == 0) return std::nullopt;
  long long exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negativeExponent = s[i++] == '-';
    size_t expDigits = 0;
    while (i < s.size() && isAsciiDigit(s[i])) {
      // The cap keeps exponent from overflowing on long exponent strings; anything past 100000 is
      // far outside the double range either way.
      if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
      ++expDigits, ++i;
    }
    // An 'e' with no digits after it, as in "1e", makes the whole text unreadable.
    if (expDigits == 0) return std::nullopt;
    if (negativeExponent) exponent = -exponent;
  }
  // Any leftover character rejects the text, for example "12abc" or "1.2.3".
  if (i != s.size()) return std::nullopt;
  // When every digit is zero, the result is a signed zero and from_chars is not needed: "-0.00e5"
  // gives -0.0.
  if (firstNonZero < 0) return negative ? -0.0 : 0.0;

  double value = 0;
  const auto read = std::from_chars(s.data() + numberStart, s.data() + s.size(), value,
                                    std::chars_format::general);
  if (read.ec == std::errc::result_out_of_range) {
    // Tiny magnitudes underflow to zero; huge ones are not finite numbers.
    const long long magnitude = exponent + (pointPosition - firstNonZero);
    if (magnitude < 0) return negative ? -0.0 : 0.0;
    return std::nullopt;
  }
  if (read.ec != std::errc() || !std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

bool isCurrencySign(QChar c) {
  return c == u'¥' || c == u'￥' || c == u'$' || c == u'€' || c == u'£';
}

double textToNumber(const QString& received, const QString& operation) {
  QString cleaned;
  cleaned.reserve(received.size());
  for (QChar c : received) {
    // Commas, full-width commas and white space are dropped anywhere, so "¥ 1,234.5" becomes
    // "¥1234.5".
    if (c == u',' || c == u'，' || c.isSpace()) continue;
    cleaned.append(c);
  }
  // Only one currency sign is stripped, and only at the start after the spaces are gone.
  if (!cleaned.isEmpty() && isCurrencySign(cleaned.front())) cleaned.remove(0, 1);
  // A trailing ASCII or full-width percent sign divides by 100: "12.5%" gives 0.125.
  const bool percent = !cleaned.isEmpty() && (cleaned.back() == u'%' || cleaned.back() == u'％');
  if (percent) cleaned.chop(1);
  // Text with nothing left after cleaning, such as "", "  ", "$" or "%", counts as 0 rather than
  // as an error.
  if (cleaned.isEmpty()) return 0;
  const std::optional<double> number = readDecimal(cleaned);
  if (!number) {
    // The message quotes the text as received, before any cleaning.
    throw FormulaError(QStringLiteral("「") + received + QStringLiteral("」不是数字，无法参与") +
                       operation + QStringLiteral("运算"));
  }
  return percent ? *number / 100 : *number;
}

QString zeros(qsizetype count) {
  return QString(count, u'0');
}

// Positional notation for a number below 1e-6: at most 10 fractional digits, halves rounded
// away from zero, trailing zeros dropped.
QString tinyToPositional(const QString& digits, int pointShift) {
  // Called only when n < -5, so pointShift is at least 6 and the fraction starts with at least six
  // zeros.
  QString fraction = zeros(pointShift) + digits;
  if (fraction.size() > 10) {
    // Only the eleventh digit decides the rounding; the sign is added by the caller, so halves
    // round away from zero.
    const bool roundUp = fraction[10] >= u'5';
    fraction.truncate(10);
    // The carry turns 9s into 0s leftwards and always stops at a leading zero: "0000009999"
    // followed by a 5 becomes "0000010000", then "0.000001".
    for (qsizetype i = fraction.size() - 1; roundUp && i >= 0; --i) {
      if (fraction[i] == u'9') {
        fraction[i] = u'0';
      } else {
        fraction[i] = QChar(fraction[i].unicode() + 1);
        break;
      }
    }
  }
  while (!fraction.isEmpty() && fraction.back() == u'0') fraction.chop(1);
  // A value that rounds away completely, such as 4e-11 ("00000000004", cut to ten zeros), prints
  // as "0".
  return fraction.isEmpty() ? QStringLiteral("0") : QStringLiteral("0.") + fraction;
}

}  // namespace

FormulaValue FormulaValue::text(QString text) {
  FormulaValue v;
  v.data_.emplace<QString>(std::move(text));
  return v;
}

FormulaValue FormulaValue::number(double number) {
  FormulaValue v;
  v.data_.emplace<double>(number);
  return v;
}

FormulaValue FormulaValue::boolean(bool value) {
  FormulaValue v;
  v.data_.emplace<bool>(value);
  return v;
}

FormulaValue FormulaValue::date(FormulaDate date) {
  FormulaValue v;
  v.data_.emplace<FormulaDate>(std::move(date));
  return v;
}

FormulaValue FormulaValue::date(const QDateTime& dateTime, bool hasTime) {
  return date(FormulaDate{dateTime, hasTime});
}

QString FormulaValue::toText() const {
  return formulaValueToText(*this);
}

QString formulaValueToText(const FormulaValue& value) {
  switch (value.kind()) {
    case FormulaValueKind::Empty:
      return {};
    case FormulaValueKind::Text:
      return value.asText();
    case FormulaValueKind::Number:
      return formatFormulaNumber(value.asNumber());
    case FormulaValueKind::Boolean:
      return value.asBoolean() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case FormulaValueKind::Date:
      return formulaDateToText(value.asDate());
  }
  return {};
}

double roundFormulaNumber(double number) {
  const QString overflow = QStringLiteral("数值溢出或除以零");
  if (!std::isfinite(number)) throw FormulaError(overflow);
  // Rounding can overflow on its own just below the largest double, so its result is checked a
  // second time.
  const double rounded = roundToSignificant15(number);
  if (!std::isfinite(rounded)) throw FormulaError(overflow);
  return rounded;
}

QString formatFormulaNumber(double number) {
  // Values never hold these (the rounding step rejects them); shown the way a script would.
  if (std::isnan(number)) return QStringLiteral("NaN");
  if (std::isinf(number))
    return number > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
  double rounded = roundToSignificant15(number);
  // If rounding overflows, the unrounded finite number is formatted instead.
  if (!std::isfinite(rounded)) rounded = number;
  // Both signed zeros print as "0".
  if (rounded == 0) return QStringLiteral("0");

  // Shortest round-trip digits and their decimal exponent.
  char buffer[64];
  // Without a precision, to_chars writes the shortest digits that read back as the same double.
  const auto written =
      std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::scientific);
  const std::string scientific(buffer, written.ptr);
  const size_t e = scientific.find('e');
  const bool negative = scientific[0] == '-';
  QString digits;
  // Collects the mantissa digits, skipping the sign and the decimal point: "-1.2345e+03" gives
  // "12345".
  for (size_t i = negative ? 1 : 0; i < e; ++i) {
    if (scientific[i] != '.') digits.append(QLatin1Char(scientific[i]));
  }
  const int exponent = std::stoi(scientific.substr(e + 1));
  const int n = exponent + 1;  // value = 0.digits × 10^n
  const qsizetype k = digits.size();

  QString out;
  // Worked cases: 1234.5 has digits "12345" and n = 4, giving "1234.5"; 1e21 has n = 22, giving 22
  // digits with no exponent; 1.5e-6 has n = -5, giving "0.0000015".
  if (n > 21 || (n >= 1 && k <= n)) {
    out = digits + zeros(n - k);
  } else if (n >= 1) {
    out = digits.left(n) + u'.' + digits.mid(n);
  } else if (n >= -5) {
    out = QStringLiteral("0.") + zeros(-n) + digits;
  } else {
    out = tinyToPositional(digits, -n);
  }
  // The check on "0" keeps a tiny negative value that printed as "0" from becoming "-0".
  if (negative && out != u"0") out.prepend(u'-');
  return out;
}

double formulaToNumber(const FormulaValue& value, const QString& operation) {
  switch (value.kind()) {
    case FormulaValueKind::Empty:
      return 0;
    case FormulaValueKind::Number:
      return value.asNumber();
    case FormulaValueKind::Boolean:
      return value.asBoolean() ? 1 : 0;
    case FormulaValueKind::Date:
      // A date counts as its day number from formulaDateToEpochDays.
      return formulaDateToEpochDays(value.asDate());
    case FormulaValueKind::Text:
      return textToNumber(value.asText(), operation);
  }
  return 0;
}

double formulaToInteger(const FormulaValue& value, const QString& label) {
  // Uses the default operation name for text that is not numeric; 2.5 fails with label + "应为整数，收到
  // 2.5", and NaN also fails the comparison.
  const double number = formulaToNumber(value);
  if (number != std::trunc(number)) {
    throw FormulaError(label + QStringLiteral("应为整数，收到 ") + formatFormulaNumber(number));
  }
  return number;
}

FormulaDate formulaToDate(const FormulaValue& value, const QString& label) {
  switch (value.kind()) {
    case FormulaValueKind::Date:
      return value.asDate();
    case FormulaValueKind::Number:
      // A number is taken as spreadsheet serial days through formulaDateFromSerial.
      return formulaDateFromSerial(value.asNumber());
    case FormulaValueKind::Text:
      if (auto date = recognizeFormulaDate(value.asText())) return *date;
      throw FormulaError(QStringLiteral("「") + value.asText() + QStringLiteral("」不是能识别的") +
                         label + QStringLiteral("，可用 PARSEDATE(文本, \"格式\") 指定格式"));
    // Empty and boolean values fall through to the "缺少" + label error.
    case FormulaValueKind::Empty:
    case FormulaValueKind::Boolean:
      break;
  }
  throw FormulaError(QStringLiteral("缺少") + label);
}

bool isFormulaTruthy(const FormulaValue& value) {
  switch (value.kind()) {
    case FormulaValueKind::Empty:
      return false;
    case FormulaValueKind::Boolean:
      return value.asBoolean();
    case FormulaValueKind::Number:
      // NaN counts as false.
      return value.asNumber() != 0 && !std::isnan(value.asNumber());
    case FormulaValueKind::Date:
      return true;
    case FormulaValueKind::Text: {
      // Matching is on trimmed, lower-cased text, so " FALSE " and "No" are false while "0.0" is
      // true.
      const QString t = value.asText().trimmed().toLower();
      return !(t.isEmpty() || t == u"false" || t == u"0" || t == u"否" || t == u"no");
    }
  }
  return false;
}

bool isFormulaBlank(const FormulaValue& value) {
  if (value.isEmpty()) return true;
  // Only empty or white-space text is blank; 0 and FALSE are not.
  return value.isText() && value.asText().trimmed().isEmpty();
}

}  // namespace kestrel::data
