// Check-character algorithms and their selection by name.
#include "data/check_digits.h"

namespace kestrel::data {

namespace {

// The 43 Code 39 characters in value order. A character's index is its mod 43 value, and the check
// is the character whose index is the sum mod 43.
constexpr QStringView kCode39Set = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";

bool isAsciiDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}

int digitValue(QChar c) {
  return c.unicode() - u'0';
}

// Calls f(digit, positionFromRight) for every ASCII digit, the rightmost being position 0.
template <typename F>
void forDigitsFromRight(QStringView text, F f) {
  // Non-digits are skipped without taking a position, so "12-3" is weighed exactly like "123".
  int position = 0;
  for (qsizetype i = text.size() - 1; i >= 0; --i) {
    if (isAsciiDigit(text[i])) f(digitValue(text[i]), position++);
  }
}

}  // namespace

QString asciiDigitsOf(QStringView text) {
  QString digits;
  digits.reserve(text.size());
  for (QChar c : text) {
    if (isAsciiDigit(c)) digits.append(c);
  }
  return digits;
}

// Example: "400638133393" weighs 3,1,3… from the right to a sum of 89, so the check is (10 − 9)
// mod 10 = 1. The outer mod 10 turns a sum ending in 0 into check 0 rather than 10.
int gs1Mod10CheckDigit(QStringView digits) {
  int sum = 0;
  forDigitsFromRight(digits, [&](int d, int position) { sum += position % 2 == 0 ? 3 * d : d; });
  return (10 - sum % 10) % 10;
}

// Unlike the generator, this rejects any non-digit instead of skipping it. It then compares the
// check of all but the last digit with the last one.
bool hasValidGs1Mod10CheckDigit(QStringView digits) {
  if (digits.size() < 2) return false;
  for (QChar c : digits) {
    if (!isAsciiDigit(c)) return false;
  }
  return gs1Mod10CheckDigit(digits.chopped(1)) == digitValue(digits.back());
}

// Doubling starts at the rightmost digit because the check digit is appended after it and takes
// the undoubled place. Example: "7992739871" sums to 67, giving check 3.
int luhnCheckDigit(QStringView digits) {
  int sum = 0;
  forDigitsFromRight(digits, [&](int d, int position) {
    if (position % 2 == 0) {
      d *= 2;
      if (d > 9) d -= 9;
    }
    sum += d;
  });
  return (10 - sum % 10) % 10;
}

// The character values are summed as indices into the set. The first unknown character ends the
// scan and is written to `offending` only when that pointer is non-null.
std::optional<QChar> code39Mod43CheckCharacter(QStringView text, QChar* offending) {
  int sum = 0;
  for (QChar c : text) {
    const qsizetype index = kCode39Set.indexOf(c);
    if (index < 0) {
      if (offending) *offending = c;
      return std::nullopt;
    }
    sum += int(index);
  }
  return kCode39Set[sum % 43];
}

int mod11CheckValue(QStringView digits) {
  int sum = 0;
  // The weight cycles 2…7 by position % 6, so the seventh digit from the right weighs 2 again.
  forDigitsFromRight(digits, [&](int d, int position) { sum += d * (2 + position % 6); });
  return (11 - sum % 11) % 11;
}

int digitSumCheckDigit(QStringView digits) {
  int sum = 0;
  forDigitsFromRight(digits, [&](int d, int) { sum += d; });
  return sum % 10;
}

