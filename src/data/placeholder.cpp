// Placeholder parsing.
#include "data/placeholder.h"

#include "data/formula_language.h"
#include "data/system_variables.h"

#include <QRegularExpression>

namespace kestrel::data {

namespace {

// Index of the first vertical bar outside quotes, or -1. Quotes are "…", '…' and “…”.
qsizetype firstUnquotedBar(const QString& inner) {
  // Finds {{…}} spans with a regular expression and splits each inside at the first vertical bar
  // outside quotes, giving a head and its rule pieces. namesUsed then collects the variable names
  // those heads refer to, asking the formula language for the references of "=" expressions.
  // Braces cannot nest: a { or } inside a span keeps it from matching.
  QChar closing;
  for (qsizetype i = 0; i < inner.size(); ++i) {
    const QChar c = inner[i];
    if (!closing.isNull()) {
      // Only the matching closing quote ends quoted text, so a bar inside "…", '…' or “…” stays
      // part of the head.
      if (c == closing) closing = QChar();
      continue;
    }
    if (c == u'"' || c == u'\'')
      closing = c;
    else if (c == u'\u201c')
      closing = QChar(u'\u201d');
    else if (c == u'|')
      return i;
  }
  return -1;
}

}  // namespace

QList<Placeholder> parsePlaceholders(const QString& content) {
  QList<Placeholder> out;
  // Content without opening braces skips the regular expression.
  if (!content.contains(u"{{")) return out;
  // Static, so the expression is compiled once and shared by all calls.
  static const QRegularExpression pattern(QStringLiteral("\\{\\{([^{}]+)\\}\\}"));
  auto it = pattern.globalMatch(content);
  while (it.hasNext()) {
    const auto m = it.next();
    const QString inner = m.captured(1);
    Placeholder p;
    p.start = m.capturedStart(0);
    p.length = m.capturedLength(0);
    const qsizetype bar = firstUnquotedBar(inner);
    p.head = (bar < 0 ? inner : inner.left(bar)).trimmed();
    if (bar >= 0) {
      // Rule pieces split at every later bar, quoted or not: "{{n | a | | b}}" gives ruleList [a,
      // b] and rules "a;b".
      for (const QString& piece : inner.mid(bar + 1).split(QLatin1Char('|'))) {
        const QString rule = piece.trimmed();
        if (!rule.isEmpty()) p.ruleList.append(rule);
      }
      p.rules = p.ruleList.join(QLatin1Char(';'));
    }
    out.append(p);
  }
  return out;
}

QStringList namesUsed(const QString& content) {
  QStringList names;
  auto add = [&](const QString& name) {
    // Duplicates are skipped so the first appearance fixes each name's place.
    if (!name.isEmpty() && !names.contains(name) && !isSystemVariable(name)) names.append(name);
  };
  for (const Placeholder& p : parsePlaceholders(content)) {
    if (p.isExpression())
      for (const QString& ref : formulaReferences(p.expression())) add(ref);
    else
      add(p.head);
  }
  return names;
}

}  // namespace kestrel::data
