// The character template ("(???)???-????": ? takes the next character, % the rest, ~? and ~%
// skip, backslash escapes) and the date re-layout ("date:YYYYMMDD:YYYY-MM-DD").
#include "data/code_points.h"
#include "data/rules_operations.h"

#include <array>
#include <map>

namespace kestrel::data::rules {

using namespace Qt::StringLiterals;

namespace {

int hexValue(char32_t c) {
  if (c >= U'0' && c <= U'9') return int(c - U'0');
  if (c >= U'a' && c <= U'f') return int(c - U'a') + 10;
  if (c >= U'A' && c <= U'F') return int(c - U'A') + 10;
  return -1;
}

constexpr std::array<QStringView, 7> kDateTokens = {u"YYYY", u"YY", u"MM", u"DD",
                                                    u"HH",   u"mm", u"ss"};

}  // namespace

QString applyCharacterTemplate(const QString& value, const QString& patternText) {
  const CodePointText source(value);
  const CodePointText pattern(patternText);
  qsizetype read = 0;
  QString out;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const char32_t c = pattern.at(i);
    const bool hasNext = i + 1 < pattern.size();
    if (c == U'?') {
      if (read < source.size()) appendCodePoint(out, source.at(read++));
    } else if (c == U'%') {
      out += source.mid(read);
      read = source.size();
    } else if (c == U'~') {
      if (!hasNext) break;
      const char32_t next = pattern.at(++i);
      if (next == U'?') {
        read = std::min(read + 1, source.size());
      } else if (next == U'%') {
        read = source.size();
      } else {
        out += u'~';
        appendCodePoint(out, next);
      }
    } else if (c == U'\\') {
      if (!hasNext) break;
      const char32_t next = pattern.at(++i);
      if (next == U'n') {
        out += u'\n';
      } else if (next == U't') {
        out += u'\t';
      } else if (next == U'x' && i + 2 < pattern.size() && hexValue(pattern.at(i + 1)) >= 0 &&
                 hexValue(pattern.at(i + 2)) >= 0) {
        out += QChar(char16_t(hexValue(pattern.at(i + 1)) * 16 + hexValue(pattern.at(i + 2))));
        i += 2;
      } else {
        appendCodePoint(out, next);
      }
    } else {
      appendCodePoint(out, c);
    }
  }
  return out;
}

QString relayoutDate(const QString& value, const QString& from, const QString& to) {
  if (from.isEmpty() || to.isEmpty()) return value;
  // Walk FROM against the value, collecting the digits read for each token.
  std::map<QStringView, QString> fields;
  const CodePointText text(value);
  const CodePointText pattern(from);
  qsizetype read = 0;
  for (qsizetype i = 0; i < pattern.size();) {
    const qsizetype offset = pattern.offset(i);
    QStringView token;
    for (QStringView candidate : kDateTokens) {
      if (QStringView(from).mid(offset).startsWith(candidate)) {
        token = candidate;
        break;
      }
    }
    if (token.isEmpty()) {
      if (read >= text.size() || text.at(read) != pattern.at(i)) return value;
      ++read, ++i;
      continue;
    }
    const qsizetype width = token.size() == 4 ? 4 : 2;
    if (read + width > text.size()) return value;
    QString digits;
    for (qsizetype k = 0; k < width; ++k) {
      const char32_t c = text.at(read + k);
      if (c < U'0' || c > U'9') return value;
      digits += QChar(char16_t(c));
    }
    fields[token] = digits;
    read += width;
    i += token.size();
  }
  if (read != text.size()) return value;
  if (fields.count(u"YYYY")) {
    fields[u"YY"] = fields[u"YYYY"].right(2);
  } else if (fields.count(u"YY")) {
    fields[u"YYYY"] = u"20"_s + fields[u"YY"];
  }

  QString out;
  const QStringView layout(to);
  for (qsizetype i = 0; i < layout.size();) {
    bool replaced = false;
    for (QStringView token : kDateTokens) {
      if (layout.mid(i).startsWith(token)) {
        const auto found = fields.find(token);
        if (found != fields.end()) out += found->second;
        i += token.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += layout[i++];
  }
  return out;
}

}  // namespace kestrel::data::rules
