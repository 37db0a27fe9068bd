// Placeholders in text and code contents: "{{name}}", "{{name | rule}}", "{{=expression}}".
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kestrel::data {

struct Placeholder {
  qsizetype start = 0;   // offset of the opening braces in the content
  qsizetype length = 0;  // through the closing braces
  QString head;          // trimmed text before the first unquoted vertical bar
  QString rules;         // the rule pieces joined with ";" (empty when none)
  QStringList ruleList;  // the rule pieces, trimmed, empty ones dropped

  bool isExpression() const { return head.startsWith(QLatin1Char('=')); }
  QString expression() const { return head.mid(1); }  // without the leading "="
  QString name() const { return isExpression() ? QString() : head; }
};

QList<Placeholder> parsePlaceholders(const QString& content);

// The variables a content uses, in order of appearance, without duplicates and without
// system variables. Expression heads contribute the names they reference.
QStringList namesUsed(const QString& content);

}  // namespace kestrel::data
