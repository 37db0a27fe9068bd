// The operations of display rules, each taking the current value and the rule's arguments (as
// parseRule split them) and giving the new value or the rule's message. Only the rule engine
// (rules_apply.cpp) and tests use this header.
#pragma once

#include "host/result.h"

#include <QString>
#include <QStringList>

namespace kestrel::data::rules {

using Outcome = host::Result<QString>;

// Shared argument readers.
// Non-empty ASCII digits.
bool isDigits(const QString& text);
// An optional minus followed by non-empty ASCII digits.
bool isSignedDigits(const QString& text);
// The value of digits (with an optional minus), saturated far beyond any text length.
qint64 countOf(const QString& digits);
// Fails with ruleTextTooLongMessage() when a result would exceed the rule text limit.
bool fitsRuleText(qint64 length);

// Insertion and replacement (rules_edit.cpp).
Outcome insertRule(const QString& value, const QStringList& args);
Outcome beforeRule(const QString& value, const QStringList& args, bool firstOnly);
Outcome afterRule(const QString& value, const QStringList& args, bool firstOnly);
Outcome replaceRule(const QString& value, const QStringList& args, bool firstOnly);
Outcome removeRule(const QString& value, const QStringList& args);
Outcome padRule(const QString& value, const QStringList& args);
Outcome maskRule(const QString& value, const QStringList& args);
Outcome trimRule(const QString& value, const QStringList& args);
Outcome filterRule(const QString& value, const QString& kind);  // digits, letters, alnum

// Cutting (rules_cut.cpp).
Outcome keepRule(const QString& value, const QStringList& args);
Outcome leftRule(const QString& value, const QStringList& args);
Outcome rightRule(const QString& value, const QStringList& args);
Outcome skipRule(const QString& value, const QStringList& args);
Outcome betweenRule(const QString& value, const QStringList& args);
Outcome fieldRule(const QString& value, const QStringList& args);

// Numbers (rules_numbers.cpp).
Outcome groupRule(const QString& value, const QStringList& args);
Outcome decimalRule(const QString& value, const QStringList& args);
Outcome checkRule(const QString& value, const QStringList& args);

// Character template and date re-layout (rules_template.cpp).
QString applyCharacterTemplate(const QString& value, const QString& pattern);
QString relayoutDate(const QString& value, const QString& from, const QString& to);

// Regular expressions (rules_regex.cpp).
Outcome regexRule(const QString& value, const QStringList& args);

// GS1 human-readable layout (rules_gs1_layout.cpp).
Outcome gs1LayoutRule(const QString& value, const QStringList& args);

}  // namespace kestrel::data::rules
