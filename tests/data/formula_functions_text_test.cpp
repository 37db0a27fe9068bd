// Group "文本": examples of the function table, code-point positions, padding, splitting, bounds
// and the Chinese numeral functions.
#include "data/formula_case_table.h"
#include "data/formula_limits.h"

namespace kestrel::data {
namespace {

using namespace Qt::StringLiterals;
using testing::expectFormulaCases;

// Counts and positions are in code points, so 😀 counts as one character. Negative counts work from
// the other end: LEFT("ABC123", -2) drops two characters and keeps "ABC1", while RIGHT with a
// negative count gives "". MID treats start 0 as 1 and a negative start as counted from the end. A
// start far before the text is clipped, so MID("ABC", -9, 2) still gives "AB". FIELD and SPLIT
// keep empty segments, count negative indexes from the end, and give "" for 0 or out-of-range
// segments. LEN(12.50) is 4 because the number's text is "12.5".
TEST(FormulaTextFunctions, CuttingAndPositionsCountCodePoints) {
  // Each case is a formula plus either its expected text, or nullptr followed by the exact error
  // message.
  expectFormulaCases({
      {u"LEFT(\"ABC123\", 3)", u"ABC"},
      {u"LEFT(\"ABC\")", u"A"},
      {u"LEFT(\"ABC123\", -2)", u"ABC1"},
      {u"LEFT(\"AB\", 9)", u"AB"},
      {u"LEFT(\"AB\", -9)", u""},
      {u"LEFT(\"中文😀x\", 3)", u"中文😀"},
      {u"LEFT(\"AB\", 1.5)", nullptr, u"位数应为整数，收到 1.5"},
      {u"RIGHT(\"ABC123\", 3)", u"123"},
      {u"RIGHT(\"ABC\")", u"C"},
      {u"RIGHT(\"ABC\", 0)", u""},
      {u"RIGHT(\"ABC\", -1)", u""},
      {u"RIGHT(\"x😀中\", 2)", u"😀中"},
      {u"MID(\"20261025A1\", 5, 4)", u"1025"},
      {u"MID(\"ABCDE\", 0, 2)", u"AB"},
      {u"MID(\"ABCDE\", -2)", u"DE"},
      {u"MID(\"ABCDE\", 3)", u"CDE"},
      {u"MID(\"ABCDE\", 2, -1)", u""},
      {u"MID(\"ABC\", 9, 2)", u""},
      {u"MID(\"ABC\", -9, 2)", u"AB"},
      {u"MID(\"😀ab\", 2, 1)", u"a"},
      {u"MID(\"AB\", 1.5)", nullptr, u"起点应为整数，收到 1.5"},
      {u"MID(\"AB\", 1, 0.5)", nullptr, u"长度应为整数，收到 0.5"},
      {u"MID(\"AB\", \"x\")", nullptr, u"「x」不是数字，无法参与值运算"},
      {u"LEN(\"中文😀\")", u"3"},
      {u"LEN(\"\")", u"0"},
      {u"LEN(12.50)", u"4"},
      {u"UPPER(\"lot-a12\")", u"LOT-A12"},
      {u"LOWER(\"ABC\")", u"abc"},
      {u"TRIM(\"  a b \t\")", u"a b"},
      {u"FIND(\"C\", \"ABC\")", u"3"},
      {u"FIND(\"x\", \"ABC\")", u"0"},
      {u"FIND(\"b\", \"😀ab\")", u"3"},
      {u"CONTAINS(\"ABC\", \"B\")", u"TRUE"},
      {u"CONTAINS(\"ABC\", \"b\")", u"FALSE"},
      {u"STARTSWITH(\"ABC\", \"AB\")", u"TRUE"},
      {u"ENDSWITH(\"ABC\", \"AB\")", u"FALSE"},
      {u"FIELD(\"LOT-20261025-A1\", 2, \"-\")", u"20261025"},
      {u"FIELD(\"a-b-c\", -1, \"-\")", u"c"},
      {u"FIELD(\"a-b-c\", 4, \"-\")", u""},
      {u"FIELD(\"a-b-c\", 0, \"-\")", u""},
      {u"SPLIT(\"a--b\", 2, \"-\")", u""},
      {u"FIELD(\"a-b\", 1.5, \"-\")", nullptr, u"段号应为整数，收到 1.5"},
  });
}

// PAD fills on the left with "0" by default. An empty fill falls back to "0", and the side name
// ignores case. A longer fill is repeated and cut to width, so "ab" before "7" at width 4 gives
// "aba7". Input already at or past the width is never shortened. TEXTJOIN skips blank values,
// including a lone space, but keeps 0. REPT with a negative count gives "". Empty text repeated
// any number of times stays "", while "ab" repeated 1e9 times passes the text bound and fails.
TEST(FormulaTextFunctions, BuildingAndFiltering) {
  testing::TableScope scope;
  scope.setText(u"品名"_s, u"苹果"_s).setText(u"规格"_s, u"500g"_s);
  // The scope is passed so that the TEXTJOIN case can read 品名 and 规格 as variables.
  expectFormulaCases(
      {
          {u"PAD(42, 5)", u"00042"},
          {u"LPAD(42, 5, \"\", \"Right\")", u"42000"},
          {u"PAD(\"7\", 4, \"ab\")", u"aba7"},
          {u"PAD(\"12345\", 3)", u"12345"},
          {u"PAD(\"x\", 3, \"*\", \"RIGHT\")", u"x**"},
          {u"PAD(\"😀\", 3, \"中\")", u"中中😀"},
          {u"RPAD(\"ab\", 4)", u"ab  "},
          {u"RPAD(\"ab\", 5, \"xy\")", u"abxyx"},
          {u"PAD(\"x\", 2000000)", nullptr, u"结果文本太长，最多 1000000 个字符"},
          {u"REPLACE(\"2026-10-25\", \"-\", \"\")", u"20261025"},
          {u"REPLACE(\"abc\", \"\", \"x\")", u"abc"},
          {u"SUBSTITUTE(\"aaa\", \"a\", \"bb\")", u"bbbbbb"},
          {u"CONCAT(\"a\", 1, TRUE)", u"a1TRUE"},
          {u"CONCAT()", u""},
          {u"CONCATENATE(\"x\", , \"y\")", u"xy"},
          {u"TEXTJOIN(\"/\", 品名, \"\", 规格)", u"苹果/500g"},
          {u"TEXTJOIN(\"/\", \" \", \"a\", 0)", u"a/0"},
          {u"TEXTJOIN(\", \")", u""},
          {u"REPT(\"ab\", 3)", u"ababab"},
          {u"REPT(\"ab\", -1)", u""},
          {u"REPT(\"\", 1e12)", u""},
          {u"REPT(\"ab\", 1e9)", nullptr, u"结果文本太长，最多 1000000 个字符"},
          {u"REPT(\"ab\", 2.5)", nullptr, u"次数应为整数，收到 2.5"},
          {u"DIGITS(\"SN-690 123\")", u"690123"},
          {u"ALNUM(\"A-1 中文_!Ⅻ\")", u"A1中文"},
          {u"HALFWIDTH(\"ＡＢＣ１２３\")", u"ABC123"},
          {u"HALFWIDTH(\"Ａ　Ｂ～\")", u"A B~"},
      },
      scope);
}

// RMB ends with 整 when there is no 分 digit and writes one 零 for each gap inside the number.
// Amounts that round to zero lose their minus sign. CNUPPER also accepts a currency sign and
// thousands separators. CNNUM drops the leading 一 before a leading 十 (100000 gives 十万, 10.5 gives
// 十点五) but keeps 一十 inside a number, as in 110. Numbers too large to write out give an error.
TEST(FormulaTextFunctions, ChineseNumerals) {
  expectFormulaCases({
      {u"RMB(12345.67)", u"壹万贰仟叁佰肆拾伍元陆角柒分"},
      {u"RMB(100.05)", u"壹佰元零伍分"},
      {u"RMB(-3)", u"负叁元整"},
      {u"RMB(0.5)", u"伍角整"},
      {u"RMB(0)", u"零元整"},
      {u"RMB(0.05)", u"伍分"},
      {u"RMB(10.5)", u"壹拾元伍角整"},
      {u"RMB(100010)", u"壹拾万零壹拾元整"},
      {u"RMB(1000000.01)", u"壹佰万元零壹分"},
      {u"CNUPPER(\"¥1,000.10\")", u"壹仟元壹角整"},
      {u"RMB(-0.001)", u"零元整"},
      {u"RMB(\"abc\")", nullptr, u"「abc」不是数字，无法参与金额运算"},
      {u"RMB(1e20)", nullptr, u"数字太大，无法写成中文"},
      {u"CNNUM(1234)", u"一千二百三十四"},
      {u"CNNUM(100000)", u"十万"},
      {u"CNNUM(10.5)", u"十点五"},
      {u"CNNUM(0.25)", u"零点二五"},
      {u"CNNUM(-15)", u"负十五"},
      {u"CNNUM(0)", u"零"},
      {u"CNNUM(110)", u"一百一十"},
      {u"CNNUM(20010)", u"二万零一十"},
      {u"CNNUM(100000001)", u"一亿零一"},
  });
}

}  // namespace
}  // namespace kestrel::data
