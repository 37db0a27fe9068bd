// Number display: General (whole barcodes never in exponent form), fixed formats, dates.
#include "data/number_format.h"

#include <gtest/gtest.h>

using namespace kestrel::data;
using namespace Qt::StringLiterals;

TEST(NumberFormat, GeneralShowsWholeNumbersInFull) {
  struct Case {
    double value;
    const char16_t* text;
  };
  const Case cases[] = {
      {6901234567892.0, u"6901234567892"},            // EAN-13 stored as a number
      {123456789012345678.0, u"123456789012346000"},  // SSCC: 15 significant digits, no exponent
      {0, u"0"},
      {-0.0, u"0"},
      {12, u"12"},
      {-42, u"-42"},
      {1.5, u"1.5"},
      {0.1 + 0.2, u"0.3"},
      {1.0 / 3.0, u"0.333333333333333"},
      {123.456, u"123.456"},
      {0.000123, u"0.000123"},
      {1.5e-12, u"1.5E-12"},
      {1e21, u"1E+21"},
      {2.5e20, u"250000000000000000000"},
  };
  for (const auto& c : cases) {
    // The trace tags any failing expectation with its input value, so the failing row of the table
    // can be told apart.
    SCOPED_TRACE(c.value);
    EXPECT_EQ(generalNumberText(c.value), QString::fromUtf16(c.text));
  }
}

// A 0 pads with digits but never cuts: 123 under 000000 gives 000123, while 1234567 keeps all
// seven digits. % multiplies by 100, so 0.256 gives 26%. A second section after ";" replaces the
// minus sign, so -5 gives (5.00), and a third section serves zero. Quoted text is copied as is,
// [Red] adds nothing to the text, and # drops the leading zero of 0.5.
TEST(NumberFormat, FixedFormats) {
  struct Case {
    double value;
    const char16_t* code;
    const char16_t* text;
  };
  const Case cases[] = {
      {123, u"000000", u"000123"},
      {1234567, u"000000", u"1234567"},
      {1.5, u"0.00", u"1.50"},
      {2.345, u"0.0", u"2.3"},
      {1234567.891, u"#,##0.00", u"1,234,567.89"},
      {0.256, u"0%", u"26%"},
      {0.256, u"0.0%", u"25.6%"},
      {-5, u"0.00", u"-5.00"},
      {-5, u"0.00;(0.00)", u"(5.00)"},
      {0, u"0;-0;\"零\"", u"零"},
      {12, u"\"No.\"000", u"No.012"},
      {5551234, u"000-0000", u"555-1234"},
      {6901234567892.0, u"General", u"6901234567892"},
      {6901234567892.0, u"0.00E+00", u"6901234567892"},  // exponent formats read as General
      {12.5, u"[Red]0.0", u"12.5"},
      {0.5, u"#.##", u".5"},
  };
  for (const auto& c : cases) {
    // Several cases share a value, so the trace names the format code instead.
    SCOPED_TRACE(QString::fromUtf16(c.code).toStdString());
    EXPECT_EQ(formatNumber(c.value, QString::fromUtf16(c.code)), QString::fromUtf16(c.text));
  }
}

// Built-in ids 14, 22 and 57 count as dates with an empty code, so those ids are judged by id
// alone. Custom ids are judged by their code: date letters count outside quotes and brackets, so a
// [$-804] locale prefix still allows yyyy, while "day" in quotes, [Red] and the E of an exponent
// do not.
TEST(NumberFormat, DateFormats) {
  EXPECT_TRUE(isDateNumberFormat(14, {}));
  EXPECT_TRUE(isDateNumberFormat(22, {}));
  EXPECT_TRUE(isDateNumberFormat(57, {}));
  EXPECT_FALSE(isDateNumberFormat(0, u"General"_s));
  EXPECT_FALSE(isDateNumberFormat(2, u"0.00"_s));
  EXPECT_TRUE(isDateNumberFormat(165, u"yyyy\\年m\\月d\\日"_s));
  EXPECT_TRUE(isDateNumberFormat(166, u"[$-804]yyyy/m/d"_s));
  EXPECT_FALSE(isDateNumberFormat(167, u"\"day\" 0"_s));  // letters only inside quotes
  EXPECT_FALSE(isDateNumberFormat(168, u"[Red]0.00"_s));  // letters only inside brackets
  EXPECT_FALSE(isDateNumberFormat(169, u"0.00E+00"_s));
}

// Serial 1 is 1900-01-01. Serials 59 and 61 fall on adjacent calendar days, so the count skips one
// serial between them. In the 1904 system (second argument true), 0 is 1904-01-01, and 43894 there
// equals 45356 in the 1900 system, 1462 serials apart.
TEST(NumberFormat, SerialDates) {
  EXPECT_EQ(dateFromSerial(45356), QDate(2024, 3, 5));
  EXPECT_EQ(dateFromSerial(45356.75), QDate(2024, 3, 5));  // the time of day is dropped
  EXPECT_EQ(dateFromSerial(1), QDate(1900, 1, 1));
  EXPECT_EQ(dateFromSerial(59), QDate(1900, 2, 28));
  EXPECT_EQ(dateFromSerial(61), QDate(1900, 3, 1));
  EXPECT_EQ(dateFromSerial(0, true), QDate(1904, 1, 1));
  EXPECT_EQ(dateFromSerial(43894, true), QDate(2024, 3, 5));
  // A negative serial and 1e12, far past any representable date, both give an empty optional
  // rather than a date.
  EXPECT_FALSE(dateFromSerial(-1).has_value());
  EXPECT_FALSE(dateFromSerial(1e12).has_value());
}
