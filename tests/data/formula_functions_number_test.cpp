// Groups "数字", "校验位", "条件" and "条码": examples of the function table, rounding on the
// exact binary value, remainders, number patterns, check digits, GTIN-14 and GS1 strings.
#include "data/formula_case_table.h"

namespace kestrel::data {
namespace {

using testing::expectFormulaCases;

// ROUND goes half away from zero (2.5 gives 3, -2.5 gives -3) and gives 1.01 for 1.005. TEXT with
// "0.00" below gives 1.00 for the same number. Negative digits round to tens or hundreds, and
// ROUNDUP and ROUNDDOWN move away from or toward zero on either sign.
TEST(FormulaNumberFunctions, RoundingAndArithmetic) {
  // MOD takes the divisor's sign, while % keeps the dividend's: MOD(-7, 3) is 2, but -7 % 3 is -1.
  // MAX, MIN and SUM skip empty or blank text, and SUM counts TRUE as 1. VALUE drops thousands
  // separators and ¥, and reads 50% as 0.5.
  expectFormulaCases({
      {u"ROUND(12.345, 2)", u"12.35"},
      {u"ROUND(2.5)", u"3"},
      {u"ROUND(-2.5)", u"-3"},
      {u"ROUND(1.005, 2)", u"1.01"},
      {u"ROUND(1234, -2)", u"1200"},
      {u"ROUND(-0.4)", u"0"},
      {u"ROUND(1, 1.5)", nullptr, u"位数应为整数，收到 1.5"},
      {u"ROUND(1e300, 400)", nullptr, u"数值溢出或除以零"},
      {u"ROUNDUP(1.21, 1)", u"1.3"},
      {u"CEILING(-1.21, 1)", u"-1.3"},
      {u"ROUNDDOWN(-1.29, 1)", u"-1.2"},
      {u"TRUNC(9.99)", u"9"},
      {u"FLOOR(1.5)", u"1"},
      {u"ROUNDUP(1200.1, -2)", u"1300"},
      {u"INT(-3.7)", u"-3"},
      {u"ABS(-2)", u"2"},
      {u"MOD(17, 5)", u"2"},
      {u"MOD(-7, 3)", u"2"},
      {u"-7 % 3", u"-1"},
      {u"MOD(7, -3)", u"-2"},
      {u"MOD(5.5, 2)", u"1.5"},
      {u"MOD(5, 0)", nullptr, u"除数不能为 0"},
      {u"MAX(1, \"3\", \"\")", u"3"},
      {u"MIN(1, -2, \" \")", u"-2"},
      {u"MAX(\"a\")", nullptr, u"「a」不是数字，无法参与值运算"},
      {u"SUM(0.1, 0.2)", u"0.3"},
      {u"SUM(1, \"\", \"2\", TRUE)", u"4"},
      {u"VALUE(\"1,234.50\") * 2", u"2469"},
      {u"VALUE(\"¥1,000\")", u"1000"},
      {u"NUMBER(\"50%\")", u"0.5"},
      {u"NUM(\"x\")", nullptr, u"「x」不是数字，无法参与值运算"},
  });
}

TEST(FormulaNumberFunctions, NumberPatterns) {
  // TEXT reads "12%" as 0.12 before applying the pattern. DECIMAL with -1 places gives 1 for 1.26,
  // as with zero places. A huge place count fails on the result-length limit, and THOUSANDS
  // rejects negative places.
  expectFormulaCases({
      {u"TEXT(1234.5, \"#,##0.00\")", u"1,234.50"},
      {u"TEXT(0.5, “#.00”)", u".50"},
      {u"TEXT(0.256, “0.0%”)", u"25.6%"},
      {u"TEXT(-999.5, “#,##0”)", u"-1,000"},
      {u"TEXT(1.005, \"0.00\")", u"1.00"},
      {u"TEXT(2.5, \"0\")", u"3"},
      {u"TEXT(7, \"000\")", u"007"},
      {u"TEXT(1234567.891, \"#,##0.0\")", u"1,234,567.9"},
      {u"TEXT(0, \"#\")", u"0"},
      {u"TEXT(0.125, \"0.00\")", u"0.13"},
      {u"TEXT(\"12%\", \"0.000\")", u"0.120"},
      {u"DECIMAL(3 * 1.5, 2)", u"4.50"},
      {u"DECIMAL(2.5, 0)", u"3"},
      {u"DECIMAL(1234567, 1)", u"1234567.0"},
      {u"DECIMAL(1.26, -1)", u"1"},
      {u"DECIMAL(1, 2000000)", nullptr, u"结果文本太长，最多 1000000 个字符"},
      {u"THOUSANDS(1234567)", u"1,234,567"},
      {u"THOUSANDS(-1234.567, 2)", u"-1,234.57"},
      {u"THOUSANDS(1, -1)", nullptr, u"小数位应为 0 或正整数，收到 -1"},
  });
}

TEST(FormulaCheckFunctions, CheckDigitsAndGtin14) {
  // The default algorithm is mod10, and a number argument gives the same digit as text. GTIN14
  // drops the old check digit, pads with zeros, prefixes the indicator (default 1) and appends a
  // new check digit: 6901234567892 becomes 690123456789, then 1690123456789, then 16901234567899.
  // VERIFYCHECK answers FALSE for non-digits rather than failing.
  expectFormulaCases({
      {u"CHECKDIGIT(\"690123456789\")", u"2"},
      {u"CHECKDIGIT(690123456789)", u"2"},
      {u"ADDCHECK(\"690123456789\")", u"6901234567892"},
      {u"WITHCHECK(\"7992739871\", \"luhn\")", u"79927398713"},
      {u"CHECKDIGIT(“CODE39”, “mod43”)", u"W"},
      {u"CHECKDIGIT(“abc”)", nullptr, u"mod10需要数字内容，收到「abc」"},
      {u"CHECKDIGIT(\"6\", \"MOD-11\")", u"X"},
      {u"CHECKDIGIT(\"99\", \"求和\")", u"8"},
      {u"CHECKDIGIT(\"123\", \"x\")", nullptr,
       u"不支持的校验位算法「x」，可用 mod10（GS1/EAN/SSCC）、luhn、mod43（Code39）、mod11、"
       u"digitsum"},
      {u"VERIFYCHECK(\"6901234567892\")", u"TRUE"},
      {u"VERIFYCHECK(\"6901234567893\")", u"FALSE"},
      {u"VERIFYCHECK(\"abc\")", u"FALSE"},
      {u"VERIFYCHECK(\"CODE39W\", \"code39\")", u"TRUE"},
      {u"GTIN14(\"6901234567892\", 1)", u"16901234567899"},
      {u"GTIN14(“012345678905”)", u"10012345678902"},
      {u"GTIN14(\"96385074\", \"3\")", u"30000096385075"},
      {u"GTIN14(\"123\")", nullptr, u"GTIN14 需要 8、12、13 或 14 位数字，收到 3 位"},
  });
}

TEST(FormulaConditionFunctions, NotAndTests) {
  // NOT takes 0 and 否 as false and other text as true. ISBLANK ignores spaces, ISNUMBER accepts
  // thousands separators and dates, and a SWITCH with no match and no default gives empty text.
  expectFormulaCases({
      {u"NOT(0)", u"TRUE"},
      {u"NOT(\"否\")", u"TRUE"},
      {u"NOT(\"x\")", u"FALSE"},
      {u"ISBLANK(\"  \")", u"TRUE"},
      {u"ISBLANK(0)", u"FALSE"},
      {u"ISNUMBER(\"1,234\")", u"TRUE"},
      {u"ISNUMBER(\"12a\")", u"FALSE"},
      {u"ISNUMBER(\"\")", u"FALSE"},
      {u"ISNUMBER(TODAY())", u"TRUE"},
      {u"SWITCH(“C”, “A”, 1, “B”, 2)", u""},
      {u"SWITCH(“C”, “A”, 1, “B”, 2, 0)", u"0"},
  });
}

TEST(FormulaBarcodeFunctions, Gs1ElementStrings) {
  // Each application identifier goes in parentheses, after trimming and removing any parentheses
  // typed around it. Dates for 17, 11 and 15 are written as YYMMDD. Values for 10 and 3103 are
  // kept as typed, spaces included. An odd argument count, or an identifier that is not 2–4
  // digits, is an error.
  expectFormulaCases({
      {u"GS1(\"01\", \"6901234567892\", \"17\", \"2027-10-25\", \"10\", \"A1\")",
       u"(01)06901234567892(17)271025(10)A1"},
      {u"GS1(“01”)", nullptr, u"GS1 的参数要成对：标识符, 值, 标识符, 值…"},
      {u"GS1(\"01\", 1, \"10\")", nullptr, u"GS1 的参数要成对：标识符, 值, 标识符, 值…"},
      {u"GS1(\"(01)\", \"690123456789\", \" 11 \", DATE(2026, 1, 2))",
       u"(01)06901234567892(11)260102"},
      {u"GS1(\"17\", \"271025\", \"15\", \"2027/1/5\")", u"(17)271025(15)270105"},
      {u"GS1(\"00\", \"10614141234567890\")", u"(00)106141412345678908"},
      {u"GS1(\"02\", \"0-12345-67890-5\")", u"(02)00012345678905"},
      {u"GS1(\"01\", \"12345\")", u"(01)12345"},
      {u"GS1(\"10\", \" A1 \", \"3103\", \"000125\")", u"(10) A1 (3103)000125"},
      {u"GS1(\"01\", GTIN14(\"6901234567892\"), \"17\", \"2027-10-25\", \"10\", \"B7\")",
       u"(01)16901234567899(17)271025(10)B7"},
      {u"GS1(\"1\", \"x\")", nullptr, u"应用标识符应为 2–4 位数字，收到「1」"},
      {u"GS1(\"01a\", \"x\")", nullptr, u"应用标识符应为 2–4 位数字，收到「01a」"},
      {u"GS1(\"17\", \"soon\")", nullptr,
       u"「soon」不是能识别的日期，可用 PARSEDATE(文本, \"格式\") 指定格式"},
  });
}

}  // namespace
}  // namespace kestrel::data
