// Formula values: conversions, number text, date recognition and date construction.
#include "data/formula_value.h"
#include "data/formula_scope_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kestrel::data {
namespace {

using namespace Qt::StringLiterals;
using testing::dateTimeValue;
using testing::dateValue;

// Runs the action and returns the message of the FormulaError it throws, or the marker text "(no
// error)" if it returns normally, so expectations can compare messages directly. Any other
// exception type passes straight through and fails the test.
QString errorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const FormulaError& error) {
    return error.message();
  }
  return u"(no error)"_s;
}

// Each case pairs a double with the text formatFormulaNumber must give. The cases show 15
// significant digits (10/3 gives 3.33333333333333, and 1e15+0.3 loses its .3), no exponent even
// for 1e21 or -2.5e22, and negative zero shown as 0. Tiny values behave as if cut at ten decimal
// places: 4e-11 shows as 0, 5e-11 rounds up to 0.0000000001, and 9.99999e-7 rounds up to 0.000001.
TEST(FormulaValue, NumbersInShortestDecimalForm) {
  struct Case {
    double number;
    const char16_t* text;
  };
  for (const Case& c : std::initializer_list<Case>{
           {0.1 + 0.2, u"0.3"},
           {10.0 / 3, u"3.33333333333333"},
           {-10.0 / 3, u"-3.33333333333333"},
           {42, u"42"},
           {-0.0, u"0"},
           {1e15 + 0.3, u"1000000000000000"},
           {123456789.125, u"123456789.125"},
           {1e21, u"1000000000000000000000"},
           {-2.5e22, u"-25000000000000000000000"},
           {1e-6, u"0.000001"},
           {1.25e-6, u"0.00000125"},
           {9.99999e-7, u"0.000001"},
           {4e-11, u"0"},
           {5e-11, u"0.0000000001"},
       }) {
    // The streamed number is printed with a failure, so a failing case can be told apart from the
    // others in the loop.
    EXPECT_EQ(formatFormulaNumber(c.number), QString::fromUtf16(c.text)) << c.number;
  }
}

// roundFormulaNumber must drop binary noise, so 0.1+0.2 compares exactly equal to 0.3 and
// 1.0000000000000002 to 1.0. It must also keep 15 significant digits, so 123456789012345678
// becomes 123456789012346000.
TEST(FormulaValue, RoundingStep) {
  EXPECT_EQ(roundFormulaNumber(0.1 + 0.2), 0.3);
  EXPECT_EQ(roundFormulaNumber(1.0000000000000002), 1.0);
  EXPECT_EQ(roundFormulaNumber(123456789012345678.0), 123456789012346000.0);
  // Infinity, NaN and the largest finite double must all raise this one message. The last case
  // fits rounding to 15 digits: that gives 1.79769313486232e308, which is beyond the largest
  // double.
  const QString overflow = u"数值溢出或除以零"_s;
  EXPECT_EQ(errorOf([] { roundFormulaNumber(HUGE_VAL); }), overflow);
  EXPECT_EQ(errorOf([] { roundFormulaNumber(std::nan("")); }), overflow);
  EXPECT_EQ(errorOf([] { roundFormulaNumber(std::numeric_limits<double>::max()); }), overflow);
}

// Empty values give empty text and text keeps its spaces. Booleans are upper-case, a date without
// time prints as yyyy-MM-dd and one with time adds HH:mm:ss. Year 987 is zero-padded to four
// digits.
TEST(FormulaValue, ValueToText) {
  EXPECT_EQ(FormulaValue().toText(), u""_s);
  EXPECT_EQ(FormulaValue::text(u" a "_s).toText(), u" a "_s);
  EXPECT_EQ(FormulaValue::boolean(true).toText(), u"TRUE"_s);
  EXPECT_EQ(FormulaValue::boolean(false).toText(), u"FALSE"_s);
  EXPECT_EQ(dateValue(2026, 1, 5).toText(), u"2026-01-05"_s);
  EXPECT_EQ(dateTimeValue(2026, 1, 5, 7, 8, 9).toText(), u"2026-01-05 07:08:09"_s);
  EXPECT_EQ(dateValue(987, 1, 5).toText(), u"0987-01-05"_s);
}

