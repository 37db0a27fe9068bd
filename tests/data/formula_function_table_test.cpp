// The function table as the function browser and the formula assistant read it: every function
// with its group in display order, aliases, and examples whose stated results are what the
// formula actually gives.
#include "data/formula_functions.h"
#include "data/formula_language.h"
#include "data/formula_scope_fixture.h"

#include <gtest/gtest.h>

namespace kestrel::data {
namespace {

using namespace Qt::StringLiterals;

// The list must match the table entry for entry. Each name is paired with its aliases in the order
// the table stores them.
TEST(FormulaFunctionTable, EveryFunctionInGroupOrderWithItsAliases) {
  // Group by group, in the browser's order, each function followed by its aliases.
  const std::initializer_list<std::pair<const char16_t*, QStringList>> expected = {
      {u"TODAY", {}},
      {u"NOW", {}},
      {u"DATE", {}},
      {u"DATEADD", {u"DATEOFFSET"_s, u"EDATE"_s}},
      {u"DATEDIFF", {}},
      {u"FORMAT", {}},
      {u"PARSEDATE", {u"DATEVALUE"_s}},
      {u"YEAR", {}},
      {u"MONTH", {}},
      {u"DAY", {}},
      {u"HOUR", {}},
      {u"WEEKDAY", {}},
      {u"WEEKNUM", {}},
      {u"DAYOFYEAR", {}},
      {u"JULIAN", {}},
      {u"LEFT", {}},
      {u"RIGHT", {}},
      {u"MID", {}},
      {u"LEN", {}},
      {u"UPPER", {}},
      {u"LOWER", {}},
      {u"TRIM", {}},
      {u"PAD", {u"LPAD"_s}},
      {u"RPAD", {}},
      {u"REPLACE", {u"SUBSTITUTE"_s}},
      {u"FIND", {}},
      {u"CONTAINS", {}},
      {u"STARTSWITH", {}},
      {u"ENDSWITH", {}},
      {u"FIELD", {u"SPLIT"_s}},
      {u"CONCAT", {u"CONCATENATE"_s}},
      {u"TEXTJOIN", {}},
      {u"REPT", {}},
      {u"DIGITS", {}},
      {u"ALNUM", {}},
      {u"HALFWIDTH", {}},
      {u"RMB", {u"CNUPPER"_s}},
      {u"CNNUM", {}},
      {u"ROUND", {}},
      {u"ROUNDUP", {u"CEILING"_s}},
      {u"ROUNDDOWN", {u"FLOOR"_s, u"TRUNC"_s}},
      {u"INT", {}},
      {u"ABS", {}},
      {u"MOD", {}},
      {u"MAX", {}},
      {u"MIN", {}},
      {u"SUM", {}},
      {u"VALUE", {u"NUM"_s, u"NUMBER"_s}},
      {u"TEXT", {}},
      {u"DECIMAL", {}},
      {u"THOUSANDS", {}},
      {u"CHECKDIGIT", {}},
      {u"ADDCHECK", {u"WITHCHECK"_s}},
      {u"VERIFYCHECK", {}},
      {u"GTIN14", {}},
      {u"IF", {}},
      {u"AND", {}},
      {u"OR", {}},
      {u"NOT", {}},
      {u"ISBLANK", {}},
      {u"ISNUMBER", {}},
      {u"IFBLANK", {u"COALESCE"_s, u"IFEMPTY"_s}},
      {u"SWITCH", {}},
      {u"GS1", {}},
  };
  const auto& functions = standardFormulaFunctions().functions();
  // Comparing sizes first keeps the iterator over the expected list from running past its end in
  // the loop.
  ASSERT_EQ(functions.size(), expected.size());
  qsizetype groupIndex = 0;
  auto it = expected.begin();
  for (const auto& function : functions) {
    EXPECT_EQ(function->name, QString::fromUtf16(it->first));
    EXPECT_EQ(function->aliases, it->second) << function->name.toStdString();
    // Groups never go back: the list is already in browser order.
    const qsizetype group = formulaFunctionGroups().indexOf(function->group);
    // If a group is missing from formulaFunctionGroups, indexOf gives -1 and this check fails.
    EXPECT_GE(group, groupIndex) << function->name.toStdString();
    groupIndex = group;
    EXPECT_FALSE(function->description.isEmpty()) << function->name.toStdString();
    // Every signature starts with the function name and "(", which is the form the argument-count
    // messages print.
    EXPECT_TRUE(function->signature.startsWith(function->name + u'('))
        << function->name.toStdString();
    ++it;
  }
  // The walk must end in the last listed group.
  EXPECT_EQ(groupIndex, formulaFunctionGroups().size() - 1);
}

TEST(FormulaFunctionTable, ArgumentCountsAndSignaturesInMessages) {
  // An argument-count message always uses the canonical upper-case name, even when lower case is
  // typed, as with dateadd. It states the minimum or maximum, then the signature after a
  // full-width colon.
  const std::initializer_list<std::pair<const char16_t*, const char16_t*>> cases = {
      {u"TODAY(1)", u"TODAY 最多 0 个参数：TODAY()"},
      {u"dateadd(1)", u"DATEADD 至少需要 2 个参数：DATEADD(日期, 数量, \"D|W|M|Y|H\")"},
      {u"PAD(1, 2, 3, 4, 5)",
       u"PAD 最多 4 个参数：PAD(文本, 位数, [\"补什么\"], [\"left|right\"])"},
      {u"TEXTJOIN()", u"TEXTJOIN 至少需要 1 个参数：TEXTJOIN(\"分隔符\", a, b, …)"},
      {u"MAX()", u"MAX 至少需要 1 个参数：MAX(a, b, …)"},
      {u"GTIN14(1, 2, 3)", u"GTIN14 最多 2 个参数：GTIN14(商品条码, [\"指示符\"])"},
      {u"GS1()", u"GS1 至少需要 1 个参数：GS1(\"01\", 商品条码, \"17\", 到期日, \"10\", 批号, …)"},
  };
  testing::TableScope scope;
  for (const auto& [formula, message] : cases) {
    EXPECT_EQ(evaluateFormula(QString::fromUtf16(formula), scope).errorMessage(),
              QString::fromUtf16(message));
  }
}

TEST(FormulaFunctionTable, ExamplesGiveTheirStatedResults) {
  for (const auto& function : standardFormulaFunctions().functions()) {
    if (function->example.isEmpty()) continue;
    // Examples that read the clock or name variables have no stated result but must parse.
    EXPECT_TRUE(parseFormula(function->example).ok()) << function->example.toStdString();
    if (function->exampleResult.isEmpty()) continue;
    // A fresh scope for each example keeps one evaluation from affecting the next.
    testing::TableScope scope;
    const FormulaResult result = evaluateFormula(function->example, scope);
    ASSERT_TRUE(result.ok()) << function->example.toStdString() << " → "
                             << result.errorMessage().toStdString();
    EXPECT_EQ(result->toText(), function->exampleResult) << function->example.toStdString();
  }
}

}  // namespace
}  // namespace kestrel::data
