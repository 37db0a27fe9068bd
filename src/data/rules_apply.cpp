// Applying a rule list: each rule is parsed, dispatched to its operation and either replaces the
// value or adds its message, leaving the value for the next rule.
#include "data/rules.h"
#include "data/rules_operations.h"

namespace kestrel::data {

using namespace Qt::StringLiterals;

namespace {

using rules::Outcome;

// Matches the parsed operation name against each known name in turn, and the first match decides.
// Aliases such as remove/delete share one operation, and a trailing "1" (before1, after1,
// replace1) selects the first-occurrence-only form. Any name not listed fails with a message
// quoting the rule as typed.
Outcome applyRule(const QString& value, const ParsedRule& rule) {
  const QString& op = rule.operation;
  const QStringList& args = rule.arguments;
  if (op == u"insert") return rules::insertRule(value, args);
  if (op == u"before" || op == u"before1") return rules::beforeRule(value, args, op == u"before1");
  if (op == u"after" || op == u"after1") return rules::afterRule(value, args, op == u"after1");
  if (op == u"replace" || op == u"replace1") {
    return rules::replaceRule(value, args, op == u"replace1");
  }
  if (op == u"remove" || op == u"delete") return rules::removeRule(value, args);
  if (op == u"keep" || op == u"substr" || op == u"mid") return rules::keepRule(value, args);
  if (op == u"left") return rules::leftRule(value, args);
  if (op == u"right") return rules::rightRule(value, args);
  if (op == u"skip") return rules::skipRule(value, args);
  if (op == u"between") return rules::betweenRule(value, args);
  if (op == u"field") return rules::fieldRule(value, args);
  // parseRule leaves template's single argument untrimmed, so leading or trailing spaces in the
  // pattern are kept.
  if (op == u"template") return rules::applyCharacterTemplate(value, args.value(0));
  if (op == u"pad") return rules::padRule(value, args);
  if (op == u"mask") return rules::maskRule(value, args);
  // A missing layout argument reaches relayoutDate as an empty string rather than failing here.
  if (op == u"date") return rules::relayoutDate(value, args.value(0), args.value(1));
  if (op == u"upper") return value.toUpper();
  if (op == u"lower") return value.toLower();
  if (op == u"trim") return rules::trimRule(value, args);
  if (op == u"digits" || op == u"letters" || op == u"alnum") return rules::filterRule(value, op);
  if (op == u"group") return rules::groupRule(value, args);
  if (op == u"decimal") return rules::decimalRule(value, args);
  if (op == u"check") return rules::checkRule(value, args);
  if (op == u"regex") return rules::regexRule(value, args);
  if (op == u"prefix" || op == u"suffix") {
    // All arguments are joined again with colons, so "prefix:a:b" adds "a:b". Keywords apply to
    // the whole joined text, so "suffix:space" adds one space.
    const QString text = ruleTextArgument(args.join(u':'));
    // The limit is checked before concatenating. A value of 999,999 characters with a
    // two-character prefix (1,000,001) fails and the value passes on unchanged.
    if (!rules::fitsRuleText(qint64(value.size()) + text.size())) {
      return host::fail(ruleTextTooLongMessage());
    }
    return op == u"prefix" ? text + value : value + text;
  }
  if (op == u"gs1") return rules::gs1LayoutRule(value, args);
  return host::fail(u"无法识别规则「"_s + rule.written + u"」"_s);
}

}  // namespace

// Each rule receives the text the previous rule produced. For example, "remove:-;insert:*4:space"
// on "6901-2345-6789" first gives "690123456789" and then "6901 2345 6789". A blank list runs no
// rules and returns the value as given.
RuleResult applyRules(const QString& value, const QString& ruleList) {
  RuleResult result{value, {}};
  for (const QString& rule : splitRuleList(ruleList)) {
    Outcome outcome = applyRule(result.text, parseRule(rule));
    if (outcome) {
      result.text = std::move(outcome).value();
    } else {
      // A failing rule leaves result.text as it was, so later rules still run on the last good
      // text.
      result.errors.append(outcome.error());
    }
  }
  return result;
}

}  // namespace kestrel::data
