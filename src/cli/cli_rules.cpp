// `kestrel-cli rules RULES VALUE`: applies a display-rule list to a value and prints the result,
// then each rule's error message on a line of its own.
#include "cli/cli_common.h"
#include "cli/cli_registry.h"

#include "data/rules.h"

#include <cstdio>

namespace kestrel::cli {

namespace {

int runRulesCli(const QStringList& args) {
  if (args.size() != 2) {
    writeLine(stderr, QStringLiteral("用法：kestrel-cli rules 规则 内容"));
    return 2;
  }
  const data::RuleResult result = data::applyRules(args[1], args[0]);
  writeLine(stdout, result.text);
  for (const QString& error : result.errors) writeLine(stdout, error);
  return 0;
}

const CliRegistration registration(
    "rules", "rules RULES VALUE                        apply display rules to a value",
    runRulesCli);

}  // namespace

}  // namespace kestrel::cli
