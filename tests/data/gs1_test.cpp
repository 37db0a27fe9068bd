// GS1 identifier table, key completion, GTIN-14 and element strings in both forms.
#include "data/gs1.h"
#include "data/formula_scope_fixture.h"

#include <gtest/gtest.h>

namespace kestrel::data {
namespace {

using namespace Qt::StringLiterals;

// fixedLength 0 means variable length, and -1 means the lookup must fail. A fixed length does not
// by itself mean predefined: 7003, 7040 and 8026 are fixed but not predefined. Unknown codes (05,
// 3170, 3296, 715, 8014) fail, and so do one-digit, five-digit and non-digit codes.
TEST(Gs1, IdentifierTable) {
  struct Case {
    const char16_t* ai;
    int fixed;  // -1: unknown
    bool predefined;
    bool core;
  };
  const Case cases[] = {
      {u"00", 18, true, true},     {u"01", 14, true, true},     {u"02", 14, true, true},
      {u"03", 14, true, false},    {u"04", 16, true, false},    {u"10", 0, false, true},
      {u"17", 6, true, true},      {u"19", 6, true, false},     {u"20", 2, true, false},
      {u"21", 0, false, true},     {u"37", 0, false, true},     {u"95", 0, false, false},
      {u"242", 0, false, false},   {u"427", 0, false, false},   {u"714", 0, false, false},
      {u"3103", 6, true, false},   {u"3169", 6, true, false},   {u"3695", 6, true, false},
      {u"3170", -1, false, false}, {u"3296", -1, false, false}, {u"7003", 10, false, false},
      {u"7040", 4, false, false},  {u"8026", 18, false, false}, {u"8200", 0, false, false},
      {u"05", -1, false, false},   {u"1", -1, false, false},    {u"12345", -1, false, false},
      {u"1a", -1, false, false},   {u"715", -1, false, false},  {u"8014", -1, false, false},
  };
  for (const Case& c : cases) {
    const QString ai = QString::fromUtf16(c.ai);
    const auto found = findGs1ApplicationIdentifier(ai);
    if (c.fixed < 0) {
      EXPECT_FALSE(found.has_value()) << ai.toStdString();
      continue;
    }
    ASSERT_TRUE(found.has_value()) << ai.toStdString();
    EXPECT_EQ(found->ai, ai);
    EXPECT_EQ(found->fixedLength, c.fixed) << ai.toStdString();
    EXPECT_EQ(found->predefinedLength, c.predefined) << ai.toStdString();
    EXPECT_EQ(found->coreTradeSet, c.core) << ai.toStdString();
    // For variable-length identifiers, max(1, 0) still requires a maximum length of at least 1.
    EXPECT_GE(found->maxLength, std::max(1, c.fixed)) << ai.toStdString();
  }
  // These checks cover the table title, date identifiers, key lengths (18 for SSCC, 14 for GTIN)
  // and the fact that batch/lot is not a key.
  EXPECT_EQ(findGs1ApplicationIdentifier(u"10")->title, u"BATCH/LOT"_s);
  EXPECT_TRUE(isGs1DateAi(u"17"));
  EXPECT_FALSE(isGs1DateAi(u"14"));
  EXPECT_EQ(gs1KeyLength(u"00"), 18);
  EXPECT_EQ(gs1KeyLength(u"02"), 14);
  EXPECT_FALSE(isGs1KeyAi(u"10"));
}

// Shorter GTINs are zero-padded to the key length, and a wrong check digit is replaced. Digits
// that lack a valid check are read as a body with the check missing, so the 12 digits 690123456789
// become 0690123456789 plus check 2. Seven digits, a letter, empty text, 13 digits under SSCC and
// a non-key identifier all give no result.
TEST(Gs1, KeyCompletion) {
  struct Case {
    const char16_t* ai;
    const char16_t* digits;
    const char16_t* key;  // nullptr: no completion
  };
  const Case cases[] = {
      {u"01", u"06901234567892", u"06901234567892"},
      {u"01", u"06901234567890", u"06901234567892"},  // wrong check corrected
      {u"01", u"6901234567892", u"06901234567892"},   // GTIN-13
      {u"01", u"0690123456789", u"06901234567892"},   // first 13 of a GTIN-14
      {u"02", u"012345678905", u"00012345678905"},    // GTIN-12 (UPC-A)
      {u"01", u"690123456789", u"06901234567892"},    // 12 digits without a valid check
      {u"01", u"12345678901", u"00123456789012"},
      {u"01", u"96385074", u"00000096385074"},  // GTIN-8
      {u"01", u"1234567", nullptr},
      {u"01", u"690123456789X", nullptr},
      {u"01", u"", nullptr},
      {u"00", u"10614141234567890", u"106141412345678908"},
      {u"00", u"106141412345678900", u"106141412345678908"},
      {u"00", u"6901234567892", nullptr},
      {u"10", u"6901234567892", nullptr},
  };
  for (const Case& c : cases) {
    const auto key = completeGs1Key(QStringView(c.ai), QStringView(c.digits));
    if (c.key) {
      EXPECT_EQ(key, QString::fromUtf16(c.key)) << QString::fromUtf16(c.digits).toStdString();
    } else {
      EXPECT_EQ(key, std::nullopt) << QString::fromUtf16(c.digits).toStdString();
    }
  }
}

// The indicator is the last digit of the indicator text, or 1 when it has none. The code's own
// check digit is dropped and a new one is computed after the indicator: 6901234567892 with
// indicator 1 gives 1, 690123456789 and a new check 9. A 14-digit code keeps its own indicator,
// and hyphens are ignored.
TEST(Gs1, Gtin14FromTradeItems) {
  struct Case {
    const char16_t* code;
    const char16_t* indicator;
    const char16_t* result;
  };
  const Case cases[] = {
      {u"6901234567892", u"1", u"16901234567899"},    {u"6901234567892", u"", u"16901234567899"},
      {u"6901234567892", u"x", u"16901234567899"},   // no digits: indicator 1
      {u"6901234567892", u"27", u"76901234567891"},  // the last digit counts
      {u"012345678905", u"1", u"10012345678902"},     {u"96385074", u"1", u"10000096385071"},
      {u"16901234567890", u"5", u"16901234567899"},  // 14 digits keep their indicator
      {u"690-1234-56789-2", u"1", u"16901234567899"},
  };
  for (const Case& c : cases) {
    const auto result =
        gtin14FromTradeItem(QString::fromUtf16(c.code), QString::fromUtf16(c.indicator));
    ASSERT_TRUE(result.ok()) << result.error().toStdString();
    EXPECT_EQ(result.value(), QString::fromUtf16(c.result));
  }
  // The error counts only digits, so "abc" reports 0 digits.
  EXPECT_EQ(gtin14FromTradeItem(u"123"_s, u"1"_s).error(),
            u"GTIN14 需要 8、12、13 或 14 位数字，收到 3 位"_s);
  EXPECT_EQ(gtin14FromTradeItem(u"abc"_s, u"1"_s).error(),
            u"GTIN14 需要 8、12、13 或 14 位数字，收到 0 位"_s);
}

using Elements = QList<Gs1Element>;

// An identifier is 2 to 4 digits in parentheses, and whitespace around parts is dropped. The data
// runs up to the next such group, so other brackets stay in the data. Unknown identifiers such as
// 99 are accepted. The text must start with a group, and a 1- or 5-digit group rejects the whole
// string. Writing back leaves out all spaces.
TEST(Gs1, BracketedForm) {
  const Elements expected = {{u"01"_s, u"06901234567892"_s}, {u"10"_s, u"A1"_s}};
  EXPECT_EQ(parseGs1Bracketed(u"(01)06901234567892(10)A1"), expected);
  EXPECT_EQ(parseGs1Bracketed(u"  (01) 06901234567892 \n(10)  A1 "), expected);
  EXPECT_EQ(parseGs1Bracketed(u"(01)A(B)(8200)x(y"),
            (Elements{{u"01"_s, u"A(B)"_s}, {u"8200"_s, u"x(y"_s}}));
  EXPECT_EQ(parseGs1Bracketed(u"(99)"), (Elements{{u"99"_s, u""_s}}));  // any 2–4 digits
  EXPECT_EQ(parseGs1Bracketed(u"x(01)123"), std::nullopt);
  EXPECT_EQ(parseGs1Bracketed(u"(1)23(12345)6"), std::nullopt);
  EXPECT_EQ(parseGs1Bracketed(u"0106901234567892"), std::nullopt);
  EXPECT_EQ(gs1BracketedText(expected), u"(01)06901234567892(10)A1"_s);
}

// Accepted inputs include an optional ]C1 or ]d2 prefix, surrounding spaces, and separators given
// as the GS character, "<GS>" in either case or "~D029". Fixed identifiers take exactly their
// length (01 takes 14 digits, 3103 takes 6), while variable ones end at a separator or at the end
// of the text. Under gs1RawText, 7003 is fixed but not predefined, so it is still followed by a
// separator.
TEST(Gs1, RawForm) {
  const QString gs(kGs1GroupSeparator);
  struct Case {
    QString text;
    std::optional<Elements> elements;
  };
  const Elements full = {
      {u"01"_s, u"06901234567892"_s}, {u"17"_s, u"261021"_s}, {u"10"_s, u"BATCH"_s}};
  const Case cases[] = {
      {u"01069012345678921726102110BATCH"_s, full},
      {u" ]C101069012345678921726102110BATCH "_s, full},
      {u"]d201069012345678921726102110BATCH"_s, full},
      {u"010690123456789210BATCH<GS>17261021"_s,
       Elements{{u"01"_s, u"06901234567892"_s}, {u"10"_s, u"BATCH"_s}, {u"17"_s, u"261021"_s}}},
      {u"010690123456789210BATCH~D02917261021"_s,
       Elements{{u"01"_s, u"06901234567892"_s}, {u"10"_s, u"BATCH"_s}, {u"17"_s, u"261021"_s}}},
      {u"10AB"_s + gs + u"21XY"_s + gs, Elements{{u"10"_s, u"AB"_s}, {u"21"_s, u"XY"_s}}},
      {u"3103000125400ORDER<gs>8200https://x.example/a"_s,
       Elements{{u"3103"_s, u"000125"_s},
                {u"400"_s, u"ORDER"_s},
                {u"8200"_s, u"https://x.example/a"_s}}},
      {u"0106901234"_s, std::nullopt},        // fixed data too short
      {u"0506901234567892"_s, std::nullopt},  // unknown identifier
      {u"hello"_s, std::nullopt},
      {u""_s, std::nullopt},
  };
  // The optional results are compared whole, so a failed parse must be nullopt and not an empty
  // list.
  for (const Case& c : cases) {
    EXPECT_EQ(parseGs1Raw(c.text), c.elements) << c.text.toStdString();
  }
  // Separators only after elements without a predefined length, and never at the end.
  EXPECT_EQ(gs1RawText({{u"01"_s, u"06901234567892"_s},
                        {u"10"_s, u"A1"_s},
                        {u"7003"_s, u"2610211200"_s},
                        {u"17"_s, u"261021"_s},
                        {u"21"_s, u"S1"_s}}),
            u"0106901234567892"_s + u"10A1"_s + gs + u"70032610211200"_s + gs + u"17261021"_s +
                u"21S1"_s);
  // Raw text read back gives the same elements.
  EXPECT_EQ(parseGs1Raw(gs1RawText(full)), full);
  // parseGs1ElementString accepts either form and fails on text that is neither.
  EXPECT_EQ(parseGs1ElementString(u"(01)06901234567892(17)261021(10)BATCH"), full);
  EXPECT_EQ(parseGs1ElementString(u"01069012345678921726102110BATCH"), full);
  EXPECT_EQ(parseGs1ElementString(u"just text"), std::nullopt);
}

}  // namespace
}  // namespace kestrel::data
