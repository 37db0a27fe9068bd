// Group "数字": rounding, integer part, absolute value, remainder, extremes and sums, reading
// numbers from text and the number patterns (TEXT, DECIMAL, THOUSANDS).
#include "data/formula_format.h"
#include "data/formula_functions.h"
#include "data/formula_value.h"

#include <cmath>

namespace kestrel::data {

using namespace Qt::StringLiterals;

namespace {

// Each mode acts on the magnitude, so Up rounds away from zero and Down toward zero: ROUNDUP(-1.2)
// is -2 and ROUNDDOWN(-1.8) is -1.
enum class Rounding { HalfUp, Up, Down };

// Multiply by 10^d, rounding step, round the magnitude, restore the sign, divide, rounding step.
FormulaValue roundTo(FormulaCall& call, Rounding rounding) {
  const double number = formulaToNumber(call.argument(0));
  // A missing place count means 0. Negative places round to tens or hundreds: ROUND(1234, -2) uses
  // scale 0.01, so 12.34 becomes 12 and then 1200.
  const double places = call.argument(1).isEmpty() ? 0 : formulaToInteger(call.argument(1));
  // Beyond ±400 the scale is infinite or zero; the rounding step then reports the overflow.
  const double scale = std::pow(10.0, std::clamp(places, -400.0, 400.0));
  // Example ROUND(12.345, 2): the scale is 100 and the scaled value after the rounding step is
  // 1234.5. floor(1235.0) gives 1235, and dividing by 100 gives 12.35.
  const double scaled = roundFormulaNumber(number * scale);
  double magnitude = std::fabs(scaled);
  switch (rounding) {
    case Rounding::HalfUp:
      // Adding 0.5 to the magnitude rounds halves away from zero, so -2.5 becomes -3.
      magnitude = std::floor(magnitude + 0.5);
      break;
    case Rounding::Up:
      magnitude = std::ceil(magnitude);
      break;
    case Rounding::Down:
      magnitude = std::floor(magnitude);
      break;
  }
  // copysign can produce -0 for a small negative input; adding 0.0 turns it into +0, so
  // ROUND(-0.4) gives 0 and not -0.
  return FormulaValue::number(roundFormulaNumber(std::copysign(magnitude, scaled) / scale) + 0.0);
}

FormulaValue mod(FormulaCall& call) {
  const double dividend = formulaToNumber(call.argument(0), u"取余"_s);
  const double divisor = formulaToNumber(call.argument(1), u"取余"_s);
  if (divisor == 0) throw FormulaError(u"除数不能为 0"_s);
  double r = std::fmod(dividend, divisor);
  // fmod keeps the sign of the dividend. Shifting by the divisor when the signs differ gives the
  // divisor's sign instead: MOD(-7, 3) is -1 + 3 = 2, and MOD(7, -3) is 1 - 3 = -2.
  if (r != 0 && (r < 0) != (divisor < 0)) r += divisor;
  return FormulaValue::number(roundFormulaNumber(r) + 0.0);
}

template <typename Pick>
FormulaValue extreme(FormulaCall& call, Pick better) {
  // The first argument seeds the search; each function using this registers a minimum of one
  // argument. The comparison is strict, so the first of equal values is kept.
  double best = formulaToNumber(call.argument(0));
  for (int i = 1; i < call.count(); ++i) {
    const double n = formulaToNumber(call.argument(i));
    if (better(n, best)) best = n;
  }
  return FormulaValue::number(best);
}

FormulaValue sum(FormulaCall& call) {
  double total = 0;
  for (int i = 0; i < call.count(); ++i) {
    // The rounding step is applied after every addition, not only once at the end.
    total = roundFormulaNumber(total + formulaToNumber(call.argument(i), u"求和"_s));
  }
  return FormulaValue::number(total);
}

FormulaValue textFormat(FormulaCall& call) {
  return FormulaValue::text(
      formatFormulaNumberPattern(formulaToNumber(call.argument(0)), call.argument(1).toText()));
}

// Decimal places for a fixed-decimals pattern, bounded by the text-length limit of the pattern.
qint64 placesArgument(FormulaCall& call, int index) {
  // Clamping before the cast keeps huge or infinite doubles from overflowing qint64.
  return qint64(std::clamp(formulaToInteger(call.argument(index)), -1e9, 1e9));
}

FormulaValue decimal(FormulaCall& call) {
  const double number = formulaToNumber(call.argument(0));
  const qint64 places = placesArgument(call, 1);
  const QString pattern =
      places > 0 ? u"0."_s + QString(qsizetype(std::min<qint64>(places, 2000000)), u'0') : u"0"_s;
  return FormulaValue::text(formatFormulaNumberPattern(number, pattern));
}

FormulaValue thousands(FormulaCall& call) {
  const double number = formulaToNumber(call.argument(0));
  const qint64 places = call.argument(1).isEmpty() ? 0 : placesArgument(call, 1);
  // Negative place counts are rejected here, while DECIMAL treats them as zero.
  if (places < 0) {
    throw FormulaError(u"小数位应为 0 或正整数，收到 "_s + QString::number(places));
  }
  QString pattern = u"#,##0"_s;
  // With no places the pattern stays "#,##0", so 1234567 gives "1,234,567".
  if (places > 0) pattern += u'.' + QString(qsizetype(std::min<qint64>(places, 2000000)), u'0');
  return FormulaValue::text(formatFormulaNumberPattern(number, pattern));
}

}  // namespace

void registerNumberFunctions(FormulaFunctionTable& table) {
  const FormulaGroupRegistrar add(table, u"数字"_s);
  constexpr int kMany = kFormulaUnlimitedArguments;
  add(u"ROUND"_s, {}, u"ROUND(数字, [小数位])"_s, 1, 2, u"四舍五入。"_s, u"ROUND(12.345, 2)"_s,
      u"12.35"_s, [](FormulaCall& call) { return roundTo(call, Rounding::HalfUp); });
  add(u"ROUNDUP"_s, {u"CEILING"_s}, u"ROUNDUP(数字, [小数位])"_s, 1, 2, u"向上取。"_s, {}, {},
      [](FormulaCall& call) { return roundTo(call, Rounding::Up); });
  // The aliases FLOOR and TRUNC also round toward zero, including for negative numbers.
  add(u"ROUNDDOWN"_s, {u"FLOOR"_s, u"TRUNC"_s}, u"ROUNDDOWN(数字, [小数位])"_s, 1, 2,
      u"向下取（截断）。"_s, {}, {},
      [](FormulaCall& call) { return roundTo(call, Rounding::Down); });
  add(u"INT"_s, {}, u"INT(数字)"_s, 1, 1, u"取整数部分。"_s, {}, {}, [](FormulaCall& call) {
    // The number is truncated toward zero, so INT(-2.7) is -2. Adding 0.0 removes the sign from a
    // -0 result.
    return FormulaValue::number(std::trunc(formulaToNumber(call.argument(0))) + 0.0);
  });
  add(u"ABS"_s, {}, u"ABS(数字)"_s, 1, 1, u"绝对值。"_s, {}, {}, [](FormulaCall& call) {
    return FormulaValue::number(std::fabs(formulaToNumber(call.argument(0))));
  });
  add(u"MOD"_s, {}, u"MOD(被除数, 除数)"_s, 2, 2, u"取余数。"_s, u"MOD(17, 5)"_s, u"2"_s, mod);
  add(u"MAX"_s, {}, u"MAX(a, b, …)"_s, 1, kMany, u"最大值。"_s, {}, {},
      [](FormulaCall& call) { return extreme(call, [](double a, double b) { return a > b; }); });
  add(u"MIN"_s, {}, u"MIN(a, b, …)"_s, 1, kMany, u"最小值。"_s, {}, {},
      [](FormulaCall& call) { return extreme(call, [](double a, double b) { return a < b; }); });
  add(u"SUM"_s, {}, u"SUM(a, b, …)"_s, 1, kMany, u"求和（空值按 0）。"_s, {}, {}, sum);
  add(u"VALUE"_s, {u"NUM"_s, u"NUMBER"_s}, u"VALUE(文本)"_s, 1, 1,
      u"文本转数字（自动去掉千分位逗号和货币符号）。"_s, u"VALUE(\"1,234.50\") * 2"_s, u"2469"_s,
      [](FormulaCall& call) { return FormulaValue::number(formulaToNumber(call.argument(0))); });
  add(u"TEXT"_s, {}, u"TEXT(数字, \"格式\")"_s, 2, 2,
      u"数字格式化：0 整数、0.00 两位小数、#,##0.00 千分位、0% 百分比。"_s,
      u"TEXT(1234.5, \"#,##0.00\")"_s, u"1,234.50"_s, textFormat);
  add(u"DECIMAL"_s, {}, u"DECIMAL(数字, 小数位)"_s, 2, 2,
      u"固定小数位（不加千分位）。价格：DECIMAL(单价 * 数量, 2)。"_s, u"DECIMAL(3 * 1.5, 2)"_s,
      u"4.50"_s, decimal);
  add(u"THOUSANDS"_s, {}, u"THOUSANDS(数字, [小数位])"_s, 1, 2, u"千分位。"_s,
      u"THOUSANDS(1234567)"_s, u"1,234,567"_s, thousands);
}

}  // namespace kestrel::data