// Accepted forms shown here: surrounding spaces; ASCII commas, full-width commas and inner spaces
// as group separators; a leading currency sign before an optional sign; a trailing ASCII or
// full-width percent that divides by 100 (50% gives 0.5); and exponents. Underflow such as 1e-400
// gives 0, and so does empty, blank or sign-only text.
TEST(FormulaValue, TextToNumber) {
  struct Case {
    const char16_t* text;
    double number;
  };
  for (const Case& c : std::initializer_list<Case>{{u"12", 12},
                                                   {u" 1,234.5 ", 1234.5},
                                                   {u"1，234", 1234},
                                                   {u"1 234", 1234},
                                                   {u"¥12", 12},
                                                   {u"￥-3", -3},
                                                   {u"$.5", 0.5},
                                                   {u"€5.", 5},
                                                   {u"£+7", 7},
                                                   {u"50%", 0.5},
                                                   {u"25％", 0.25},
                                                   {u"1e3", 1000},
                                                   {u"-2.5E-1", -0.25},
                                                   {u"1e-400", 0},
                                                   {u"", 0},
                                                   {u"  ", 0},
                                                   {u"¥", 0},
                                                   {u"%", 0}}) {
    EXPECT_EQ(formulaToNumber(FormulaValue::text(QString::fromUtf16(c.text))), c.number)
        << QString::fromUtf16(c.text).toStdString();
  }
  // Rejected text includes hex, overflow such as 1e999, a doubled sign or currency sign, a leading
  // percent and a trailing unit character. Each must produce a message that quotes the text and
  // names the operation passed as the second argument.
  for (const char16_t* bad :
       {u"abc", u"1.2.3", u"0x10", u"Infinity", u"1e999", u"¥¥1", u"--1", u"1e", u"%5", u"12元"}) {
    const QString text = QString::fromUtf16(bad);
    EXPECT_EQ(errorOf([&] { formulaToNumber(FormulaValue::text(text), u"加法"_s); }),
              u"「"_s + text + u"」不是数字，无法参与加法运算"_s);
  }
  // Without an operation argument, the message names a default operation.
  EXPECT_EQ(errorOf([] { formulaToNumber(FormulaValue::text(u"x"_s)); }),
            u"「x」不是数字，无法参与值运算"_s);
  // Non-text values convert directly: empty gives 0, true gives 1, and numbers pass through
  // unchanged.
  EXPECT_EQ(formulaToNumber(FormulaValue()), 0);
  EXPECT_EQ(formulaToNumber(FormulaValue::boolean(true)), 1);
  EXPECT_EQ(formulaToNumber(FormulaValue::number(2.5)), 2.5);
  // Whole days since 1970-01-01 UTC to the local instant: the local day or the one before it.
  const double days = formulaToNumber(dateValue(1970, 1, 11));
  // At UTC+8, local midnight on 1970-01-11 is 16:00 UTC on the 10th, which gives 9. At UTC or any
  // zone west of it, the count is 10.
  EXPECT_TRUE(days == 10 || days == 9) << days;
}

// Integer-valued text is accepted. A non-integer raises a message with the given name and the
// value in 15-digit form. Without a name, a default one is used.
TEST(FormulaValue, IntegersAndDates) {
  EXPECT_EQ(formulaToInteger(FormulaValue::text(u"12"_s)), 12);
  EXPECT_EQ(errorOf([] { formulaToInteger(FormulaValue::number(2.5), u"年"_s); }),
            u"年应为整数，收到 2.5"_s);
  EXPECT_EQ(errorOf([] { formulaToInteger(FormulaValue::number(1.0 / 3)); }),
            u"位数应为整数，收到 0.333333333333333"_s);

  // Text is trimmed and slash dates are recognised. A number is read as a spreadsheet serial day
  // counted from 1899-12-30, and its fraction does not move the date: 46000.9 lands on day 46000.
  EXPECT_EQ(formulaToDate(FormulaValue::text(u" 2026/10/25 "_s)), dateValue(2026, 10, 25).asDate());
  EXPECT_EQ(formulaToDate(FormulaValue::number(46000.9)).dateTime.date(),
            QDate(1899, 12, 30).addDays(46000));
  EXPECT_EQ(errorOf([] { formulaToDate(FormulaValue::text(u"明天"_s)); }),
            u"「明天」不是能识别的日期，可用 PARSEDATE(文本, \"格式\") 指定格式"_s);
  EXPECT_EQ(errorOf([] { formulaToDate(FormulaValue::text(u"x"_s), u"到期日"_s); }),
            u"「x」不是能识别的到期日，可用 PARSEDATE(文本, \"格式\") 指定格式"_s);
  // Both the empty value and a boolean give the "missing" message, which carries the argument name
  // when one is given.
  EXPECT_EQ(errorOf([] { formulaToDate(FormulaValue()); }), u"缺少日期"_s);
  EXPECT_EQ(errorOf([] { formulaToDate(FormulaValue::boolean(true), u"起始"_s); }), u"缺少起始"_s);
}

