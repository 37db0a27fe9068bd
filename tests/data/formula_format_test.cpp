// The shared formatting routines: number patterns, date patterns, Chinese numerals and code-point
// slicing, tested directly as the engine functions other features reuse.
#include "data/formula_format.h"
#include "data/chinese_numerals.h"
#include "data/code_points.h"
#include "data/formula_scope_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kestrel::data {
namespace {

using namespace Qt::StringLiterals;

TEST(FormulaFormat, NumberPatterns) {
  struct Case {
    double number;
    const char16_t* pattern;
    const char16_t* text;
  };
  // The expected texts show several rules. A # placeholder drops a leading zero (0.5 gives .50). %
  // multiplies by 100. 999.996 carries all the way to 1,000.00. 1e21 is written out with grouping
  // rather than in exponent form. Spaces in " 000 " do not appear in the result. An empty pattern
  // gives the plain number.
  const Case cases[] = {
      {1234.5, u"#,##0.00", u"1,234.50"},
      {0.5, u"#.00", u".50"},
      {0.256, u"0.0%", u"25.6%"},
      {-999.5, u"#,##0", u"-1,000"},
      {1.005, u"0.00", u"1.00"},  // 1.005 is 1.00499999… in binary
      {2.5, u"0", u"3"},
      {0.125, u"0.00", u"0.13"},  // an exact binary half rounds away from zero
      {-0.125, u"0.00", u"-0.13"},
      {-0.001, u"0.00", u"-0.00"},  // the sign of the number written
      {-0.0, u"0.0", u"0.0"},
      {7, u" 000 ", u"007"},
      {1234567.891, u"#,##0.0", u"1,234,567.9"},
      {123, u"#", u"123"},
      {0, u"#", u"0"},
      {0.5, u"#", u"1"},
      {999.996, u"#,##0.00", u"1,000.00"},
      {1e21, u"#,##0", u"1,000,000,000,000,000,000,000"},
      {0.1 + 0.2, u"0.0000000000000000", u"0.3000000000000000"},  // after the rounding step
      {12, u"0.0x", u"12.00"},  // every character after the point counts as a decimal
      {5, u"", u"5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatFormulaNumberPattern(c.number, QString::fromUtf16(c.pattern)),
              QString::fromUtf16(c.text))
        << c.number << " " << QString::fromUtf16(c.pattern).toStdString();
  }
  // A non-finite number throws FormulaError instead of returning text.
  EXPECT_THROW(formatFormulaNumberPattern(std::numeric_limits<double>::infinity(), u"0"_s),
               FormulaError);
  // The test expects "#,##0.00" and "0W" to count as number patterns, and "YYYY0" and "abc" not
  // to.
  EXPECT_TRUE(isFormulaNumberPattern(u"#,##0.00"_s));
  EXPECT_TRUE(isFormulaNumberPattern(u"0W"_s));
  EXPECT_FALSE(isFormulaNumberPattern(u"YYYY0"_s));
  EXPECT_FALSE(isFormulaNumberPattern(u"abc"_s));
}

TEST(FormulaFormat, DatePatterns) {
  // 2024-02-29 falls in a leap year, so its day of year is 31 + 29 = 60, written 060 by DDD. The
  // expected W for it is 9.
  const FormulaDate date{QDateTime(QDate(2024, 2, 29), QTime(7, 8, 9)), true};
  struct Case {
    const char16_t* pattern;
    const char16_t* text;
  };
  // E and EE both give the Chinese weekday, EEE the short English name and EEEE the full one. MMM
  // is an upper-case abbreviation. A lone Y is not a token and passes through unchanged.
  const Case cases[] = {
      {u"YYYY-MM-DD HH:mm:ss", u"2024-02-29 07:08:09"},
      {u"YY/M/D H:m:s", u"24/2/29 7:8:9"},
      {u"MMMM MMM DDD", u"February FEB 060"},
      {u"E EE EEE EEEE", u"四 四 Thu Thursday"},
      {u"W", u"9"},
      {u"Y年", u"Y年"},
      {u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatFormulaDate(date, QString::fromUtf16(c.pattern)), QString::fromUtf16(c.text));
  }
  const FormulaDate early{QDateTime(QDate(5, 1, 1), QTime(0, 0)), false};
  // YYYY pads year 5 to four digits, and YY keeps the last two.
  EXPECT_EQ(formatFormulaDate(early, u"YYYY YY"_s), u"0005 05"_s);
}

TEST(ChineseNumerals, IntegersAndAmounts) {
  struct Case {
    const char16_t* digits;
    const char16_t* lower;
  };
  // Leading zeros are dropped (0007 gives 七). 10 is written 一十, and each run of zero digits inside
  // the number becomes a single 零 (1001 gives 一千零一).
  const Case cases[] = {
      {u"0", u"零"},
      {u"0007", u"七"},
      {u"10", u"一十"},
      {u"1001", u"一千零一"},
      {u"10010001", u"一千零一万零一"},
      {u"100000000", u"一亿"},
      {u"100000001", u"一亿零一"},
      {u"100001000", u"一亿零一千"},
      {u"1000010000", u"一十亿零一万"},
      {u"1200000000000", u"一万亿二千亿"},  // group units as they stand
      {u"10000000000000000", u"一亿亿"},
      {u"99999999999999999999",
       u"九千九百九十九亿亿九千九百九十九万亿九千九百九十九亿"
       u"九千九百九十九万九千九百九十九"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chineseIntegerNumerals(QString::fromUtf16(c.digits), chineseLowerDigits()),
              QString::fromUtf16(c.lower))
        << QString::fromUtf16(c.digits).toStdString();
  }
  // A trailing run of zeros is not written, so 2050 becomes 贰仟零伍拾 with no final 零.
  EXPECT_EQ(chineseIntegerNumerals(u"2050"_s, chineseCapitalDigits()), u"贰仟零伍拾"_s);
  EXPECT_EQ(rmbAmountInWords(12345.67).value(), u"壹万贰仟叁佰肆拾伍元陆角柒分"_s);
  // 0.999 rounds to one yuan and ends in 整. A negative amount is prefixed 负. NaN and 1e21 come
  // back as errors rather than text.
  EXPECT_EQ(rmbAmountInWords(0.999).value(), u"壹元整"_s);
  EXPECT_EQ(rmbAmountInWords(-1.5).value(), u"负壹元伍角整"_s);
  EXPECT_EQ(rmbAmountInWords(std::nan("")).error(), u"金额无效"_s);
  EXPECT_EQ(rmbAmountInWords(1e21).error(), u"数字太大，无法写成中文"_s);
  EXPECT_EQ(chineseNumber(-0.5).value(), u"负零点五"_s);
  EXPECT_EQ(chineseNumber(1e-7).value(), u"零点零零零零零零一"_s);
  EXPECT_EQ(chineseNumber(15).value(), u"十五"_s);
}

TEST(CodePoints, SlicingKeepsEveryCodeUnit) {
  // The text is made of five code units: a, a lone high surrogate, b and the two units of 😀.
  // Counted as code points, that is four.
  const QString lone = u"a"_s + QChar(0xD800) + u"b😀"_s;  // an unpaired surrogate survives
  const CodePointText text(lone);
  EXPECT_EQ(text.size(), 4);
  EXPECT_EQ(text.at(3), U'😀');
  EXPECT_EQ(text.mid(1, 2), QString(QChar(0xD800)) + u"b"_s);
  EXPECT_EQ(text.right(1), u"😀"_s);
  // A start past the end gives empty text rather than failing.
  EXPECT_EQ(text.mid(9), u""_s);
  EXPECT_EQ(text.left(-1), lone);  // a negative count means the rest
  // Code-unit offset 3 is where 😀 begins, after a, the surrogate and b, which makes it code-point
  // position 3.
  EXPECT_EQ(text.positionOfOffset(3), 3);
  EXPECT_EQ(codePointCount(u"中😀"_s), 2);
  QString out;
  appendCodePoint(out, U'😀');
  appendCodePoint(out, U'中');
  EXPECT_EQ(out, u"😀中"_s);
}

}  // namespace
}  // namespace kestrel::data
