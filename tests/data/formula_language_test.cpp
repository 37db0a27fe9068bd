// Formula texts evaluated end to end: expected text of the value, or the exact error message.
#include "data/formula_language.h"
#include "data/formula_limits.h"
#include "data/formula_scope_fixture.h"

#include <gtest/gtest.h>

namespace kestrel::data {
namespace {

using namespace Qt::StringLiterals;

using testing::dateTimeValue;
using testing::dateValue;
using testing::TableScope;

// Each case compares outcome()'s single string. A value is compared as its text, and an error as
// "错误：" followed by the message.
struct Case {
  const char16_t* formula;
  const char16_t* expected;
};

// TRUE is also a variable name, reachable only through brackets. 单价 is currency text that converts
// to a number. 空 holds an empty value and 空白 holds only spaces. 坏 fails when looked up.
TableScope sampleScope() {
  TableScope scope;
  scope.set(u"生产日期"_s, dateValue(2026, 10, 25))
      .set(u"现在"_s, dateTimeValue(2026, 10, 25, 9, 30, 0))
      .set(u"数量"_s, FormulaValue::number(3))
      .set(u"空"_s, FormulaValue())
      .setText(u"批 号"_s, u"A1"_s)
      .setText(u"TRUE"_s, u"变量 TRUE"_s)
      .setText(u"单价"_s, u"¥1,234.50"_s)
      .setText(u"空白"_s, u"  "_s)
      .fail(u"坏"_s, u"计算字段「坏」：除数不能为 0"_s);
  return scope;
}

// A fresh scope for each formula keeps cases independent. Folding errors into the string lets one
// comparison cover both values and messages.
QString outcome(const QString& formula) {
  TableScope scope = sampleScope();
  const FormulaResult result = evaluateFormula(formula, scope);
  return result ? result->toText() : u"错误："_s + result.error().message();
}

void expectTable(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    const QString formula = QString::fromUtf16(c.formula);
    EXPECT_EQ(outcome(formula), QString::fromUtf16(c.expected)) << formula.toStdString();
  }
}

// & binds more loosely than +, so "1 + 2 & 3" joins "3" and "3" into "33". ^ groups from the right
// and binds tighter than unary minus, so 2^3^2 = 2^9 = 512 and -2^2 = -4. % takes the dividend's
// sign. Comparisons chain from the left with TRUE as 1: 3 > 2 gives TRUE, then 1 > 1 gives FALSE.
TEST(FormulaLanguage, OperatorsAndPrecedence) {
  expectTable({
      {u"=1 + 2", u"3"},
      {u"1＋2", u"3"},
      {u"  = 1 + 2  ", u"3"},
      {u"“a” & 1 = “a1”", u"TRUE"},
      {u"0.1 + 0.2", u"0.3"},
      {u"10 / 3", u"3.33333333333333"},
      {u"2 + 3 * 4", u"14"},
      {u"(2 + 3) * 4", u"20"},
      {u"1 + 2 & 3", u"33"},
      {u"-2^2", u"-4"},
      {u"2^-1", u"0.5"},
      {u"2^3^2", u"512"},
      {u"--3", u"3"},
      {u"+“4”", u"4"},
      {u"10 - 4 - 3", u"3"},
      {u"100 / 10 / 5", u"2"},
      {u"-7 % 3", u"-1"},
      {u"7 % -3", u"1"},
      {u"1 < 2 < 3", u"TRUE"},
      {u"3 > 2 > 1", u"FALSE"},
      {u"（1＋2）×3÷3－1", u"2"},
      {u"“a”＆“b”", u"ab"},
      {u"8 ／ 2 ＊ 3", u"12"},
      {u"2 ＝ 2", u"TRUE"},
      {u"1 ＜ 2", u"TRUE"},
      {u"1 <= 1", u"TRUE"},
      {u"2 >= 3", u"FALSE"},
      {u"1 <> 2", u"TRUE"},
      {u"1 != 1", u"FALSE"},
      {u"1 == 1", u"TRUE"},
      {u".5 + 1", u"1.5"},
      {u"2e3", u"2000"},
      {u"1.5E-1", u"0.15"},
      {u"TRUE + TRUE", u"2"},
      {u"true & False", u"TRUEFALSE"},
  });
}

// A quote is doubled to include it in text, and ASCII double quotes inside curly quotes are
// literal. Brackets trim the spaces around a name. [TRUE] reads the variable, not the boolean. An
// unknown name's error suggests quoting it, and a failing variable's message passes through
// unchanged.
TEST(FormulaLanguage, StringsAndNames) {
  expectTable({
      {u"'it''s'", u"it's"},
      {u"\"a\"\"b\"", u"a\"b"},
      {u"‘单’ & “双”", u"单双"},
      {u"“say \"hi\"”", u"say \"hi\""},
      {u"[批 号] & “x”", u"A1x"},
      {u"{{批 号}} & “y”", u"A1y"},
      {u"[ 批 号 ]", u"A1"},
      {u"[TRUE]", u"变量 TRUE"},
      {u"数量 & “ 件”", u"3 件"},
      {u"现在", u"2026-10-25 09:30:00"},
      {u"空 & “”", u""},
      {u"未知 + 1", u"错误：变量「未知」不存在。文字请加引号：\"未知\""},
      {u"坏 & “x”", u"错误：计算字段「坏」：除数不能为 0"},
  });
}

// Text converts to a number by dropping the currency sign and separators (¥1,234.50 × 2 = 2469),
// by dividing a percent by 100 ("50%" × 2 = 1), or by reading blank text and an empty value as 0.
// Each error names its operation. Text "1e999" is not a number, while the literal 1e999 overflows,
// so the two give different messages.
TEST(FormulaLanguage, ConversionsInOperators) {
  expectTable({
      {u"单价 * 2", u"2469"},
      {u"“50%” * 2", u"1"},
      {u"“12 ％” * 100", u"12"},
      {u"“ ” + 1", u"1"},
      {u"空 + 1", u"1"},
      {u"“abc” * 1", u"错误：「abc」不是数字，无法参与乘法运算"},
      {u"-“x”", u"错误：「x」不是数字，无法参与取负运算"},
      {u"“x” / 2", u"错误：「x」不是数字，无法参与除法运算"},
      {u"“x” % 2", u"错误：「x」不是数字，无法参与取余运算"},
      {u"“x” ^ 2", u"错误：「x」不是数字，无法参与乘方运算"},
      {u"“x” + 2", u"错误：「x」不是数字，无法参与加法运算"},
      {u"+“x”", u"错误：「x」不是数字，无法参与值运算"},
      {u"“1e999” + 0", u"错误：「1e999」不是数字，无法参与加法运算"},
      {u"1 / 0", u"错误：除数不能为 0"},
      {u"1 % 0", u"错误：除数不能为 0"},
      {u"10 ^ 400", u"错误：数值溢出或除以零"},
      {u"(-8) ^ (1 / 3)", u"错误：数值溢出或除以零"},
      {u"1e999", u"错误：数值溢出或除以零"},
  });
}

// A date minus date-like text in several written forms gives a day count. Text minus a number
// fails, because text becomes a date only next to a date operand. Day counts lose their fraction,
// so subtracting 5.9 moves back 5 days. A date-time minus a date on the same day gives 0. A huge
// day offset gives an invalid-date error.
TEST(FormulaLanguage, DateArithmetic) {
  expectTable({
      {u"“2026-10-25” - 5", u"错误：「2026-10-25」不是数字，无法参与减法运算"},
      {u"生产日期 - “2026-10-20”", u"5"},
      {u"生产日期 - “2026/10/20”", u"5"},
      {u"生产日期 - “20261020”", u"5"},
      {u"生产日期 - “2026年10月1日”", u"24"},
      {u"“2026-10-30” - 生产日期", u"5"},
      {u"生产日期 - 生产日期", u"0"},
      {u"现在 - 生产日期", u"0"},
      {u"生产日期 - 5", u"2026-10-20"},
      {u"生产日期 - 5.9", u"2026-10-20"},
      {u"生产日期 + 5", u"2026-10-30"},
      {u"7 + 生产日期", u"2026-11-01"},
      {u"生产日期 + “3”", u"2026-10-28"},
      {u"现在 + 1", u"2026-10-26 09:30:00"},
      {u"生产日期 + “x”", u"错误：「x」不是数字，无法参与日期加减运算"},
      {u"生产日期 - “x”", u"错误：「x」不是数字，无法参与日期加减运算"},
      {u"生产日期 + 10000000", u"错误：日期无效"},
      {u"生产日期 & “”", u"2026-10-25"},
  });
}

// Number-like texts compare as numbers, so "10" > "9". Other texts compare case-sensitively by
// code, so "B" < "a". An empty value equals blank text and "" but not 0, and the text "TRUE"
// equals TRUE.
TEST(FormulaLanguage, Comparisons) {
  expectTable({
      {u"生产日期 = “2026-10-25”", u"TRUE"},
      {u"生产日期 > “2026/10/24”", u"TRUE"},
      {u"“20261026” > 生产日期", u"TRUE"},
      {u"现在 > 生产日期", u"TRUE"},
      {u"“10” > “9”", u"TRUE"},
      {u"“ 12 ” = 12", u"TRUE"},
      {u"“-1.5” < 0", u"TRUE"},
      {u"“1,000” > 5", u"FALSE"},
      {u"“abc” < “abd”", u"TRUE"},
      {u"“a” = “A”", u"FALSE"},
      {u"“B” < “a”", u"TRUE"},
      {u"TRUE = 1", u"TRUE"},
      {u"FALSE < TRUE", u"TRUE"},
      {u"空 = 空白", u"TRUE"},
      {u"空 = “”", u"TRUE"},
      {u"空 < “”", u"FALSE"},
      {u"空 = 0", u"FALSE"},
      {u"“TRUE” = TRUE", u"TRUE"},
  });
}

// Numbers are rounded to 15 significant digits after every step and written without exponents.
// Very small values round at ten decimal places, so -1.23456e-7 shows as -0.0000001235 and 1e-11
// as 0.
TEST(FormulaLanguage, NumberText) {
  expectTable({
      {u"1 / 3 * 3", u"0.999999999999999"},  // rounded after every step
      {u"2.50", u"2.5"},
      {u"-0", u"0"},
      {u"0.1 * 3", u"0.3"},
      {u"123456789012345678", u"123456789012346000"},
      {u"1e21", u"1000000000000000000000"},
      {u"1e20 + 1", u"100000000000000000000"},
      {u"0.000001", u"0.000001"},
      {u"1e-7", u"0.0000001"},
      {u"1.5e-7", u"0.00000015"},
      {u"-1.23456e-7", u"-0.0000001235"},
      {u"1e-11", u"0"},
      {u"2 / 3", u"0.666666666666667"},
  });
}

// The texts "否" and " no " count as false in a condition, and a date counts as true. Only the
// chosen IF branch is evaluated, so an error in the other branch is ignored. AND stops at the
// first false value and OR at the first true one. SWITCH with no match and no default gives "".
// Full-width commas and parentheses work in calls.
TEST(FormulaLanguage, Conditionals) {
  expectTable({
      {u"IF(1 > 0, “是”, “否”)", u"是"},
      {u"IF(0, 1)", u""},
      {u"IF(“否”, 1, 2)", u"2"},
      {u"IF(“ no ”, 1, 2)", u"2"},
      {u"IF(生产日期, 1, 2)", u"1"},
      {u"IF(TRUE, 1, 1 / 0)", u"1"},
      {u"IF(FALSE, 未知, 2)", u"2"},
      {u"IF(FALSE, 1, 未知)", u"错误：变量「未知」不存在。文字请加引号：\"未知\""},
      {u"if（1，2，3）", u"2"},
      {u"AND(1, 0, 1 / 0)", u"FALSE"},
      {u"AND(1, “x”)", u"TRUE"},
      {u"OR(0, 1, 未知)", u"TRUE"},
      {u"OR(0, “false”, 空)", u"FALSE"},
      {u"IFBLANK(“ ”, “见包装”)", u"见包装"},
      {u"IFBLANK(“a”, 1 / 0)", u"a"},
      {u"coalesce(, 5)", u"5"},
      {u"IfEmpty(空白, “-”)", u"-"},
      {u"SWITCH(“C”, “A”, 1, “B”, 2)", u""},
      {u"SWITCH(“C”, “A”, 1, “B”, 2, 0)", u"0"},
      {u"SWITCH(“B”, “A”, 1, “B”, 2, 0)", u"2"},
      {u"switch(2, 1, “a”, 2, “b”)", u"b"},
      {u"SWITCH(“A”, “A”, 1, “B”, 1 / 0)", u"1"},
  });
}

// Positions in messages are one-based characters of the full text, counting any leading blanks and
// "=". Full-width ＜＝ lexes as "<" and then "=", so the "=" at character 4 is unexpected. A
// trailing "." is rejected although ".5" is accepted. A "missing )" message names what it was
// closing.
TEST(FormulaLanguage, ParseAndLexerMessages) {
  expectTable({
      {u"", u"错误：公式为空"},
      {u"  =  ", u"错误：公式为空"},
      {u"==1", u"错误：第 1 个字符处不应出现「=」"},
      {u"1 ＜＝ 2", u"错误：第 4 个字符处不应出现「=」"},
      {u"(1 + 2", u"错误：公式不完整，缺少「)」（括号结束）"},
      {u"(1 2)", u"错误：第 4 个字符处应为「)」（括号结束）"},
      {u"IF(1, 2", u"错误：公式不完整，缺少「)」（IF 的参数结束）"},
      {u"if(1, 2 3)", u"错误：第 9 个字符处应为「)」（IF 的参数结束）"},
      {u"1 +", u"错误：公式不完整"},
      {u"1 + * 2", u"错误：第 5 个字符处不应出现「*」"},
      {u"()", u"错误：第 2 个字符处不应出现「)」"},
      {u"1 2", u"错误：第 3 个字符处多出了「2」"},
      {u"(1))", u"错误：第 4 个字符处多出了「)」"},
      {u"1 [批 号]", u"错误：第 3 个字符处多出了「[批 号]」"},
      {u"FOO(1)", u"错误：没有「FOO」这个函数"},
      {u"[批 号](1)", u"错误：没有「批 号」这个函数"},
      {u"IF(1)", u"错误：IF 至少需要 2 个参数：IF(条件, 成立时, [不成立时])"},
      {u"if()", u"错误：IF 至少需要 2 个参数：IF(条件, 成立时, [不成立时])"},
      {u"IF(1, 2, 3, 4)", u"错误：IF 最多 3 个参数：IF(条件, 成立时, [不成立时])"},
      {u"coalesce(1)", u"错误：IFBLANK 至少需要 2 个参数：IFBLANK(值, 为空时)"},
      {u"“abc", u"错误：第 1 个字符开始的字符串没有结束引号"},
      {u"1 & 'a''", u"错误：第 5 个字符开始的字符串没有结束引号"},
      {u"“a” & ‘b", u"错误：第 7 个字符开始的字符串没有结束引号"},
      {u"[批号", u"错误：方括号没有闭合"},
      {u"{{批号}", u"错误：{{ 没有对应的 }}"},
      {u"1 # 2", u"错误：第 3 个字符「#」无法识别"},
      {u"12.", u"错误：第 3 个字符「.」无法识别"},
      {u"“😀” ! 1", u"错误：第 5 个字符「!」无法识别"},
      {u"{1}", u"错误：第 1 个字符「{」无法识别"},
      {u"1 − 2", u"错误：第 3 个字符「−」无法识别"},
  });
}

TEST(FormulaLanguage, BoundsGiveFormulaErrors) {
  TableScope scope;
  // This text just exceeds kMaxFormulaLength and is refused before any parsing.
  const QString tooLong = u"1+"_s.repeated(kMaxFormulaLength / 2) + u"1"_s;
  EXPECT_EQ(evaluateFormula(tooLong, scope).errorMessage(), formulaTooLongMessage());

  // Parentheses, unary minus, power chains and nested calls all count toward the same depth bound,
  // each checked one level past it.
  const int deep = kMaxFormulaDepth + 1;
  const QString parens = u"("_s.repeated(deep) + u"1"_s + u")"_s.repeated(deep);
  EXPECT_EQ(evaluateFormula(parens, scope).errorMessage(), formulaTooDeepMessage());
  EXPECT_EQ(evaluateFormula(u"-"_s.repeated(deep) + u"1"_s, scope).errorMessage(),
            formulaTooDeepMessage());
  EXPECT_EQ(evaluateFormula(u"2^"_s.repeated(deep) + u"1"_s, scope).errorMessage(),
            formulaTooDeepMessage());
  QString calls;
  for (int i = 0; i < deep; ++i) calls += u"IF(1,"_s;
  calls += u"1"_s + u",0)"_s.repeated(deep);
  EXPECT_EQ(evaluateFormula(calls, scope).errorMessage(), formulaTooDeepMessage());

  // Nesting just inside the bound still works, and long flat chains do not nest at all.
  const int fine = kMaxFormulaDepth - 2;
  EXPECT_EQ(
      evaluateFormula(u"("_s.repeated(fine) + u"7"_s + u")"_s.repeated(fine), scope)->toText(),
      u"7"_s);
  // The additions group from the left, so 4000 of them stay within the depth bound that the nested
  // forms above break.
  EXPECT_EQ(evaluateFormula(u"1+"_s.repeated(4000) + u"1"_s, scope)->toText(), u"4001"_s);

  // Concatenation that would pass the text bound fails instead of allocating.
  scope.setText(u"块"_s, QString(kMaxFormulaTextLength / 2 + 1, u'x'));
  EXPECT_EQ(evaluateFormula(u"块 & 块"_s, scope).errorMessage(), formulaTextTooLongMessage());
  EXPECT_EQ(evaluateFormula(u"块 & “”"_s, scope)->toText().size(), kMaxFormulaTextLength / 2 + 1);
}

// References are variables in first-use order without duplicates. Functions and the literal TRUE
// are excluded, but [TRUE] counts. Text that does not parse, including a call to an unknown
// function, yields no references.
TEST(FormulaLanguage, ReferencesListVariablesOnly) {
  EXPECT_EQ(formulaReferences(u"=IF(数量 > 1, 数量 & [批 号], {{品名}}) & TRUE & today"_s),
            (QStringList{u"数量"_s, u"批 号"_s, u"品名"_s, u"today"_s}));
  EXPECT_EQ(formulaReferences(u"SWITCH(a, b, c) & [TRUE]"_s),
            (QStringList{u"a"_s, u"b"_s, u"c"_s, u"TRUE"_s}));
  EXPECT_TRUE(formulaReferences(u"数量 +"_s).isEmpty());
  EXPECT_TRUE(formulaReferences(u"FOO(数量)"_s).isEmpty());
  EXPECT_TRUE(formulaReferences(u""_s).isEmpty());
}

// A bare name cannot contain spaces or dashes, cannot start with a digit, and cannot match a
// boolean or a function name or alias in any letter case. formulaNameReference writes a name bare
// when that is valid, in brackets otherwise, and in braces when the name contains "]".
TEST(FormulaLanguage, ValidBareNames) {
  struct NameCase {
    const char16_t* name;
    bool valid;
  };
  for (const NameCase& c : std::initializer_list<NameCase>{{u"批号", true},
                                                           {u"_a1", true},
                                                           {u"品名2", true},
                                                           {u"批 号", false},
                                                           {u"1号", false},
                                                           {u"a-b", false},
                                                           {u"", false},
                                                           {u"true", false},
                                                           {u"FALSE", false},
                                                           {u"if", false},
                                                           {u"Coalesce", false}}) {
    EXPECT_EQ(isValidBareFormulaName(QString::fromUtf16(c.name)), c.valid)
        << QString::fromUtf16(c.name).toStdString();
  }
  EXPECT_EQ(formulaNameReference(u"批 号"_s), u"[批 号]"_s);
  EXPECT_EQ(formulaNameReference(u"a]b"_s), u"{{a]b}}"_s);
  EXPECT_EQ(formulaNameReference(u"lot"_s), u"lot"_s);
}

// Renaming rewrites only variable tokens, choosing brackets when the new name is not bare, and
// leaves all other text as it was. A name followed by "(" is a call and stays. Quoted text stays.
// "ab" is untouched because matching is by whole token, and the target IF gets brackets.
TEST(FormulaLanguage, RenameKeepsEverythingElse) {
  const QHash<QString, QString> toSpaced = {{u"批号"_s, u"批 号"_s}};
  EXPECT_EQ(renameFormulaVariables(u"=  批号&[批号] & {{ 批号 }} & 批号 (1) & “批号”"_s, toSpaced),
            u"=  [批 号]&[批 号] & [批 号] & 批号 (1) & “批号”"_s);
  const QHash<QString, QString> toBare = {{u"批 号"_s, u"lot"_s}, {u"a"_s, u"IF"_s}};
  EXPECT_EQ(renameFormulaVariables(u"[批 号]＆a＆ab"_s, toBare), u"lot＆[IF]＆ab"_s);
  // Text the lexer cannot read is left exactly as it was.
  EXPECT_EQ(renameFormulaVariables(u"批号 & “open"_s, toSpaced), u"批号 & “open"_s);
  // The renamed text evaluates against the new name.
  TableScope scope;
  scope.setText(u"批 号"_s, u"L7"_s);
  EXPECT_EQ(evaluateFormula(renameFormulaVariables(u"批号 & 1"_s, toSpaced), scope)->toText(),
            u"L71"_s);
}

}  // namespace
}  // namespace kestrel::data
