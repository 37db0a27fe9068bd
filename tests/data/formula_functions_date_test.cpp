// Group "日期时间": examples of the function table, month ends, leap years, units and messages.
#include "data/formula_case_table.h"

namespace kestrel::data {
namespace {

using testing::expectFormulaCases;

// The expected TODAY and NOW texts show that the scope fixture fixes the clock at 2026-10-25
// 09:30:00. DATE rolls over out-of-range parts: month 13 becomes January of the next year, and day
// 0 becomes the last day of the previous month. A two-digit year 26 becomes 1926.
TEST(FormulaDateFunctions, BuildShiftAndCompare) {
  // DATEADD clamps a month or year shift to the month's end (01-31 plus 1 M gives 02-28). It
  // defaults to days when the unit is missing or empty, and it trims units and ignores their case.
  // A fractional count is cut toward zero, so 1.9 adds one day and -1.9 subtracts one. DATEDIFF
  // counts days by calendar date and counts whole months, years and hours. It is negative when the
  // end comes first, and it rejects W.
  expectFormulaCases({
      {u"TODAY()", u"2026-10-25"},
      {u"NOW()", u"2026-10-25 09:30:00"},
      {u"DATE(2026, 10, 25)", u"2026-10-25"},
      {u"DATE(2026, 13, 1)", u"2027-01-01"},
      {u"DATE(26, 1, 1)", u"1926-01-01"},
      {u"DATE(2026, 3, 0)", u"2026-02-28"},
      {u"DATE(2026.5, 1, 1)", nullptr, u"年应为整数，收到 2026.5"},
      {u"DATE(2026, \"x\", 1)", nullptr, u"「x」不是数字，无法参与值运算"},
      {u"DATE(2026, 1, 1.5)", nullptr, u"日应为整数，收到 1.5"},
      {u"DATEADD(\"2026-01-31\", 1, \"M\")", u"2026-02-28"},
      {u"DATEADD(“2024-02-29”, 1, “Y”)", u"2025-02-28"},
      {u"DATEADD(“2026-10-25”, 3, “HOURS”)", u"2026-10-25 03:00:00"},
      {u"DATEADD(\"2026-10-25\", -5)", u"2026-10-20"},
      {u"DATEADD(\"2026-12-31\", 1, \"\")", u"2027-01-01"},
      {u"DATEADD(\"2026-10-25\", 2, \" w \")", u"2026-11-08"},
      {u"DATEADD(\"2026-10-25\", 90, \"mi\")", u"2026-10-25 01:30:00"},
      {u"DATEADD(\"2026-10-25\", 1, \"分钟\")", u"2026-10-25 00:01:00"},
      {u"DATEADD(\"2026-03-31\", -1, \"月\")", u"2026-02-28"},
      {u"DATEADD(\"2024-02-29\", 4, \"年\")", u"2028-02-29"},
      {u"DATEADD(\"2026-01-31\", 13, \"months\")", u"2027-02-28"},
      {u"DATEADD(\"2026-10-25 08:00:00\", 1, \"天\")", u"2026-10-26 08:00:00"},
      {u"DATEADD(\"2026-10-25\", 1.9)", u"2026-10-26"},
      {u"DATEADD(\"2026-10-25\", -1.9, \"DAYS\")", u"2026-10-24"},
      {u"EDATE(\"2026-08-31\", 1, \"M\")", u"2026-09-30"},
      {u"DATEOFFSET(DATE(2026, 1, 1), 1, \"week\")", u"2026-01-08"},
      {u"DATEADD(\"2026-10-25\", 1, \" q \")", nullptr,
       u"单位应为 D（天）、W（周）、M（月）、Y（年）、H（时）或 MI（分），收到「Q」"},
      {u"DATEADD(\"2026-10-25\", \"abc\")", nullptr, u"「abc」不是数字，无法参与加减运算"},
      {u"DATEADD(\"foo\", 1)", nullptr,
       u"「foo」不是能识别的日期，可用 PARSEDATE(文本, \"格式\") 指定格式"},
      {u"DATEADD(\"2026-10-25\", 1e9, \"Y\")", nullptr, u"日期无效"},
      {u"DATEADD(\"9999-12-31\", 1)", nullptr, u"日期无效"},
      {u"DATEDIFF(\"2026-01-01\", \"2026-03-15\", \"D\")", u"73"},
      {u"DATEDIFF(\"2024-02-28\", \"2024-03-01\")", u"2"},
      {u"DATEDIFF(\"2026-10-25 23:00:00\", \"2026-10-26 01:00:00\")", u"1"},
      {u"DATEDIFF(\"2026-01-31\", \"2026-02-28\", \"M\")", u"0"},
      {u"DATEDIFF(\"2026-01-15\", \"2026-02-15\", \"月\")", u"1"},
      {u"DATEDIFF(\"2026-03-15\", \"2026-01-01\", \"M\")", u"-3"},
      {u"DATEDIFF(\"2024-02-29\", \"2026-02-28\", \"Y\")", u"1"},
      {u"DATEDIFF(\"2024-02-29\", \"2026-03-01\", \"年\")", u"2"},
      {u"DATEDIFF(\"2026-10-25 08:00:00\", \"2026-10-26 07:59:00\", \"H\")", u"23"},
      {u"DATEDIFF(\"2026-10-26\", \"2026-10-25 00:30:00\", \"小时\")", u"-24"},
      {u"DATEDIFF(\"2026-01-01\", \"2026-02-01\", \"w\")", nullptr,
       u"单位应为 D、M、Y 或 H，收到「W」"},
  });
}

// FORMAT treats the value as a date under a date pattern and as a number under a number pattern.
// So "20261025" formats as a date, while "2026-10-25" with "0" fails as not a number. Letters
// outside the tokens pass through unescaped: "Day" becomes 25 followed by "ay". EEEEE gives EEEE
// followed by E.
TEST(FormulaDateFunctions, FormatParseAndParts) {
  // A format without a year takes this year (10/25 gives 2026-10-25). A blank format parses
  // automatically. An impossible day such as 31.02 is rejected, not rolled over. Subtracting two
  // dates gives days. WEEKDAY counts Monday as 1 and Sunday as 7. JULIAN writes the two-digit year
  // followed by the day of year padded to three digits: 24 and 005 give 24005.
  expectFormulaCases({
      {u"FORMAT(\"20261025\", \"YYYY年M月D日\")", u"2026年10月25日"},
      {u"FORMAT(TODAY(), \"YYYY-MM-DD\")", u"2026-10-25"},
      {u"FORMAT(NOW(), \"HH:mm\")", u"09:30"},
      {u"FORMAT(DATE(2026, 1, 5), \"YY/MM/DD DDD E EE EEE EEEE W MMM MMMM\")",
       u"26/01/05 005 一 一 Mon Monday 2 JAN January"},
      {u"FORMAT(\"2026-10-25 08:05:09\", \"H:m:s HH:mm:ss\")", u"8:5:9 08:05:09"},
      {u"FORMAT(DATE(2026, 10, 25), \"EEEEE\")", u"Sunday日"},
      {u"FORMAT(DATE(2026, 10, 25), \"Day D, y\")", u"25ay 25, y"},  // no escapes
      {u"FORMAT(DATE(2027, 1, 1), \"W\")", u"53"},
      {u"FORMAT(1234.5, \"#,##0.00\")", u"1,234.50"},
      {u"FORMAT(\"1234.5\", \"0.0\")", u"1234.5"},
      {u"FORMAT(\"2026-10-25\", \"0\")", nullptr, u"「2026-10-25」不是数字，无法参与值运算"},
      {u"FORMAT(\"abc\", \"YYYY\")", nullptr,
       u"「abc」不是能识别的日期，可用 PARSEDATE(文本, \"格式\") 指定格式"},
      {u"PARSEDATE(\"25.10.26\", \"DD.MM.YY\")", u"2026-10-25"},
      {u"PARSEDATE(\"2026年10月25日\")", u"2026-10-25"},
      {u"DATEVALUE(\"46320\")", u"2026-10-25"},
      {u"PARSEDATE(\"10/25\", \"MM/DD\")", u"2026-10-25"},
      {u"PARSEDATE(\"2026-10-25\", \" \")", u"2026-10-25"},
      {u"PARSEDATE(\"25.10.2026 7:05\", \"DD.MM.YYYY H:mm\")", u"2026-10-25 07:05:00"},
      {u"PARSEDATE(\"31.02.26\", \"DD.MM.YY\")", nullptr, u"「31.02.26」不符合格式「DD.MM.YY」"},
      {u"PARSEDATE(“2026-10-25”) - “2026-10-20”", u"5"},
      {u"YEAR(\"2026-10-25\")", u"2026"},
      {u"MONTH(\"2026/1/5\")", u"1"},
      {u"DAY(\"20261025\")", u"25"},
      {u"HOUR(\"2026-10-25 08:30\")", u"8"},
      {u"WEEKDAY(\"2026-10-25\")", u"7"},
      {u"WEEKDAY(\"2026-10-26\")", u"1"},
      {u"WEEKNUM(\"2026-01-01\")", u"1"},
      {u"WEEKNUM(\"2027-01-01\")", u"53"},
      {u"DAYOFYEAR(\"2024-12-31\")", u"366"},
      {u"DAYOFYEAR(\"2026-10-25\")", u"298"},
      {u"JULIAN(\"2026-10-25\")", u"26298"},
      {u"JULIAN(\"2024-01-05\")", u"24005"},
      {u"YEAR(\"\")", nullptr, u"「」不是能识别的日期，可用 PARSEDATE(文本, \"格式\") 指定格式"},
  });
}

}  // namespace
}  // namespace kestrel::data
