// Rule lists: splitting into rules, splitting a rule into its operation and arguments, and the
// argument keywords.
#include "data/rules.h"

namespace kestrel::data {

using namespace Qt::StringLiterals;

QStringList splitRuleList(const QString& rules) {
  QString normalized = rules;
  normalized.replace(u'；', u';').replace(u"\r\n"_s, u";"_s).replace(u'\r', u';');
  normalized.replace(u'\n', u';');
  QStringList out;
  for (const QString& entry : normalized.split(u';')) {
    // Entries keep their blanks: a template's pattern may end in a space.
    if (!entry.trimmed().isEmpty()) out.append(entry);
  }
  return out;
}

ParsedRule parseRule(const QString& rule) {
  ParsedRule parsed;
  parsed.written = rule.trimmed();
  QString text = rule;
  text.replace(u'：', u':');
  const qsizetype colon = text.indexOf(u':');
  parsed.operation = (colon < 0 ? text : text.left(colon)).trimmed().toLower();
  if (colon < 0) return parsed;
  const QString rest = text.mid(colon + 1);
  if (parsed.operation == u"template") {
    // The pattern is everything after the first colon, blanks and colons included.
    parsed.arguments.append(rest);
    return parsed;
  }
  if (parsed.operation == u"date" || parsed.operation == u"regex") {
    const qsizetype second = rest.indexOf(u':');
    parsed.arguments.append((second < 0 ? rest : rest.left(second)).trimmed());
    if (second >= 0) parsed.arguments.append(rest.mid(second + 1).trimmed());
    return parsed;
  }
  for (const QString& argument : rest.split(u':')) parsed.arguments.append(argument.trimmed());
  return parsed;
}

QString ruleTextArgument(const QString& argument) {
  if (argument == u"space") return u" "_s;
  if (argument == u"newline") return u"\n"_s;
  if (argument == u"tab") return u"\t"_s;
  if (argument == u"none" || argument == u"empty") return {};
  return argument;
}

QString ruleTextTooLongMessage() {
  return QStringLiteral("结果文本太长，最多 %1 个字符").arg(kMaxRuleTextLength);
}

}  // namespace kestrel::data
