// Group "日期时间": today and now, building and shifting dates, differences, formatting and
// parsing, and the parts of a date (year … ISO week, day of year, the YYDDD Julian date).
#include "data/formula_format.h"
#include "data/formula_functions.h"
#include "data/formula_value.h"

#include <QDate>
#include <QTime>

#include <cmath>

namespace kestrel::data {

using namespace Qt::StringLiterals;

namespace {

// The unit argument: trimmed, upper-cased, "D" when missing or empty.
QString unitArgument(FormulaCall& call, int index) {
  // Trimming and upper-casing let " d ", "days" and "Days" all match the upper-case names below,
  // because the comparisons in isOneOf are case-sensitive; the Chinese unit names are unaffected
  // by upper-casing.
  const QString unit = call.argument(index).toText().trimmed().toUpper();
  return unit.isEmpty() ? QStringLiteral("D") : unit;
}

// Each name is compared exactly, in turn; callers pass an already normalized unit, so the Latin
// names are written upper-case.
bool isOneOf(const QString& unit, std::initializer_list<QStringView> names) {
  for (QStringView name : names) {
    if (unit == name) return true;
  }
  return false;
}

[[noreturn]] void throwInvalidDate() {
  throw FormulaError(QStringLiteral("日期无效"));
}

// Rejects invalid date-times and any year outside 1 to 9999, so each date produced by the helpers
// here stays within four-digit years; hasTime is passed through unchanged.
FormulaDate checkedDate(const QDateTime& dateTime, bool hasTime) {
  if (!dateTime.isValid() || dateTime.date().year() < 1 || dateTime.date().year() > 9999) {
    throwInvalidDate();
  }
  return {dateTime, hasTime};
}

// Whole months added, keeping the day of the month but not past the target month's last day.
FormulaDate addMonths(const FormulaDate& date, double months) {
  // More months than the calendar's ten thousand years can only fail.
  if (std::fabs(months) > 120000) throwInvalidDate();
  // The date's own year and month are used; the day is clamped further down, and the time of day
  // is carried over unchanged.
  const QDate d = date.dateTime.date();
  // Months are counted from year 0 as one index: year * 12 + zero-based month + shift. For
  // 2026-01-31 plus 1 month: 2026 * 12 + 0 + 1 = 24313. The cast to qint64 truncates; dateAdd has
  // already truncated the amount.
  const qint64 index = qint64(d.year()) * 12 + (d.month() - 1) + qint64(months);
  // Floor division, so a negative index still yields a month from 1 to 12: index -1 gives year
  // -((1 + 11) / 12) = -1 and month -1 + 12 + 1 = 12. For 24313 the year is 2026 and the month is
  // 2.
  const qint64 year = index >= 0 ? index / 12 : -((-index + 11) / 12);
  const int month = int(index - year * 12) + 1;
  // The year range is checked before QDate is built, so the int casts and daysInMonth only ever
  // see years 1 to 9999.
  if (year < 1 || year > 9999) throwInvalidDate();
  const int lastDay = QDate(int(year), month, 1).daysInMonth();
  // The day is clamped to the target month's length: 2026-01-31 plus 1 month gives min(31, 28) and
  // so 2026-02-28, as in the DATEADD example. Likewise 2024-02-29 plus 12 months gives 2025-02-28.
  const QDate moved(int(year), month, std::min(d.day(), lastDay));
  return checkedDate(QDateTime(moved, date.dateTime.time()), date.hasTime);
}

FormulaDate addSeconds(const FormulaDate& date, double seconds) {
  // About 10 000 years of seconds.
  if (std::fabs(seconds) > 3.2e11) throwInvalidDate();
  // The result is always marked as having a time, so adding hours or minutes to a plain date turns
  // it into a date-time.
  return checkedDate(date.dateTime.addSecs(qint64(seconds)), true);
}

FormulaValue today(FormulaCall& call) {
  // TODAY is midnight of the current date and is flagged as having no time.
  return FormulaValue::date(QDateTime(call.currentDateTime().date(), QTime(0, 0)), false);
}

FormulaValue now(FormulaCall& call) {
  const QDateTime clock = call.currentDateTime();
  const QTime t = clock.time();
  // The time is rebuilt from hour, minute and second, so the sub-second part of the clock is
  // dropped.
  return FormulaValue::date(QDateTime(clock.date(), QTime(t.hour(), t.minute(), t.second())), true);
}

FormulaValue date(FormulaCall& call) {
  // Each part is read as an integer before makeFormulaDate builds the date from the three numbers.
  const double year = formulaToInteger(call.argument(0), QStringLiteral("年"));
  const double month = formulaToInteger(call.argument(1), QStringLiteral("月"));
  const double day = formulaToInteger(call.argument(2), QStringLiteral("日"));
  return FormulaValue::date(makeFormulaDate(year, month, day));
}

FormulaValue dateAdd(FormulaCall& call) {
  const FormulaDate start = formulaToDate(call.argument(0));
  // The amount is truncated toward zero, so 1.9 months is 1 and -1.9 is -1. A missing unit means
  // days.
  const double amount = std::trunc(formulaToNumber(call.argument(1), QStringLiteral("加减")));
  const QString unit = unitArgument(call, 2);
  if (isOneOf(unit, {u"D", u"天", u"日", u"DAY", u"DAYS"})) {
    return FormulaValue::date(addFormulaDays(start, amount));
  }
  if (isOneOf(unit, {u"W", u"周", u"WEEK", u"WEEKS"})) {
    // A week is seven days.
    return FormulaValue::date(addFormulaDays(start, amount * 7));
  }
  if (isOneOf(unit, {u"M", u"月", u"MONTH", u"MONTHS"})) {
    return FormulaValue::date(addMonths(start, amount));
  }
  if (isOneOf(unit, {u"Y", u"年", u"YEAR", u"YEARS"})) {
    // A year is twelve months, so the month-end clamp in addMonths applies to years as well.
    return FormulaValue::date(addMonths(start, amount * 12));
  }
  if (isOneOf(unit, {u"H", u"时", u"小时", u"HOUR", u"HOURS"})) {
    // Hours and minutes go through addSeconds, which gives the result a time of day.
    return FormulaValue::date(addSeconds(start, amount * 3600));
  }
  if (isOneOf(unit, {u"MI", u"分", u"分钟", u"MINUTE", u"MINUTES"})) {
    return FormulaValue::date(addSeconds(start, amount * 60));
  }
  // The error quotes the unit after trimming and upper-casing, not as it was typed.
  throw FormulaError(
      QStringLiteral("单位应为 D（天）、W（周）、M（月）、Y（年）、H（时）或 MI（分），收到「") +
      unit + QStringLiteral("」"));
}

FormulaValue dateDiff(FormulaCall& call) {
  const FormulaDate from = formulaToDate(call.argument(0));
  const FormulaDate to = formulaToDate(call.argument(1));
  const QString unit = unitArgument(call, 2);
  if (isOneOf(unit, {u"D", u"天", u"日"})) {
    // Days are counted by formulaCalendarDaysBetween. DATEDIFF accepts fewer spellings than
    // DATEADD: there is no DAY, W or MI here.
    return FormulaValue::number(double(formulaCalendarDaysBetween(from, to)));
  }
  const QDate a = from.dateTime.date();
  const QDate b = to.dateTime.date();
  // Whole months: the raw month difference, minus one when the end's day of the month falls before
  // the start's. The bool converts to 1 or 0. For 2026-01-31 to 2026-02-28: 0 * 12 + 1 - 1 = 0.
  // Time of day is ignored.
  const int months = (b.year() - a.year()) * 12 + (b.month() - a.month()) - (b.day() < a.day());
  if (isOneOf(unit, {u"M", u"月"})) return FormulaValue::number(months);
  // Integer division truncates toward zero, so -13 months gives -1 year.
  if (isOneOf(unit, {u"Y", u"年"})) return FormulaValue::number(months / 12);
  if (isOneOf(unit, {u"H", u"时", u"小时"})) {
    // Hours come from the difference of the two instants in milliseconds. They are floored, so -90
    // minutes (-5 400 000 ms) gives -2.
    const qint64 ms = formulaDateInstant(to) - formulaDateInstant(from);
    return FormulaValue::number(std::floor(double(ms) / 3600000.0));
  }
  throw FormulaError(QStringLiteral("单位应为 D、M、Y 或 H，收到「") + unit + QStringLiteral("」"));
}

FormulaValue format(FormulaCall& call) {
  const FormulaValue value = call.argument(0);
  const QString pattern = call.argument(1).toText();
  // A number is always formatted with the number pattern and is never read as a date. Any other
  // value goes through the number pattern only when the pattern looks numeric; otherwise it is
  // converted to a date.
  if (value.isNumber())
    return FormulaValue::text(formatFormulaNumberPattern(value.asNumber(), pattern));
  if (isFormulaNumberPattern(pattern)) {
    return FormulaValue::text(formatFormulaNumberPattern(formulaToNumber(value), pattern));
  }
  return FormulaValue::text(formatFormulaDate(formulaToDate(value), pattern));
}

FormulaValue parseDate(FormulaCall& call) {
  const FormulaValue value = call.argument(0);
  const QString pattern = call.argument(1).toText();
  // A blank pattern falls back to the automatic recognition in formulaToDate.
  if (pattern.trimmed().isEmpty()) return FormulaValue::date(formulaToDate(value));
  const QString text = value.toText();
  // The current year is handed to the pattern parser together with the text. An empty result means
  // no match and ends in the error below, which quotes both the text and the pattern.
  if (auto parsed = parseFormulaDatePattern(text, pattern, call.currentDateTime().date().year())) {
    return FormulaValue::date(*parsed);
  }
  throw FormulaError(QStringLiteral("「") + text + QStringLiteral("」不符合格式「") + pattern +
                     QStringLiteral("」"));
}

// A function of one date argument giving a number.
template <typename F>
FormulaImplementation datePart(F part) {
  // The lambda keeps its own copy of the extractor. Each registered part function converts its one
  // argument to a date and returns the extracted integer as a number.
  return [part](FormulaCall& call) {
    return FormulaValue::number(double(part(formulaToDate(call.argument(0)).dateTime)));
  };
}

FormulaValue julian(FormulaCall& call) {
  // The pattern YYDDD gives a two-digit year and a three-digit day of the year. 2026-10-25 is day
  // 273 + 25 = 298, so the result is "26298".
  return FormulaValue::text(formatFormulaDate(formulaToDate(call.argument(0)), u"YYDDD"_s));
}

}  // namespace

void registerDateFunctions(FormulaFunctionTable& table) {
  // Each add call passes the name, its aliases, the usage text, the minimum and maximum argument
  // counts, the description, an example with its expected result, and the implementation.
  const FormulaGroupRegistrar add(table, QStringLiteral("日期时间"));
  add(u"TODAY"_s, {}, u"TODAY()"_s, 0, 0, u"打印当天的日期。"_s,
      u"FORMAT(TODAY(), \"YYYY-MM-DD\")"_s, {}, today);
  add(u"NOW"_s, {}, u"NOW()"_s, 0, 0, u"当前日期和时间。"_s, u"FORMAT(NOW(), \"HH:mm\")"_s, {},
      now);
  add(u"DATE"_s, {}, u"DATE(年, 月, 日)"_s, 3, 3, u"用三个数字拼出日期。"_s,
      u"DATE(2026, 10, 25)"_s, u"2026-10-25"_s, date);
  // With only two arguments the unit defaults to days. Minutes (MI) are accepted even though the
  // usage text lists only D, W, M, Y and H.
  add(u"DATEADD"_s, {u"DATEOFFSET"_s, u"EDATE"_s}, u"DATEADD(日期, 数量, \"D|W|M|Y|H\")"_s, 2, 3,
      u"日期加减。单位：D 天、W 周、M 月、Y 年、H 小时、MI 分钟。按月、按年时若目标月没有这一天，"
      u"取该月最后一天。到期日 = DATEADD(生产日期, 18, \"M\")。"_s,
      u"DATEADD(\"2026-01-31\", 1, \"M\")"_s, u"2026-02-28"_s, dateAdd);
  // The example spans 31 + 28 + 14 = 73 days.
  add(u"DATEDIFF"_s, {}, u"DATEDIFF(起始, 结束, \"D|M|Y\")"_s, 2, 3,
      u"两个日期相差的天数 / 整月数 / 整年数（结束 − 起始）。"_s,
      u"DATEDIFF(\"2026-01-01\", \"2026-03-15\", \"D\")"_s, u"73"_s, dateDiff);
  add(u"FORMAT"_s, {}, u"FORMAT(日期或数字, \"格式\")"_s, 2, 2,
      u"日期格式：YYYY 年、YY 两位年、MM 月、M 不补零月、MMM 英文月缩写、DD 日、DDD "
      u"一年中第几天、HH:mm:ss 时分秒、E 星期、W 周数。数字格式见 TEXT。"_s,
      u"FORMAT(\"20261025\", \"YYYY年M月D日\")"_s, u"2026年10月25日"_s, format);
  add(u"PARSEDATE"_s, {u"DATEVALUE"_s}, u"PARSEDATE(文本, [\"格式\"])"_s, 1, 2,
      u"把文本按格式读成日期；不写格式时自动识别 2026-10-25、2026/10/25、20261025、2026年10月25日 "
      u"和 Excel 日期序列号。"_s,
      u"PARSEDATE(\"25.10.26\", \"DD.MM.YY\")"_s, u"2026-10-25"_s, parseDate);
  add(u"YEAR"_s, {}, u"YEAR(日期)"_s, 1, 1, u"年份。"_s, {}, {},
      datePart([](const QDateTime& d) { return d.date().year(); }));
  add(u"MONTH"_s, {}, u"MONTH(日期)"_s, 1, 1, u"月份 1–12。"_s, {}, {},
      datePart([](const QDateTime& d) { return d.date().month(); }));
  add(u"DAY"_s, {}, u"DAY(日期)"_s, 1, 1, u"日 1–31。"_s, {}, {},
      datePart([](const QDateTime& d) { return d.date().day(); }));
  add(u"HOUR"_s, {}, u"HOUR(日期时间)"_s, 1, 1,
      u"小时 0–23。配合 IF 可做班次：IF(HOUR(NOW()) < 16, \"早班\", \"晚班\")。"_s, {}, {},
      datePart([](const QDateTime& d) { return d.time().hour(); }));
  add(u"WEEKDAY"_s, {}, u"WEEKDAY(日期)"_s, 1, 1, u"星期几，1 = 周一 … 7 = 周日。"_s, {}, {},
      datePart([](const QDateTime& d) { return d.date().dayOfWeek(); }));
  add(u"WEEKNUM"_s, {}, u"WEEKNUM(日期)"_s, 1, 1, u"ISO 周数（周一为一周开始）。"_s, {}, {},
      datePart([](const QDateTime& d) { return d.date().weekNumber(); }));
  add(u"DAYOFYEAR"_s, {}, u"DAYOFYEAR(日期)"_s, 1, 1, u"一年中的第几天 1–366。"_s, {}, {},
      datePart([](const QDateTime& d) { return d.date().dayOfYear(); }));
  add(u"JULIAN"_s, {}, u"JULIAN(日期)"_s, 1, 1,
      u"食品批号常用的儒略日：两位年 + 三位天数（YYDDD）。"_s, u"JULIAN(\"2026-10-25\")"_s,
      u"26298"_s, julian);
}

}  // namespace kestrel::data
