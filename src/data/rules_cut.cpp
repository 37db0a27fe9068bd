// Display-rule operations that cut a value: keep (substr, mid), left, right, skip, between and
// field. Positions count code points from 1; negative positions count from the end.
#include "data/code_points.h"
#include "data/rules.h"
#include "data/rules_operations.h"

#include <algorithm>

namespace kestrel::data::rules {

using namespace Qt::StringLiterals;

namespace {

// keep and left share this message because left is carried out as keep:1:n.
const QString kKeepUsage = u"截取需写成 keep:起点:长度"_s;

// The start counts from 1, or from the end when it is negative. For example, "keep:-3:2" on
// "ABCDEF" gives index 6 - 3 = 3 and takes "DE". A start past the end is clamped to the end
// instead of failing. Start 0, or a negative start reaching before the first character, fails.
Outcome keepFrom(const QString& value, const QString& start, const QString& length) {
  if (!isSignedDigits(start) || !isDigits(length)) return host::fail(kKeepUsage);
  const CodePointText s(value);
  const qint64 position = countOf(start);
  const qint64 index = position > 0 ? position - 1 : s.size() + position;
  if (position == 0 || index < 0) return host::fail(u"截取位置超出内容"_s);
  return s.mid(std::min<qint64>(index, s.size()), countOf(length));
}

}  // namespace

Outcome keepRule(const QString& value, const QStringList& args) {
  return keepFrom(value, args.value(0), args.value(1));
}

// The count is validated here so that the message is the keep usage rather than keepFrom reporting
// a bad start.
Outcome leftRule(const QString& value, const QStringList& args) {
  if (!isDigits(args.value(0))) return host::fail(kKeepUsage);
  return keepFrom(value, u"1"_s, args.value(0));
}

// Only a plain count is accepted; no minus sign is allowed.
Outcome rightRule(const QString& value, const QStringList& args) {
  if (!isDigits(args.value(0))) return host::fail(u"右截取需写成 right:位数"_s);
  return CodePointText(value).right(countOf(args.value(0)));
}

// A positive count drops characters from the head and a negative count drops them from the tail.
// "skip:-2" on "ABCDE" keeps left(3), giving "ABC". A negative count larger than the value clamps
// to 0 and gives the empty text.
Outcome skipRule(const QString& value, const QStringList& args) {
  if (!isSignedDigits(args.value(0))) {
    return host::fail(u"跳过需写成 skip:位数，负数表示丢掉末尾"_s);
  }
  const CodePointText s(value);
  const qint64 n = countOf(args.value(0));
  return n >= 0 ? s.mid(n) : s.left(std::max<qint64>(s.size() + n, 0));
}

// The end marker is searched for only after the start marker. "between:(:)" on "(01)0690" finds
// "(" at 0 and ")" at 3, and gives "01". Both markers accept the text keywords, such as space.
Outcome betweenRule(const QString& value, const QStringList& args) {
  const QString start = ruleTextArgument(args.value(0));
  const QString end = ruleTextArgument(args.value(1));
  if (start.isEmpty() || end.isEmpty()) return host::fail(u"取中间需写成 between:开始:结束"_s);
  const qsizetype from = value.indexOf(start);
  if (from < 0) return host::fail(u"找不到「"_s + start + u"」"_s);
  const qsizetype inside = from + start.size();
  const qsizetype to = value.indexOf(end, inside);
  if (to < 0) return host::fail(u"找不到「"_s + end + u"」"_s);
  return value.mid(inside, to - inside);
}

Outcome fieldRule(const QString& value, const QStringList& args) {
  const QString number = args.value(0);
  const QString separator = ruleTextArgument(args.value(1));
  if (!isSignedDigits(number) || separator.isEmpty()) {
    return host::fail(u"取分段需写成 field:序号:分隔符"_s);
  }
  // QString::split keeps empty pieces by default, so "A--B" split at "-" has an empty second
  // field.
  const QStringList pieces = value.split(separator);
  const qint64 n = countOf(number);
  // Negative numbers count fields from the end. "field:-1:-" on "LOT-20261021-A1" gives 3 - 1 =
  // index 2, which is "A1".
  const qint64 index = n > 0 ? n - 1 : pieces.size() + n;
  if (n == 0 || index < 0 || index >= pieces.size()) return host::fail(u"分段序号超出内容"_s);
  return pieces[qsizetype(index)];
}

}  // namespace kestrel::data::rules
