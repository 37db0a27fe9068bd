// The regex rule: "regex:PATTERN:REPLACEMENT" replaces every match of an ECMAScript-style pattern;
// the replacement may use $1 … $99, $& (the match), $` and $' (the text before and after it),
// $<name> and $$, as in JavaScript's String.prototype.replace.
//
// Engine: QRegularExpression (PCRE2), not std::regex. PCRE2 reads the ECMAScript syntax users
// type (classes, quantifiers, groups, named groups, look-ahead and look-behind, back-references);
// the JavaScript spellings it reads differently (\uXXXX, [^], Unicode spaces in \s, $ at the end
// only) are translated below.
//
// The work is bounded. libstdc++'s std::regex recurses once per character, so a few thousand
// characters can overflow the stack, and it has no step limit. PCRE2 stops a match attempt after
// its match limit (10 million steps) or its JIT stack limit, so a pathological pattern such as
// (a+)+$ ends quickly instead of hanging; the rule then fails with a message like any other.
// On top of that the pattern may have at most kMaxPatternLength characters and the value
// kMaxRegexInputLength characters; beyond that the rule fails with a message and passes the
// value on.
//
// Replacements are expanded here rather than by QString::replace, so that JavaScript's $ forms
// mean what users expect.
#include "data/rules.h"
#include "data/rules_operations.h"

#include <QRegularExpression>

namespace kestrel::data::rules {

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kMaxPatternLength = 1000;
constexpr qsizetype kMaxRegexInputLength = 10000;

bool isHex(QChar c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// JavaScript whitespace beyond ASCII (no-break space, ideographic space U+3000 …), which PCRE2's
// \s leaves out unless Unicode properties are on.
constexpr QStringView kExtraSpaces =
    u"\\x{00A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}";

// Rewrites the JavaScript spellings PCRE2 reads differently: \uXXXX and \u{X…} become \x{…};
// [^] (any character) becomes [\s\S]; \s and \S include Unicode spaces; $ outside a class is the
// end of the text (\z), not also the place before a final line break.
QString translatePattern(const QString& pattern) {
  const QString extraSpaces = kExtraSpaces.toString();
  QString out;
  bool inClass = false;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern[i];
    if (c == u'\\' && i + 1 < pattern.size()) {
      const QChar next = pattern[i + 1];
      if (next == u'u' && i + 5 < pattern.size() && isHex(pattern[i + 2]) &&
          isHex(pattern[i + 3]) && isHex(pattern[i + 4]) && isHex(pattern[i + 5])) {
        out += u"\\x{"_s + pattern.mid(i + 2, 4) + u'}';
        i += 5;
        continue;
      }
      if (next == u'u' && i + 2 < pattern.size() && pattern[i + 2] == u'{') {
        const qsizetype close = pattern.indexOf(u'}', i + 3);
        if (close > i + 3) {
          out += u"\\x{"_s + pattern.mid(i + 3, close - i - 3) + u'}';
          i = close;
          continue;
        }
      }
      if (next == u's') {
        out += inClass ? u"\\s"_s + extraSpaces : u"[\\s"_s + extraSpaces + u']';
        ++i;
        continue;
      }
      if (next == u'S' && !inClass) {
        out += u"[^\\s"_s + extraSpaces + u']';
        ++i;
        continue;
      }
      out += c;
      out += next;
      ++i;
      continue;
    }
    if (!inClass && c == u'[' && pattern.mid(i, 3) == u"[^]") {
      out += u"[\\s\\S]"_s;
      i += 2;
      continue;
    }
    if (!inClass && c == u'$') {
      out += u"\\z"_s;
      continue;
    }
    if (c == u'[') inClass = true;
    if (c == u']') inClass = false;
    out += c;
  }
  return out;
}

// Expands JavaScript's replacement patterns for one match.
QString expandReplacement(const QString& replacement, const QRegularExpressionMatch& match,
                          const QString& subject, int groups) {
  QString out;
  for (qsizetype i = 0; i < replacement.size(); ++i) {
    const QChar c = replacement[i];
    if (c != u'$' || i + 1 >= replacement.size()) {
      out += c;
      continue;
    }
    const QChar next = replacement[i + 1];
    if (next == u'$') {
      out += u'$';
      ++i;
    } else if (next == u'&') {
      out += match.captured(0);
      ++i;
    } else if (next == u'`') {
      out += subject.left(match.capturedStart(0));
      ++i;
    } else if (next == u'\'') {
      out += subject.mid(match.capturedEnd(0));
      ++i;
    } else if (next.isDigit() && next.unicode() < 0x80) {
      // Two digits when they name an existing group, else one digit, else the text as typed.
      const int one = next.unicode() - u'0';
      int two = -1;
      if (i + 2 < replacement.size() && replacement[i + 2] >= u'0' && replacement[i + 2] <= u'9') {
        two = one * 10 + (replacement[i + 2].unicode() - u'0');
      }
      if (two >= 1 && two <= groups) {
        out += match.captured(two);
        i += 2;
      } else if (one >= 1 && one <= groups) {
        out += match.captured(one);
        ++i;
      } else {
        out += c;
      }
    } else if (next == u'<') {
      const qsizetype close = replacement.indexOf(u'>', i + 2);
      if (close < 0) {
        out += c;
        continue;
      }
      out += match.captured(replacement.mid(i + 2, close - i - 2));
      i = close;
    } else {
      out += c;
    }
    if (out.size() > kMaxRuleTextLength) return out;
  }
  return out;
}

}  // namespace

Outcome regexRule(const QString& value, const QStringList& args) {
  const QString pattern = args.value(0);
  const QString replacement = ruleTextArgument(args.value(1));
  if (pattern.isEmpty()) return host::fail(u"正则不能为空"_s);
  if (pattern.size() > kMaxPatternLength) {
    return host::fail(u"正则太长，最多 %1 个字符"_s.arg(kMaxPatternLength));
  }
  const QRegularExpression expression(translatePattern(pattern));
  if (!expression.isValid()) return host::fail(u"正则无效："_s + pattern);
  if (value.size() > kMaxRegexInputLength) {
    return host::fail(u"正则只处理 %1 个字符以内的内容"_s.arg(kMaxRegexInputLength));
  }
  const int groups = expression.captureCount();
  QString out;
  qsizetype from = 0;
  bool endedEmpty = false;
  QRegularExpressionMatchIterator matches = expression.globalMatch(value);
  while (matches.hasNext()) {
    const QRegularExpressionMatch match = matches.next();
    out += QStringView(value).mid(from, match.capturedStart(0) - from);
    out += expandReplacement(replacement, match, value, groups);
    from = match.capturedEnd(0);
    endedEmpty = match.capturedLength(0) == 0;
    if (!fitsRuleText(out.size())) return host::fail(ruleTextTooLongMessage());
  }
  // The iteration also ends when PCRE2 gives up (match or JIT stack limit); the last attempt is
  // then invalid rather than a clean "no match", and the text must not pass as replaced.
  // (After an empty match at the very end the iterator also ends invalid: nothing is left.)
  if (!matches.isValid() && !(endedEmpty && from == value.size()))
    return host::fail(u"正则匹配超出步骤上限，无法处理这段内容"_s);
  out += QStringView(value).mid(from);
  if (!fitsRuleText(out.size())) return host::fail(ruleTextTooLongMessage());
  return out;
}

}  // namespace kestrel::data::rules