// Blank means empty or whitespace-only text only; number 0 and false are not blank. Falsy text is
// matched after trimming and without regard to case (" False ", "NO"), and the text "0" is falsy.
// The text "0.0" is truthy, so text zero is matched literally, not as a number.
TEST(FormulaValue, TruthinessAndBlank) {
  struct Case {
    FormulaValue value;
    bool truthy;
    bool blank;
  };
  const std::initializer_list<Case> cases = {
      {FormulaValue(), false, true},
      {FormulaValue::text(u""_s), false, true},
      {FormulaValue::text(u" \t"_s), false, true},
      {FormulaValue::text(u" False "_s), false, false},
      {FormulaValue::text(u"0"_s), false, false},
      {FormulaValue::text(u"否"_s), false, false},
      {FormulaValue::text(u"NO"_s), false, false},
      {FormulaValue::text(u"0.0"_s), true, false},
      {FormulaValue::text(u"是"_s), true, false},
      {FormulaValue::number(0), false, false},
      {FormulaValue::number(-0.5), true, false},
      {FormulaValue::boolean(false), false, false},
      {FormulaValue::boolean(true), true, false},
      {dateValue(2026, 1, 1), true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isFormulaTruthy(c.value), c.truthy) << c.value.toText().toStdString();
    EXPECT_EQ(isFormulaBlank(c.value), c.blank) << c.value.toText().toStdString();
  }
}

