// Group "条件": the conditional functions, negation and the blank and number tests. IF, AND, OR,
// IFBLANK and SWITCH are lazy: a branch that is not taken is never evaluated, so
// IF(数量 = 0, "", 总价 / 数量) cannot divide by zero.
#include "data/formula_functions.h"

namespace kestrel::data {

namespace {

// Only the condition and the chosen branch are evaluated. Without a third argument a false
// condition gives empty text, not the empty value, so IF(FALSE, 1) yields "".
FormulaValue ifFunction(FormulaCall& call) {
  if (isFormulaTruthy(call.argument(0))) return call.argument(1);
  return call.count() > 2 ? call.argument(2) : FormulaValue::text({});
}

// Stops at the first falsy argument. Later arguments are never evaluated, so their errors never
// surface.
FormulaValue andFunction(FormulaCall& call) {
  for (int i = 0; i < call.count(); ++i) {
    if (!isFormulaTruthy(call.argument(i))) return FormulaValue::boolean(false);
  }
  return FormulaValue::boolean(true);
}

// Stops at the first truthy argument, and the rest stay unevaluated.
FormulaValue orFunction(FormulaCall& call) {
  for (int i = 0; i < call.count(); ++i) {
    if (isFormulaTruthy(call.argument(i))) return FormulaValue::boolean(true);
  }
  return FormulaValue::boolean(false);
}

FormulaValue notFunction(FormulaCall& call) {
  return FormulaValue::boolean(!isFormulaTruthy(call.argument(0)));
}

FormulaValue isBlankFunction(FormulaCall& call) {
  return FormulaValue::boolean(isFormulaBlank(call.argument(0)));
}

// A blank value is not a number, even if converting it would succeed. Only a conversion failure is
// caught. An error raised while evaluating the argument itself occurs before the try, so it
// propagates.
FormulaValue isNumberFunction(FormulaCall& call) {
  const FormulaValue value = call.argument(0);
  if (isFormulaBlank(value)) return FormulaValue::boolean(false);
  try {
    formulaToNumber(value);
    return FormulaValue::boolean(true);
  } catch (const FormulaError&) {
    return FormulaValue::boolean(false);
  }
}

// The fallback is evaluated only when the value is blank. Otherwise the value is returned as it
// came, with its type kept.
FormulaValue ifBlankFunction(FormulaCall& call) {
  FormulaValue value = call.argument(0);
  return isFormulaBlank(value) ? call.argument(1) : value;
}

// Matching compares texts exactly, so the comparison is case-sensitive. Match arguments are
// evaluated in order, and only up to the first hit. The results of unmatched pairs are never
// evaluated.
FormulaValue switchFunction(FormulaCall& call) {
  const QString key = call.argument(0).toText();
  const int rest = call.count() - 1;  // arguments after the value
  // A pair needs both its match and its result, so a lone last argument is never tried as a match.
  // Trace: SWITCH(等级, "A", "一级", "B", "二级", "合格") has 6 arguments. For key "C", i = 1 and i = 3
  // miss, and i = 5 fails 5 + 1 < 6, so the loop ends.
  for (int i = 1; i + 1 < call.count(); i += 2) {
    if (call.argument(i).toText() == key) return call.argument(i + 1);
  }
  // An odd number of arguments after the value leaves a default at the end.
  return rest % 2 == 1 ? call.argument(call.count() - 1) : FormulaValue::text({});
}

}  // namespace

void registerConditionFunctions(FormulaFunctionTable& table) {
  const QString group = QStringLiteral("条件");
  // lazy = true makes the evaluator skip evaluating the arguments up front. ifFunction then
  // evaluates only what it asks for.
  table.add({.name = QStringLiteral("IF"),
             .aliases = {},
             .group = group,
             .signature = QStringLiteral("IF(条件, 成立时, [不成立时])"),
             .minArguments = 2,
             .maxArguments = 3,
             .lazy = true,
             .description = QStringLiteral("条件判断。不成立时不写则为空。"),
             .example = QStringLiteral("IF(数量 > 1, 数量 & \" 件\", \"\")"),
             .exampleResult = {},
             .implementation = ifFunction});
  table.add({.name = QStringLiteral("AND"),
             .aliases = {},
             .group = group,
             .signature = QStringLiteral("AND(a, b, …)"),
             .minArguments = 1,
             .maxArguments = kFormulaUnlimitedArguments,
             .lazy = true,
             .description = QStringLiteral("全部成立。"),
             .example = {},
             .exampleResult = {},
             .implementation = andFunction});
  table.add({.name = QStringLiteral("OR"),
             .aliases = {},
             .group = group,
             .signature = QStringLiteral("OR(a, b, …)"),
             .minArguments = 1,
             .maxArguments = kFormulaUnlimitedArguments,
             .lazy = true,
             .description = QStringLiteral("任一成立。"),
             .example = {},
             .exampleResult = {},
             .implementation = orFunction});
  // NOT is eager, so its single argument is evaluated before notFunction runs.
  table.add({.name = QStringLiteral("NOT"),
             .aliases = {},
             .group = group,
             .signature = QStringLiteral("NOT(a)"),
             .minArguments = 1,
             .maxArguments = 1,
             .lazy = false,
             .description = QStringLiteral("取反。"),
             .example = {},
             .exampleResult = {},
             .implementation = notFunction});
  table.add({.name = QStringLiteral("ISBLANK"),
             .aliases = {},
             .group = group,
             .signature = QStringLiteral("ISBLANK(值)"),
             .minArguments = 1,
             .maxArguments = 1,
             .lazy = false,
             .description = QStringLiteral("是否为空。"),
             .example = {},
             .exampleResult = {},
             .implementation = isBlankFunction});
  // Eager: the argument's evaluation errors propagate before isNumberFunction's try can catch
  // anything.
  table.add({.name = QStringLiteral("ISNUMBER"),
             .aliases = {},
             .group = group,
             .signature = QStringLiteral("ISNUMBER(值)"),
             .minArguments = 1,
             .maxArguments = 1,
             .lazy = false,
             .description = QStringLiteral("是否是数字。"),
             .example = {},
             .exampleResult = {},
             .implementation = isNumberFunction});
  // COALESCE and IFEMPTY find this same entry; the lookup ignores case.
  table.add({.name = QStringLiteral("IFBLANK"),
             .aliases = {QStringLiteral("COALESCE"), QStringLiteral("IFEMPTY")},
             .group = group,
             .signature = QStringLiteral("IFBLANK(值, 为空时)"),
             .minArguments = 2,
             .maxArguments = 2,
             .lazy = true,
             .description = QStringLiteral("值为空时用替代内容。"),
             .example = QStringLiteral("IFBLANK(有效期, \"见包装\")"),
             .exampleResult = {},
             .implementation = ifBlankFunction});
  // The minimum of 3 means the value plus one match and one result. An odd count after the value
  // leaves the last argument as the default.
  table.add(
      {.name = QStringLiteral("SWITCH"),
       .aliases = {},
       .group = group,
       .signature = QStringLiteral("SWITCH(值, 匹配1, 结果1, 匹配2, 结果2, …, [默认])"),
       .minArguments = 3,
       .maxArguments = kFormulaUnlimitedArguments,
       .lazy = true,
       .description = QStringLiteral(
           "按值对照。等级代码 → 文字：SWITCH(等级, \"A\", \"一级\", \"B\", \"二级\", \"合格\")。"),
       .example = {},
       .exampleResult = {},
       .implementation = switchFunction});
}

}  // namespace kestrel::data