// Blanks, underscores and hyphens are dropped after lower-casing, so " Mod-10 " and "MOD_10" both
// become "mod10". The key is then matched against a fixed alias list; the empty alias makes a
// blank name pick mod10.
std::optional<CheckDigitAlgorithm> checkDigitAlgorithmByName(const QString& name) {
  QString key;
  for (QChar c : name.trimmed().toLower()) {
    if (!c.isSpace() && c != u'_' && c != u'-') key.append(c);
  }
  static const std::pair<QStringView, CheckDigitAlgorithm> kNames[] = {
      {u"", CheckDigitAlgorithm::Mod10},        {u"mod10", CheckDigitAlgorithm::Mod10},
      {u"gs1", CheckDigitAlgorithm::Mod10},     {u"ean", CheckDigitAlgorithm::Mod10},
      {u"upc", CheckDigitAlgorithm::Mod10},     {u"sscc", CheckDigitAlgorithm::Mod10},
      {u"gtin", CheckDigitAlgorithm::Mod10},    {u"mod1031", CheckDigitAlgorithm::Mod10},
      {u"luhn", CheckDigitAlgorithm::Luhn},     {u"mod10luhn", CheckDigitAlgorithm::Luhn},
      {u"mod43", CheckDigitAlgorithm::Mod43},   {u"code39", CheckDigitAlgorithm::Mod43},
      {u"mod11", CheckDigitAlgorithm::Mod11},   {u"digitsum", CheckDigitAlgorithm::DigitSum},
      {u"sum", CheckDigitAlgorithm::DigitSum},  {u"sum10", CheckDigitAlgorithm::DigitSum},
      {u"求和", CheckDigitAlgorithm::DigitSum},
  };
  for (const auto& [alias, algorithm] : kNames) {
    if (key == alias) return algorithm;
  }
  return std::nullopt;
}

QString checkDigitAlgorithmLabel(CheckDigitAlgorithm algorithm) {
  switch (algorithm) {
    case CheckDigitAlgorithm::Mod10:
      return QStringLiteral("mod10");
    case CheckDigitAlgorithm::Luhn:
      return QStringLiteral("luhn");
    case CheckDigitAlgorithm::Mod43:
      return QStringLiteral("mod43");
    case CheckDigitAlgorithm::Mod11:
      return QStringLiteral("mod11");
    case CheckDigitAlgorithm::DigitSum:
      return QStringLiteral("求和取余");
  }
  return {};
}

host::Result<QString> checkCharacter(const QString& content, CheckDigitAlgorithm algorithm) {
  // Mod43 works on the whole upper-cased content, letters included. The other algorithms see only
  // its ASCII digits.
  if (algorithm == CheckDigitAlgorithm::Mod43) {
    QChar offending;
    const std::optional<QChar> check = code39Mod43CheckCharacter(content.toUpper(), &offending);
    if (!check) {
      return host::fail(QStringLiteral("mod43 只支持 Code39 字符集，「") + offending +
                        QStringLiteral("」不在其中"));
    }
    return QString(*check);
  }
  const QString digits = asciiDigitsOf(content);
  // Content without any digit fails here rather than yielding the check of an empty sum.
  if (digits.isEmpty()) {
    return host::fail(checkDigitAlgorithmLabel(algorithm) + QStringLiteral("需要数字内容，收到「") +
                      content + QStringLiteral("」"));
  }
  switch (algorithm) {
    case CheckDigitAlgorithm::Mod10:
      return QString::number(gs1Mod10CheckDigit(digits));
    case CheckDigitAlgorithm::Luhn:
      return QString::number(luhnCheckDigit(digits));
    case CheckDigitAlgorithm::Mod11: {
      const int r = mod11CheckValue(digits);
      // A mod 11 remainder of 10 cannot be written as one digit, so it becomes "X".
      return r == 10 ? QStringLiteral("X") : QString::number(r);
    }
    case CheckDigitAlgorithm::DigitSum:
      return QString::number(digitSumCheckDigit(digits));
    case CheckDigitAlgorithm::Mod43:
      break;
  }
  return QString();
}

host::Result<QString> checkCharacter(const QString& content, const QString& algorithmName) {
  const std::optional<CheckDigitAlgorithm> algorithm = checkDigitAlgorithmByName(algorithmName);
  if (!algorithm) {
    return host::fail(QStringLiteral("不支持的校验位算法「") + algorithmName +
                      QStringLiteral("」，可用 mod10（GS1/EAN/SSCC）、luhn、mod43（Code39）、"
                                     "mod11、digitsum"));
  }
  return checkCharacter(content, *algorithm);
}

bool verifyCheckCharacter(const QString& content, const QString& algorithmName) {
  const QString text = content.trimmed();
  // Needs at least one content character in front of the check character.
  if (text.size() < 2) return false;
  const host::Result<QString> check = checkCharacter(text.chopped(1), algorithmName);
  // Both sides are upper-cased, so a lower-case Code 39 check or an "x" from mod 11 still matches.
  // An unknown algorithm or unusable content makes this false.
  return check.ok() && check.value().toUpper() == text.right(1).toUpper();
}

}  // namespace kestrel::data
