// Display-rule operations on the digits of a value: grouping, placing a decimal point and
// appending the GS1 mod-10 check digit.
#include "data/check_digits.h"
#include "data/rules.h"
#include "data/rules_operations.h"

namespace kestrel::data::rules {

using namespace Qt::StringLiterals;

namespace {

bool isAsciiDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}

}  // namespace

// Only the first run of ASCII digits is grouped, counting from its right end; the text before and
// after it is kept as is. A size of 0 is rejected because the insertion loop would never advance.
Outcome groupRule(const QString& value, const QStringList& args) {
  const QString size = args.value(0);
  if (!isDigits(size) || countOf(size) == 0) return host::fail(u"分组需写成 group:3:,"_s);
  const QString separator = ruleTextArgument(args.value(1));
  qsizetype start = 0;
  while (start < value.size() && !isAsciiDigit(value[start])) ++start;
  // A value with no digits passes on unchanged without a message.
  if (start == value.size()) return value;
  qsizetype end = start;
  while (end < value.size() && isAsciiDigit(value[end])) ++end;
  const qint64 every = countOf(size);
  const qint64 digits = end - start;
  if (!fitsRuleText(value.size() + (digits / every) * separator.size())) {
    return host::fail(ruleTextTooLongMessage());
  }
  QString run = value.mid(start, digits);
  // Inserting from the right keeps the positions still to be visited valid, and stopping at 0
  // avoids a leading separator. For "123456" with size 3, the loop inserts at 3 and stops, giving
  // "123,456".
  for (qint64 at = digits - every; at > 0; at -= every) run.insert(qsizetype(at), separator);
  return value.left(start) + run + value.mid(end);
}

Outcome decimalRule(const QString& value, const QStringList& args) {
  const QString places = args.value(0);
  if (!isDigits(places)) return host::fail(u"小数位需写成 decimal:3"_s);
  // Every digit returned by asciiDigitsOf is used, so separators inside the value are dropped from
  // the result.
  QString digits = asciiDigitsOf(value);
  if (digits.isEmpty()) return host::fail(u"内容里没有数字"_s);
  const qint64 n = countOf(places);
  // This check runs before n + 1 zeros may be prepended, so a huge place count fails instead of
  // allocating.
  if (!fitsRuleText(n + 2)) return host::fail(ruleTextTooLongMessage());
  // Leading zeros guarantee at least one integer digit. "decimal:3" on "12" becomes "0012" and
  // then "0.012".
  if (digits.size() < n + 1) digits.prepend(QString(qsizetype(n + 1 - digits.size()), u'0'));
  QString integer = digits.left(digits.size() - qsizetype(n));
  while (integer.size() > 1 && integer.front() == u'0') integer.remove(0, 1);
  // A minus sign is kept only when the trimmed value starts with "-", since collecting the digits
  // drops it.
  QString out = value.trimmed().startsWith(u'-') ? u"-"_s : QString();
  out += integer;
  if (n > 0) out += u'.' + digits.right(qsizetype(n));
  return out;
}

Outcome checkRule(const QString& value, const QStringList& args) {
  const QString digits = asciiDigitsOf(value);
  if (digits.isEmpty()) return host::fail(u"内容里没有数字，无法计算校验位"_s);
  const QString algorithm = args.value(0);
  // "mod10" and "ean" are accepted as the same algorithm.
  if (algorithm != u"mod10" && algorithm != u"ean") {
    return host::fail(u"校验位目前支持 check:mod10"_s);
  }
  // The check number is computed from the digits alone but appended to the original value, so
  // separators in it stay.
  return value + QString::number(gs1Mod10CheckDigit(digits));
}

}  // namespace kestrel::data::rules
