// Display-rule operations that insert, replace, remove, pad, mask, trim and filter characters.
#include "data/code_points.h"
#include "data/rules.h"
#include "data/rules_operations.h"

#include <algorithm>

namespace kestrel::data::rules {

using namespace Qt::StringLiterals;

namespace {

// A missing argument reads as an empty string, because QStringList::value returns a
// default-constructed value out of range.
QString argument(const QStringList& args, qsizetype index) {
  return args.value(index);
}

// Arguments from `index` on joined again with colons, as typed.
QString restJoined(const QStringList& args, qsizetype index) {
  return args.mid(index).join(u':');
}

Outcome tooLong() {
  return host::fail(ruleTextTooLongMessage());
}

}  // namespace

// Only ASCII 0–9 are accepted. Full-width digits, a plus sign and the empty text are all rejected.
bool isDigits(const QString& text) {
  return !text.isEmpty() &&
         std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A lone "-" fails because the remaining text is empty, and "--1" fails because "-1" is not all
// digits.
bool isSignedDigits(const QString& text) {
  return isDigits(text.startsWith(u'-') ? text.mid(1) : text);
}

// Expects text that has passed isDigits or isSignedDigits. Each step is capped at 1e15, so an
// argument of many digits cannot overflow qint64. For example, "-12" gives -12.
qint64 countOf(const QString& digits) {
  const bool negative = digits.startsWith(u'-');
  qint64 n = 0;
  for (QChar c : QStringView(digits).mid(negative ? 1 : 0)) {
    n = std::min<qint64>(n * 10 + (c.unicode() - u'0'), qint64(1e15));
  }
  return negative ? -n : n;
}

bool fitsRuleText(qint64 length) {
  return length <= kMaxRuleTextLength;
}

// Handles two forms. "*N" joins N-character chunks with the text: "insert:*3:space" on "123456789"
// gives "123 456 789". Otherwise the position is the number of characters before the insertion
// point.
Outcome insertRule(const QString& value, const QStringList& args) {
  const QString position = argument(args, 0);
  const QString text = ruleTextArgument(argument(args, 1));
  const CodePointText s(value);
  if (position.startsWith(u'*') && isDigits(position.mid(1))) {
    const qint64 every = countOf(position.mid(1));
    if (every == 0) return host::fail(u"插入间隔无效："_s + position);
    // This is a ceiling division. Only chunks - 1 separators are added, so the limit check counts
    // those; an empty value has no chunks and yields the empty text.
    const qint64 chunks = (s.size() + every - 1) / every;
    if (!fitsRuleText(value.size() + std::max<qint64>(chunks - 1, 0) * text.size())) {
      return tooLong();
    }
    QStringList pieces;
    for (qint64 start = 0; start < s.size(); start += every) pieces.append(s.mid(start, every));
    return pieces.join(text);
  }
  if (!isSignedDigits(position)) {
    return host::fail(u"插入位置无效："_s + (position.isEmpty() ? u"（空）"_s : position));
  }
  if (!fitsRuleText(qint64(value.size()) + text.size())) return tooLong();
  const qint64 n = countOf(position);
  // Positive positions clamp to the end, and negative ones count back from it and clamp to the
  // start. "insert:-1:-" on the 13-character "6901234567892" inserts at 12, giving
  // "690123456789-2". "insert:4:-" on "123456789" gives "1234-56789".
  const qint64 at = n >= 0 ? std::min<qint64>(n, s.size()) : std::max<qint64>(s.size() + n, 0);
  return s.left(at) + text + s.mid(at);
}

// Inserts `text` before or after every (or the first) occurrence of `find`.
Outcome insertAround(const QString& value, const QStringList& args, bool firstOnly, bool after) {
  const QString find = ruleTextArgument(argument(args, 0));
  const QString text = ruleTextArgument(argument(args, 1));
  // An empty search text leaves the value unchanged and adds no message.
  if (find.isEmpty()) return value;
  const qint64 count = firstOnly ? std::min<qint64>(value.count(find), 1) : value.count(find);
  if (!fitsRuleText(value.size() + count * text.size())) return tooLong();
  QString out;
  qsizetype from = 0;
  // The scan resumes after each match, so matches never overlap. "before:(:newline" on
  // "(01)123(8200)" puts a line break before both brackets.
  for (qsizetype at = value.indexOf(find); at >= 0; at = value.indexOf(find, from)) {
    out += value.mid(from, at - from);
    out += after ? find + text : text + find;
    from = at + find.size();
    if (firstOnly) break;
  }
  return out + value.mid(from);
}

Outcome beforeRule(const QString& value, const QStringList& args, bool firstOnly) {
  return insertAround(value, args, firstOnly, false);
}

Outcome afterRule(const QString& value, const QStringList& args, bool firstOnly) {
  return insertAround(value, args, firstOnly, true);
}

Outcome replaceRule(const QString& value, const QStringList& args, bool firstOnly) {
  const QString find = ruleTextArgument(argument(args, 0));
  // The replacement is the rest of the rule joined with colons, so "replace:-:a:b" replaces "-"
  // with "a:b".
  const QString replacement = ruleTextArgument(restJoined(args, 1));
  if (find.isEmpty()) return host::fail(u"替换内容不能为空"_s);
  const qsizetype at = value.indexOf(find);
  // If the text is absent, the value passes on unchanged without a message.
  if (at < 0) return value;
  if (firstOnly) return value.left(at) + replacement + value.mid(at + find.size());
  // Each occurrence changes the length by replacement.size() - find.size(), which can be negative
  // for shortening replacements.
  if (!fitsRuleText(value.size() +
                    value.count(find) * (qint64(replacement.size()) - find.size()))) {
    return tooLong();
  }
  return QString(value).replace(find, replacement);
}

Outcome removeRule(const QString& value, const QStringList& args) {
  const QString text = ruleTextArgument(argument(args, 0));
  // "()" removes every "(" and every ")" separately instead of only the adjacent pair.
  if (text == u"()") return QString(value).remove(u'(').remove(u')');
  if (text.isEmpty()) return value;
  return QString(value).remove(text);
}

// The width counts code points. The fill defaults to one space and may be several characters,
// repeated and then cut. "pad:left:6:ab" on "x" gives missing 5, so "abab" + "a" becomes "ababax".
// A value already at least as wide is never cut.
Outcome padRule(const QString& value, const QStringList& args) {
  const QString side = argument(args, 0);
  const QString width = argument(args, 1);
  if ((side != u"left" && side != u"right") || !isDigits(width)) {
    return host::fail(u"补位需写成 pad:left:位数:0"_s);
  }
  QString fill = args.size() > 2 ? ruleTextArgument(argument(args, 2)) : QString();
  if (fill.isEmpty()) fill = u" "_s;
  const qint64 missing = countOf(width) - codePointCount(value);
  if (missing <= 0) return value;
  // A code point takes at most two UTF-16 units, so missing * 2 bounds the padding before it is
  // built.
  if (!fitsRuleText(value.size() + missing * 2)) return tooLong();
  const CodePointText unit(fill);
  QString padding = fill.repeated(qsizetype(missing / unit.size()));
  padding += unit.left(missing % unit.size());
  return side == u"left" ? padding + value : value + padding;
}

// "mask:3:4" on the 13-character "6901234567892" gives "690******7892". When the kept head and
// tail cover the whole value, it is returned unmasked.
Outcome maskRule(const QString& value, const QStringList& args) {
  const QString head = argument(args, 0);
  const QString tail = argument(args, 1);
  if (!isDigits(head) || !isDigits(tail)) {
    return host::fail(u"打码需写成 mask:保留前几位:保留后几位"_s);
  }
  const CodePointText s(value);
  const qint64 keepHead = countOf(head);
  const qint64 keepTail = countOf(tail);
  if (s.size() <= keepHead + keepTail) return value;
  return s.left(keepHead) + QString(s.size() - keepHead - keepTail, u'*') +
         s.mid(s.size() - keepTail);
}

// Handles several forms. With no argument, both sides are stripped of whitespace; "left" or
// "right" alone strips whitespace on that side. Other forms strip repeated whole copies of a text:
// "trim:0" on "00120" gives "12", and "trim:left:0" gives "120".
Outcome trimRule(const QString& value, const QStringList& args) {
  const QString first = argument(args, 0);
  const bool sided = first == u"left" || first == u"right";
  const bool noArgument = args.isEmpty() || (args.size() == 1 && first.isEmpty());
  if (noArgument) return value.trimmed();
  if (sided && args.size() == 1) {
    qsizetype start = 0;
    qsizetype end = value.size();
    if (first == u"left") {
      while (start < end && value[start].isSpace()) ++start;
    } else {
      while (end > start && value[end - 1].isSpace()) --end;
    }
    return value.mid(start, end - start);
  }
  // In the sided form the text is the second argument, so "trim:left:" leaves it empty and fails.
  const QString chars = ruleTextArgument(sided ? argument(args, 1) : first);
  if (chars.isEmpty()) return host::fail(u"去掉的字符不能为空"_s);
  QStringView rest(value);
  if (first != u"right") {
    while (rest.startsWith(chars)) rest = rest.mid(chars.size());
  }
  if (first != u"left") {
    while (rest.endsWith(chars)) rest.chop(chars.size());
  }
  return rest.toString();
}

// Walks code points so that letters outside the basic plane count as one. "digits" keeps only
// ASCII 0–9, while "alnum" keeps any Unicode letter or number. For example, "digits" on "SN-690
// 123" gives "690123".
Outcome filterRule(const QString& value, const QString& kind) {
  const CodePointText s(value);
  QString out;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char32_t c = s.at(i);
    const bool keep = kind == u"digits"    ? (c >= U'0' && c <= U'9')
                      : kind == u"letters" ? QChar::isLetter(c)
                                           : QChar::isLetterOrNumber(c);
    if (keep) appendCodePoint(out, c);
  }
  return out;
}

}  // namespace kestrel::data::rules
