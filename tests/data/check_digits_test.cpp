// Check-character algorithms against published examples, name matching and the messages.
#include "data/check_digits.h"
#include "data/formula_scope_fixture.h"

#include <gtest/gtest.h>

namespace kestrel::data {
namespace {

using namespace Qt::StringLiterals;

struct CheckCase {
  const char16_t* content;
  const char16_t* algorithm;
  const char16_t* check;  // nullptr: fails with `message`
  const char16_t* message = nullptr;
};

TEST(CheckDigits, PublishedExamplesAndMessages) {
  const CheckCase cases[] = {
      // GS1 mod 10: EAN-13 4006381333931, UPC-A 036000291452, GTIN-14 and SSCC from GS1 examples.
      {u"400638133393", u"", u"1"},
      {u"690123456789", u"mod10", u"2"},
      {u"03600029145", u"UPC", u"2"},
      {u"9501101021037", u"gtin", u"0"},
      {u"10614141234567890", u"SSCC", u"8"},
      {u"1 0614 1412-3456 7890", u"gs1", u"8"},  // non-digits are dropped
      {u"690123456789", u"mod10_31", u"2"},
      // Luhn: the classic 7992739871-3, Amex and Visa test numbers.
      {u"7992739871", u"luhn", u"3"},
      {u"37828224631000", u"Mod10-Luhn", u"5"},
      {u"411111111111111", u"LUHN", u"1"},
      // Code 39 mod 43: the whole text, upper-cased.
      {u"CODE39", u"mod43", u"W"},
      {u"code39", u"Code 39", u"W"},
      {u"", u"mod43", u"0"},
      {u"A B", u"mod43", u"G"},  // 10 + 38 + 11 = 59, 59 mod 43 = 16
      {u"AB#", u"mod43", nullptr, u"mod43 只支持 Code39 字符集，「#」不在其中"},
      // mod 11, weights 2…7 from the right; 10 is X.
      {u"123456", u"mod11", u"0"},
      {u"6", u"mod11", u"X"},
      {u"1234567", u"mod11", u"4"},  // 7·2+6·3+5·4+4·5+3·6+2·7+1·2 = 106, 106 mod 11 = 7, 11 − 7
      // Digit sum.
      {u"12345", u"digitsum", u"5"},
      {u"99", u"求和", u"8"},
      {u"1-9", u"sum_10", u"0"},
      // No digits for a digit algorithm.
      {u"abc", u"", nullptr, u"mod10需要数字内容，收到「abc」"},
      {u"", u"luhn", nullptr, u"luhn需要数字内容，收到「」"},
      {u"x", u"mod11", nullptr, u"mod11需要数字内容，收到「x」"},
      {u"-", u"sum", nullptr, u"求和取余需要数字内容，收到「-」"},
      // Unknown algorithm: named as typed.
      {u"123", u"crc32", nullptr,
       u"不支持的校验位算法「crc32」，可用 mod10（GS1/EAN/SSCC）、luhn、mod43（Code39）、mod11、"
       u"digitsum"},
  };
  for (const CheckCase& c : cases) {
    const auto result =
        checkCharacter(QString::fromUtf16(c.content), QString::fromUtf16(c.algorithm));
    const std::string label = QString::fromUtf16(c.content).toStdString() + " / " +
                              QString::fromUtf16(c.algorithm).toStdString();
    if (c.check) {
      ASSERT_TRUE(result.ok()) << label << " " << result.error().toStdString();
      EXPECT_EQ(result.value(), QString::fromUtf16(c.check)) << label;
    } else {
      ASSERT_FALSE(result.ok()) << label;
      EXPECT_EQ(result.error(), QString::fromUtf16(c.message)) << label;
    }
  }
}

TEST(CheckDigits, VerifyComparesTheLastCharacter) {
  EXPECT_TRUE(verifyCheckCharacter(u"6901234567892"_s, u""_s));
  EXPECT_TRUE(verifyCheckCharacter(u" 6901234567892 "_s, u"ean"_s));
  EXPECT_FALSE(verifyCheckCharacter(u"6901234567893"_s, u""_s));
  EXPECT_TRUE(verifyCheckCharacter(u"code39w"_s, u"mod43"_s));  // compared in capitals
  EXPECT_TRUE(verifyCheckCharacter(u"6x"_s, u"mod11"_s));
  EXPECT_TRUE(verifyCheckCharacter(u"79927398713"_s, u"luhn"_s));
  EXPECT_FALSE(verifyCheckCharacter(u"2"_s, u""_s));      // fewer than two characters
  EXPECT_FALSE(verifyCheckCharacter(u"a2"_s, u""_s));     // no digits before the check
  EXPECT_FALSE(verifyCheckCharacter(u"12"_s, u"crc"_s));  // unknown algorithm
}

TEST(CheckDigits, RawAlgorithms) {
  EXPECT_EQ(asciiDigitsOf(u"SN-690 123\u0661"), u"690123"_s);  // Arabic-Indic digits are not ASCII
  EXPECT_TRUE(hasValidGs1Mod10CheckDigit(u"6901234567892"));
  EXPECT_FALSE(hasValidGs1Mod10CheckDigit(u"690123456789X"));
  EXPECT_FALSE(hasValidGs1Mod10CheckDigit(u"2"));
  EXPECT_EQ(checkDigitAlgorithmByName(u" Mod 43 "_s), CheckDigitAlgorithm::Mod43);
  EXPECT_EQ(checkDigitAlgorithmByName(u"mod12"_s), std::nullopt);
}

}  // namespace
}  // namespace kestrel::data
