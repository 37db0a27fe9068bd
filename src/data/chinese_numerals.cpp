// Chinese numerals and RMB amounts in words.
#include "data/chinese_numerals.h"

#include "data/formula_value.h"

#include <charconv>
#include <cmath>
#include <string>

namespace kestrel::data {

namespace {

const QString kTooLarge = QStringLiteral("数字太大，无法写成中文");

// The integer part of a finite non-negative double as exact ASCII digits.
QString integerDigits(double magnitude) {
  // Fixed notation with precision 0 writes every integer digit of the truncated value. The largest
  // finite double has 309 of them, which fits the buffer.
  char buffer[400];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::trunc(magnitude),
                                     std::chars_format::fixed, 0);
  return QString::fromLatin1(buffer, written.ptr - buffer);
}

// One group of four digits (thousands first); empty for 0000.
QString groupNumerals(QStringView group, const ChineseDigitSet& set) {
  QString out;
  // A zero after a written digit arms pendingZero, so one 零 goes before the next non-zero digit
  // and none at the group's end. Example: "1001" gives 一千零一, "1000" 一千, "0101" 一百零一.
  bool pendingZero = false;
  bool written = false;
  for (qsizetype i = 0; i < 4; ++i) {
    const int digit = group[i].unicode() - u'0';
    if (digit == 0) {
      pendingZero = written;
      continue;
    }
    if (pendingZero) out += set.digits[0];
    pendingZero = false;
    out += set.digits[digit];
    // Index 0 is the thousands digit and takes units[2] (千), index 1 takes 百, index 2 takes 十, and
    // the last digit takes no unit.
    if (i < 3) out += set.units[2 - i];
    written = true;
  }
  return out;
}

}  // namespace

const ChineseDigitSet& chineseLowerDigits() {
  static const ChineseDigitSet set{u"零一二三四五六七八九", u"十百千万"};
  return set;
}

const ChineseDigitSet& chineseCapitalDigits() {
  static const ChineseDigitSet set{u"零壹贰叁肆伍陆柒捌玖", u"拾佰仟万"};
  return set;
}

QString chineseIntegerNumerals(const QString& rawDigits, const ChineseDigitSet& set) {
  QString digits = rawDigits;
  while (digits.size() > 1 && digits.front() == u'0') digits.remove(0, 1);
  if (digits.isEmpty() || digits == u"0") return QString(set.digits[0]);
  // Pads on the left to whole groups of four: "12345" becomes "00012345", two groups.
  if (digits.size() % 4 != 0) digits.prepend(QString(4 - digits.size() % 4, u'0'));

  // Indexed by a group's distance from the right: none, 万, 亿, 万亿, 亿亿. That is why at most five
  // groups get a unit.
  const QString groupUnits[] = {QString(), QString(set.units[3]), QStringLiteral("亿"),
                                QString(set.units[3]) + u'亿', QStringLiteral("亿亿")};
  const qsizetype groups = digits.size() / 4;
  QString out;
  bool pendingZero = false;
  for (qsizetype g = 0; g < groups; ++g) {
    const QStringView group = QStringView(digits).mid(g * 4, 4);
    const qsizetype unitIndex = groups - 1 - g;
    // An all-zero group writes nothing. Once something has been written, it arms one 零 before the
    // next written group.
    if (group == u"0000") {
      if (!out.isEmpty()) pendingZero = true;
      continue;
    }
    // A 零 also goes before a group that starts with 0. Example: "10010001" gives 一千零一万, then group
    // 0001 adds 零 and 一.
    if (!out.isEmpty() && (group.front() == u'0' || pendingZero)) out += set.digits[0];
    pendingZero = false;
    out += groupNumerals(group, set);
    if (unitIndex < 5) out += groupUnits[unitIndex];
  }
  return out;
}

host::Result<QString> rmbAmountInWords(double amount) {
  if (!std::isfinite(amount)) return host::fail(QStringLiteral("金额无效"));
  // The amount is handled as whole fen of its magnitude, so the sign is restored only at the end.
  // Example: 12345.67 gives 1234567 fen, 12345 yuan and 67 cents, which split into jiao 6 and fen
  // 7.
  const double fen = std::round(std::fabs(amount) * 100);
  if (!std::isfinite(fen)) return host::fail(QStringLiteral("金额无效"));
  const double yuan = std::floor(fen / 100);
  const int cents = int(fen - yuan * 100);
  const int jiao = cents / 10;
  const int fenDigit = cents % 10;
  const QString yuanDigits = integerDigits(yuan);
  if (yuanDigits.size() > kMaxChineseNumeralDigits) return host::fail(kTooLarge);

  const ChineseDigitSet& set = chineseCapitalDigits();
  QString out;
  // The yuan part is left out for an amount under one yuan that is not zero, so 0.5 gives 伍角整 and
  // 0 gives 零元整.
  if (yuan > 0 || fen == 0) out += chineseIntegerNumerals(yuanDigits, set) + u'元';
  if (cents == 0) {
    out += u'整';
  } else {
    if (jiao != 0) {
      out += set.digits[jiao];
      out += u'角';
    } else if (fenDigit != 0 && yuan > 0) {
      out += set.digits[0];
    }
    if (fenDigit != 0) {
      out += set.digits[fenDigit];
      out += u'分';
    } else {
      out += u'整';
    }
  }
  // An amount that rounds to zero fen is not negative.
  if (amount < 0 && fen > 0) out.prepend(u'负');
  return out;
}

host::Result<QString> chineseNumber(double number) {
  if (!std::isfinite(number)) return host::fail(QStringLiteral("数值溢出或除以零"));
  // Integer and fraction both come from the text form, so CNNUM reads what the label would show.
  const QString text = formatFormulaNumber(number);
  const bool negative = text.startsWith(u'-');
  const QStringView unsignedText = QStringView(text).mid(negative ? 1 : 0);
  const qsizetype point = unsignedText.indexOf(u'.');
  const QString digits = unsignedText.left(point < 0 ? unsignedText.size() : point).toString();
  if (digits.size() > kMaxChineseNumeralDigits) return host::fail(kTooLarge);
  const ChineseDigitSet& set = chineseLowerDigits();
  QString out = chineseIntegerNumerals(digits, set);
  // Only a leading 一十 is shortened, so 10.5 reads 十点五 while 110 keeps 一百一十.
  if (out.startsWith(QStringLiteral("一十"))) out.remove(0, 1);
  if (point >= 0) {
    out += u'点';
    // Each fraction character is mapped by its offset from '0', so the text form's fraction must
    // hold only ASCII digits.
    for (QChar c : unsignedText.mid(point + 1)) out += set.digits[c.unicode() - u'0'];
  }
  if (negative) out.prepend(u'负');
  return out;
}

}  // namespace kestrel::data
