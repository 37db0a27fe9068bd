// Display rules: a small list of text operations a user types to reshape a value without a
// formula ("remove:-;insert:*4:space", "gs1", "date:YYYYMMDD:YYYY-MM-DD"). They shape a barcode's
// human-readable line and placeholder values ({{条码|check:mod10}}).
//
// A rule list holds rules separated by ";", "；" or line breaks. A rule is an operation name and
// arguments introduced by colons (full-width colons count as colons). Rules apply left to right,
// each to the previous result; a rule that cannot be applied adds its message and passes its
// input on unchanged. Positions count characters as users see them (Unicode code points).
#pragma once

#include <QString>
#include <QStringList>

namespace kestrel::data {

struct RuleResult {
  QString text;
  QStringList errors;  // one message per failing rule, in rule order
};

// Applies a rule list. A blank list returns the value with no errors.
RuleResult applyRules(const QString& value, const QString& rules);

struct ParsedRule {
  QString written;    // the rule as typed (trimmed), for messages
  QString operation;  // trimmed and lower-cased
  // Arguments as the operation splits them: date and regex split only at their first two colons,
  // template keeps everything after the first colon untrimmed as one argument, the others split
  // at every colon. Arguments are trimmed (except template's); keywords are not yet applied.
  QStringList arguments;
};

// The rules of a list in order, as typed (blanks kept), blank entries dropped.
QStringList splitRuleList(const QString& rules);

// Parses one rule.
ParsedRule parseRule(const QString& rule);

// An argument of kind "text": "space" is one space, "newline" a line break, "tab" a tab, "none"
// and "empty" the empty text; anything else stands for itself.
QString ruleTextArgument(const QString& argument);

// The largest text a rule may produce; an operation that would produce more fails with
// ruleTextTooLongMessage() and passes its input on.
inline constexpr qsizetype kMaxRuleTextLength = 1000000;
QString ruleTextTooLongMessage();

}  // namespace kestrel::data
