// The function table: lookup, registration, argument counts and lazy evaluation.
#include "data/formula_functions.h"
#include "data/formula_evaluator.h"
#include "data/formula_language.h"
#include "data/formula_limits.h"
#include "data/formula_scope_fixture.h"

#include <gtest/gtest.h>

namespace kestrel::data {
namespace {

using namespace Qt::StringLiterals;
using testing::TableScope;

// Checks every built-in conditional function. Each one must resolve from any letter case or alias
// to one lazy entry with a canonical name, a group from formulaFunctionGroups(), and no match for
// unknown or empty names.
TEST(FormulaFunctions, LookupIgnoresCaseAndKnowsAliases) {
  const FormulaFunctionTable& table = standardFormulaFunctions();
  for (const auto& [written, canonical] :
       std::initializer_list<std::pair<QString, QString>>{{u"if"_s, u"IF"_s},
                                                          {u"And"_s, u"AND"_s},
                                                          {u"OR"_s, u"OR"_s},
                                                          {u"ifBlank"_s, u"IFBLANK"_s},
                                                          {u"coalesce"_s, u"IFBLANK"_s},
                                                          {u"IFEMPTY"_s, u"IFBLANK"_s},
                                                          {u"Switch"_s, u"SWITCH"_s}}) {
    // find() ignores case, and an alias such as "coalesce" returns the entry whose name is the
    // canonical "IFBLANK". The written name is never returned.
    const FormulaFunction* function = table.find(written);
    // ASSERT ends the test on a missing entry, so the dereferences below never touch a null
    // pointer.
    ASSERT_NE(function, nullptr) << written.toStdString();
    EXPECT_EQ(function->name, canonical);
    EXPECT_TRUE(function->lazy);
    EXPECT_EQ(function->group, u"条件"_s);
    EXPECT_TRUE(formulaFunctionGroups().contains(function->group));
  }
  EXPECT_EQ(table.find(u"NOPE"_s), nullptr);
  EXPECT_EQ(table.find(u""_s), nullptr);

  const FormulaFunction* sw = table.find(u"SWITCH"_s);
  EXPECT_EQ(sw->signature, u"SWITCH(值, 匹配1, 结果1, 匹配2, 结果2, …, [默认])"_s);
  // SWITCH needs the value plus at least one match/result pair, which makes three arguments the
  // minimum. Any number of further pairs and an optional default may follow.
  EXPECT_EQ(sw->minArguments, 3);
  EXPECT_EQ(sw->maxArguments, kFormulaUnlimitedArguments);
  // The group list is compared in order, not just as a set.
  EXPECT_EQ(formulaFunctionGroups(),
            (QStringList{u"日期时间"_s, u"文本"_s, u"数字"_s, u"校验位"_s, u"条件"_s, u"条码"_s}));
}

// Builds a one-to-two-argument function whose result is "count:arg0:arg1". That result shows both
// how many arguments arrived and what each one evaluated to. For example, PAIR(x) with x = "X"
// gives "1:X:", because asking for argument 1 of a one-argument call yields empty text.
FormulaFunction testFunction(const QString& name, QStringList aliases = {}) {
  FormulaFunction f;
  f.name = name;
  f.aliases = std::move(aliases);
  f.group = u"文本"_s;
  f.signature = name + u"(a, [b])"_s;
  f.minArguments = 1;
  f.maxArguments = 2;
  f.implementation = [](FormulaCall& call) {
    return FormulaValue::text(QString::number(call.count()) + u":"_s + call.argument(0).toText() +
                              u":"_s + call.argument(1).toText());
  };
  return f;
}

// A new function is refused when its name or any alias matches, ignoring case, a name or alias
// already registered. Matching its own name also refuses it, as does an empty name.
TEST(FormulaFunctions, RegistrationRefusesTakenNames) {
  FormulaFunctionTable table;
  EXPECT_TRUE(table.add(testFunction(u"FIRST"_s, {u"ONE"_s})));
  EXPECT_FALSE(table.add(testFunction(u"first"_s)));
  EXPECT_FALSE(table.add(testFunction(u"OTHER"_s, {u"one"_s})));
  // The alias "twice" equals the function's own name apart from case, so even a fresh table would
  // refuse this.
  EXPECT_FALSE(table.add(testFunction(u"TWICE"_s, {u"twice"_s})));
  EXPECT_FALSE(table.add(testFunction(QString())));
  // Only the first add survived, so every refusal left the table unchanged.
  ASSERT_EQ(table.functions().size(), 1u);
  // The alias and the name resolve to the same stored entry, not to copies.
  EXPECT_EQ(table.find(u"One"_s), table.find(u"FIRST"_s));
  EXPECT_EQ(table.find(u"OTHER"_s), nullptr);  // nothing of a refused function is registered
}

// Parsing against a custom table sees only that table's functions, so the built-in IF is unknown
// here.
TEST(FormulaFunctions, CustomTableParsesAndEvaluates) {
  FormulaFunctionTable table;
  table.add(testFunction(u"PAIR"_s));
  TableScope scope;
  scope.setText(u"x"_s, u"X"_s);
  const auto parse = [&](const QString& text) { return parseFormula(text, table); };
  EXPECT_EQ(evaluateFormulaExpression(*parse(u"pair(x)"_s), scope)->toText(), u"1:X:"_s);
  // An empty slot still counts as an argument. "PAIR(, x)" has count 2 with a blank first
  // argument, giving "2::X".
  EXPECT_EQ(evaluateFormulaExpression(*parse(u"PAIR(, x)"_s), scope)->toText(), u"2::X"_s);
  // Argument-count errors quote the function's signature so the user sees the expected shape.
  EXPECT_EQ(parse(u"PAIR(1, 2, 3)"_s).errorMessage(), u"PAIR 最多 2 个参数：PAIR(a, [b])"_s);
  EXPECT_EQ(parse(u"PAIR()"_s).errorMessage(), u"PAIR 至少需要 1 个参数：PAIR(a, [b])"_s);
  EXPECT_EQ(parse(u"IF(1, 2)"_s).errorMessage(), u"没有「IF」这个函数"_s);
}

TEST(FormulaFunctions, EagerArgumentsAreEvaluatedLeftToRightBeforeTheCall) {
  FormulaFunctionTable table;
  FormulaFunction f = testFunction(u"FIRSTONLY"_s);
  // The limit is lifted so that three arguments parse. The implementation still reads only the
  // first.
  f.maxArguments = kFormulaUnlimitedArguments;
  f.implementation = [](FormulaCall& call) { return call.argument(0); };
  table.add(f);
  TableScope scope;
  scope.setText(u"a"_s, u"A"_s).setText(u"b"_s, u"B"_s).setText(u"c"_s, u"C"_s);
  const FormulaResult result =
      evaluateFormulaExpression(*parseFormula(u"FIRSTONLY(a, b, c)"_s, table), scope);
  EXPECT_EQ(result->toText(), u"A"_s);
  // scope.lookups records every variable read, in order, so this proves all three eager arguments
  // were evaluated even though only one is used.
  EXPECT_EQ(scope.lookups, (QStringList{u"a"_s, u"b"_s, u"c"_s}));
  // An argument's failure is the call's failure, even when the function would not use it.
  EXPECT_EQ(evaluateFormulaExpression(*parseFormula(u"FIRSTONLY(a, 1 / 0)"_s, table), scope)
                .errorMessage(),
            u"除数不能为 0"_s);
}

// A lazy function receives unevaluated arguments. Each one is evaluated the first time the
// implementation asks for it, and a repeated request reuses that value.
TEST(FormulaFunctions, LazyArgumentsAreEvaluatedOnDemandAndOnce) {
  FormulaFunctionTable table;
  FormulaFunction f = testFunction(u"TWICE"_s);
  f.lazy = true;
  f.implementation = [](FormulaCall& call) {
    const QString first = call.argument(1).toText();
    // Argument 1 is requested twice but b is looked up once. Argument 5 is past the call's count
    // and gives empty text without any lookup, so the result is "BB".
    return FormulaValue::text(first + call.argument(1).toText() + call.argument(5).toText());
  };
  table.add(f);
  TableScope scope;
  scope.setText(u"a"_s, u"A"_s).setText(u"b"_s, u"B"_s);
  EXPECT_EQ(evaluateFormulaExpression(*parseFormula(u"TWICE(a, b)"_s, table), scope)->toText(),
            u"BB"_s);
  // a is never looked up, because the implementation never asks for argument 0.
  EXPECT_EQ(scope.lookups, QStringList{u"b"_s});
}

// One conditional case: the formula, the expected result text, and the exact sequence of variable
// lookups it must cause.
struct LazyCase {
  const char16_t* formula;
  const char16_t* result;
  QStringList looked;  // the variables evaluated, in order
};

TEST(FormulaFunctions, ConditionalsEvaluateOnlyWhatTheyNeed) {
  // t is the text "yes", which counts as true; f is boolean false; blank is a single space, which
  // IFBLANK treats as blank. In SWITCH(a, b, t, a, f, blank), a is evaluated once and compared
  // with b, so the result t is skipped. It is then compared with a, which matches, so f gives
  // FALSE and the default is never read.
  const std::initializer_list<LazyCase> cases = {
      {u"IF(t, a, b)", u"A", {u"t"_s, u"a"_s}},
      {u"IF(f, a, b)", u"B", {u"f"_s, u"b"_s}},
      {u"IF(f, a)", u"", {u"f"_s}},
      {u"AND(t, f, a)", u"FALSE", {u"t"_s, u"f"_s}},
      {u"AND(t, a)", u"TRUE", {u"t"_s, u"a"_s}},
      {u"OR(f, t, a)", u"TRUE", {u"f"_s, u"t"_s}},
      {u"OR(f, blank)", u"FALSE", {u"f"_s, u"blank"_s}},
      {u"IFBLANK(a, b)", u"A", {u"a"_s}},
      {u"IFBLANK(blank, b)", u"B", {u"blank"_s, u"b"_s}},
      {u"SWITCH(a, b, t, a, f, blank)", u"FALSE", {u"a"_s, u"b"_s, u"a"_s, u"f"_s}},
      {u"SWITCH(a, b, t, blank)", u" ", {u"a"_s, u"b"_s, u"blank"_s}},
      {u"SWITCH(a, b, t)", u"", {u"a"_s, u"b"_s}},
  };
  for (const LazyCase& c : cases) {
    // A fresh scope per case keeps one case's lookups out of the next case's list.
    TableScope scope;
    scope.setText(u"t"_s, u"yes"_s)
        .set(u"f"_s, FormulaValue::boolean(false))
        .setText(u"a"_s, u"A"_s)
        .setText(u"b"_s, u"B"_s)
        .setText(u"blank"_s, u" "_s);
    const QString formula = QString::fromUtf16(c.formula);
    const FormulaResult result = evaluateFormula(formula, scope);
    // A failed evaluation stops the test, since the checks below need a value.
    ASSERT_TRUE(result.ok()) << formula.toStdString() << " " << result.errorMessage().toStdString();
    EXPECT_EQ(result->toText(), QString::fromUtf16(c.result)) << formula.toStdString();
    EXPECT_EQ(scope.lookups, c.looked) << formula.toStdString();
  }
}

// Results are measured after the implementation returns. Text longer than kMaxFormulaTextLength
// becomes a formula error rather than a value.
TEST(FormulaFunctions, ResultTextIsBounded) {
  FormulaFunctionTable table;
  FormulaFunction f = testFunction(u"HUGE"_s);
  f.implementation = [](FormulaCall&) {
    // This is exactly one character past the bound.
    return FormulaValue::text(QString(kMaxFormulaTextLength + 1, u'x'));
  };
  table.add(f);
  TableScope scope;
  EXPECT_EQ(evaluateFormulaExpression(*parseFormula(u"HUGE(1)"_s, table), scope).errorMessage(),
            formulaTextTooLongMessage());
  // ensureFormulaTextLength accepts a length equal to the bound and throws FormulaError only
  // beyond it.
  EXPECT_NO_THROW(ensureFormulaTextLength(kMaxFormulaTextLength));
  EXPECT_THROW(ensureFormulaTextLength(qint64(kMaxFormulaTextLength) * 1000), FormulaError);
}

}  // namespace
}  // namespace kestrel::data