// Recognised forms: year first with -, / or . and one-digit month or day; eight compact digits;
// 年月日; six digits read as yyMMdd; day.month.year; month/day/year; and an optional time with a
// two-digit hour and optional seconds. 460000 fails because it reads as month 00 and day 00.
TEST(FormulaValue, AutomaticDateRecognition) {
  struct Case {
    const char16_t* text;
    const char16_t* date;  // nullptr: not a date
  };
  const std::initializer_list<Case> cases = {
      {u"2026-10-25", u"2026-10-25"},
      {u" 2026-10-25 ", u"2026-10-25"},
      {u"2026/10/25", u"2026-10-25"},
      {u"2026.10.25", u"2026-10-25"},
      {u"2026-1-5", u"2026-01-05"},
      {u"2026/1/5", u"2026-01-05"},
      {u"2026.1.5", u"2026-01-05"},
      {u"20261025", u"2026-10-25"},
      {u"2026年10月25日", u"2026-10-25"},
      {u"2026年1月5日", u"2026-01-05"},
      {u"261025", u"2026-10-25"},
      {u"25.10.2026", u"2026-10-25"},
      {u"10/25/2026", u"2026-10-25"},
      {u"2026-10-25 09:30:15", u"2026-10-25 09:30:15"},
      {u"2026/1/5 09:30:15", u"2026-01-05 09:30:15"},
      {u"2026-10-25 09:30", u"2026-10-25 09:30:00"},
      {u"2026-1-5 23:59", u"2026-01-05 23:59:00"},
      {u"2024-02-29", u"2024-02-29"},
      {u"2026-02-29", nullptr},
      {u"2026-04-31", nullptr},
      {u"2026-13-01", nullptr},
      {u"2026-00-10", nullptr},
      {u"2026-10-25 9:30", nullptr},
      {u"2026-10-25T09:30", nullptr},
      {u"2026-10", nullptr},
      {u"26-10-25", nullptr},
      {u"１２３", nullptr},
      {u"abc", nullptr},
      {u"", nullptr},
      {u"4600", nullptr},
      {u"460000", nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<FormulaDate> date = recognizeFormulaDate(QString::fromUtf16(c.text));
    // Results are compared as printed text, so the date, the time and whether a time is present
    // are checked together.
    const QString shown = date ? FormulaValue::date(*date).toText() : u"(none)"_s;
    EXPECT_EQ(shown, c.date ? QString::fromUtf16(c.date) : u"(none)"_s)
        << QString::fromUtf16(c.text).toStdString();
  }
  // Five digits, optionally with a fraction: a spreadsheet serial day.
  for (const QString& serial : {u"46000"_s, u"46000.75"_s}) {
    // A fractional serial still yields hasTime false, and a serial that ends in a bare point is
    // rejected.
    const std::optional<FormulaDate> date = recognizeFormulaDate(serial);
    ASSERT_TRUE(date.has_value());
    EXPECT_EQ(date->dateTime.date(), QDate(1899, 12, 30).addDays(46000));
    EXPECT_FALSE(date->hasTime);
  }
  EXPECT_FALSE(recognizeFormulaDate(u"46000."_s).has_value());
}

// The date-like cases are separator dates, the eight-digit form and the 年月日 form. Six-digit and
// serial forms, dotted numbers that are not dates and dates followed by other text are all
// rejected.
TEST(FormulaValue, DateLikeText) {
  EXPECT_TRUE(isDateLikeText(u"2026-10-25"_s));
  EXPECT_TRUE(isDateLikeText(u" 20261025 "_s));
  EXPECT_TRUE(isDateLikeText(u"2026年1月5日"_s));
  EXPECT_FALSE(isDateLikeText(u"261025"_s));  // a date, but nothing marks it as one
  EXPECT_FALSE(isDateLikeText(u"46000"_s));
  EXPECT_FALSE(isDateLikeText(u"12.5"_s));  // marked, but not a date
  EXPECT_FALSE(isDateLikeText(u"2026-10-25 x"_s));
}

TEST(FormulaValue, PatternParser) {
  // The third argument, 2030, is used as the year when the pattern has none. A missing month or
  // day defaults to 1, and YY 26 becomes 2026.
  auto parsed = [](const char16_t* text, const char16_t* pattern) {
    const auto date =
        parseFormulaDatePattern(QString::fromUtf16(text), QString::fromUtf16(pattern), 2030);
    return date ? FormulaValue::date(*date).toText() : u"(none)"_s;
  };
  EXPECT_EQ(parsed(u"25.10.26", u"DD.MM.YY"), u"2026-10-25"_s);
  EXPECT_EQ(parsed(u"10-25", u"MM-DD"), u"2030-10-25"_s);
  EXPECT_EQ(parsed(u"2026", u"YYYY"), u"2026-01-01"_s);
  EXPECT_EQ(parsed(u"7:5", u"H:m"), u"2030-01-01 07:05:00"_s);
  EXPECT_EQ(parsed(u"12105", u"YYMD"), u"2012-10-05"_s);  // M takes two digits when present
  EXPECT_EQ(parsed(u"12310", u"YYMD"), u"(none)"_s);      // … even when that makes month 31
  // Pattern and text must match completely. Leftover pattern, too few digits for DD, a different
  // separator and an impossible calendar date all give no result.
  EXPECT_EQ(parsed(u"2026-10-25", u"YYYY-MM-DD x"), u"(none)"_s);
  EXPECT_EQ(parsed(u"2026-10-2", u"YYYY-MM-DD"), u"(none)"_s);
  EXPECT_EQ(parsed(u"2026/10/25", u"YYYY-MM-DD"), u"(none)"_s);
  EXPECT_EQ(parsed(u"31.02.26", u"DD.MM.YY"), u"(none)"_s);
}

// Parts that are out of range roll over as in spreadsheets. Month 13 becomes January of the next
// year, and day 0 becomes the last day of the month before. Month -13 steps back from January 2026
// to November 2024, and hour -1 enters the previous day. Year 26 becomes 1926, and fractions are
// truncated.
TEST(FormulaValue, DatesFromPartsRollOver) {
  auto made = [](double y, double m, double d, double h = 0, double mi = 0, double s = 0) {
    // The time flag is set only when some time part is nonzero, so date-only cases print without a
    // time.
    try {
      return FormulaValue::date(makeFormulaDate(y, m, d, h, mi, s, h != 0 || mi != 0 || s != 0))
          .toText();
    } catch (const FormulaError& error) {
      return error.message();
    }
  };
  EXPECT_EQ(made(2026, 13, 1), u"2027-01-01"_s);
  EXPECT_EQ(made(26, 1, 1), u"1926-01-01"_s);
  EXPECT_EQ(made(2026, 1, 0), u"2025-12-31"_s);
  EXPECT_EQ(made(2026, 0, 1), u"2025-12-01"_s);
  EXPECT_EQ(made(2026, -13, 1), u"2024-11-01"_s);
  EXPECT_EQ(made(2026, 2, 29), u"2026-03-01"_s);
  EXPECT_EQ(made(2026, 3, 1, -1), u"2026-02-28 23:00:00"_s);
  // 86400*2+61 seconds is two days, one minute and one second after midnight, which gives
  // 2026-01-03 00:01:01.
  EXPECT_EQ(made(2026, 1, 1, 0, 0, 86400 * 2 + 61), u"2026-01-03 00:01:01"_s);
  EXPECT_EQ(made(2026.9, 1.9, 1.9), u"2026-01-01"_s);
  // Year 10000, a huge year, NaN and a day far in the past each raise the invalid-date message
  // instead of returning a date.
  EXPECT_EQ(made(10000, 1, 1), u"日期无效"_s);
  EXPECT_EQ(made(1e300, 1, 1), u"日期无效"_s);
  EXPECT_EQ(made(2026, std::nan(""), 1), u"日期无效"_s);
  EXPECT_EQ(made(2026, 1, -1e9), u"日期无效"_s);
}

}  // namespace
}  // namespace kestrel::data
