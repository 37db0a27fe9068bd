// Binary and prefix operators of the formula language.
#include "data/formula_operators.h"

#include "data/formula_limits.h"

#include <cmath>
#include <optional>

namespace kestrel::data {

namespace {

// Covers real dates and text that isDateLikeText accepts, so date text can take part in date
// subtraction and comparison.
bool isDateLike(const FormulaValue& v) {
  return v.isDate() || (v.isText() && isDateLikeText(v.asText()));
}

// Only called for date-like values.
FormulaDate asDateLike(const FormulaValue& v) {
  return v.isDate() ? v.asDate() : *recognizeFormulaDate(v.asText());
}

// Text made of an optional minus, digits and an optional decimal fraction, blanks around.
std::optional<double> numericText(const QString& raw) {
  const QString t = raw.trimmed();
  qsizetype i = 0;
  if (i < t.size() && t[i] == u'-') ++i;
  const qsizetype intStart = i;
  while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') ++i;
  if (i == intStart) return std::nullopt;
  if (i < t.size() && t[i] == u'.') {
    const qsizetype fracStart = ++i;
    while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') ++i;
    if (i == fracStart) return std::nullopt;
  }
  if (i != t.size()) return std::nullopt;
  return t.toDouble();
}

// Used only for comparison. TRUE becomes 1, so TRUE = 1 holds. A date becomes its instant. Empty
// gives nullopt and is left to the blank and text steps.
std::optional<double> numericOperand(const FormulaValue& v) {
  switch (v.kind()) {
    case FormulaValueKind::Number:
      return v.asNumber();
    case FormulaValueKind::Boolean:
      return v.asBoolean() ? 1.0 : 0.0;
    case FormulaValueKind::Date:
      return double(formulaDateInstant(v.asDate()));
    case FormulaValueKind::Text:
      return numericText(v.asText());
    case FormulaValueKind::Empty:
      break;
  }
  return std::nullopt;
}

template <typename T>
int threeWay(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// Every arithmetic result except prefix plus passes through roundFormulaNumber here.
FormulaValue rounded(double number) {
  return FormulaValue::number(roundFormulaNumber(number));
}

[[noreturn]] void throwZeroDivisor() {
  throw FormulaError(QStringLiteral("除数不能为 0"));
}

// When exactly one side is a date, the other side is converted as a day count and added to it.
// With two dates or no dates, both sides go through formulaToNumber as plain addition.
FormulaValue add(const FormulaValue& left, const FormulaValue& right) {
  const QString dateOp = QStringLiteral("日期加减");
  if (left.isDate() && !right.isDate()) {
    return FormulaValue::date(addFormulaDays(left.asDate(), formulaToNumber(right, dateOp)));
  }
  if (right.isDate() && !left.isDate()) {
    return FormulaValue::date(addFormulaDays(right.asDate(), formulaToNumber(left, dateOp)));
  }
  const QString op = QStringLiteral("加法");
  return rounded(formulaToNumber(left, op) + formulaToNumber(right, op));
}

// A date minus a date-like value gives the calendar days between them. A date minus a number
// shifts it back by the truncated count: 2.9 becomes -2 days. Date text minus a date also gives
// days. Other cases are numeric subtraction.
FormulaValue subtract(const FormulaValue& left, const FormulaValue& right) {
  if (left.isDate()) {
    if (isDateLike(right)) {
      return FormulaValue::number(
          double(formulaCalendarDaysBetween(asDateLike(right), left.asDate())));
    }
    const double days = formulaToNumber(right, QStringLiteral("日期加减"));
    return FormulaValue::date(addFormulaDays(left.asDate(), -std::trunc(days)));
  }
  if (right.isDate() && left.isText() && isDateLikeText(left.asText())) {
    return FormulaValue::number(
        double(formulaCalendarDaysBetween(right.asDate(), asDateLike(left))));
  }
  const QString op = QStringLiteral("减法");
  return rounded(formulaToNumber(left, op) - formulaToNumber(right, op));
}

// Takes left by value so an existing text is moved out and appended in place. The combined length
// is checked in 64 bits before appending.
FormulaValue concat(FormulaValue left, const FormulaValue& right) {
  QString text = left.isText() ? std::move(left).takeText() : left.toText();
  const QString tail = right.toText();
  ensureFormulaTextLength(qint64(text.size()) + tail.size());
  text.append(tail);
  return FormulaValue::text(std::move(text));
}

// Maps the three-way order to the operator's truth. Non-comparison operators yield false.
bool compareWith(FormulaOperator op, int order) {
  switch (op) {
    case FormulaOperator::Equal:
      return order == 0;
    case FormulaOperator::NotEqual:
      return order != 0;
    case FormulaOperator::Less:
      return order < 0;
    case FormulaOperator::LessEqual:
      return order <= 0;
    case FormulaOperator::Greater:
      return order > 0;
    case FormulaOperator::GreaterEqual:
      return order >= 0;
    default:
      return false;
  }
}

}  // namespace

// The canonical spelling, so a typed "!=" or "==" is shown as "<>" or "=".
QString formulaOperatorText(FormulaOperator op) {
  switch (op) {
    case FormulaOperator::Add:
      return QStringLiteral("+");
    case FormulaOperator::Subtract:
      return QStringLiteral("-");
    case FormulaOperator::Multiply:
      return QStringLiteral("*");
    case FormulaOperator::Divide:
      return QStringLiteral("/");
    case FormulaOperator::Remainder:
      return QStringLiteral("%");
    case FormulaOperator::Power:
      return QStringLiteral("^");
    case FormulaOperator::Concat:
      return QStringLiteral("&");
    case FormulaOperator::Equal:
      return QStringLiteral("=");
    case FormulaOperator::NotEqual:
      return QStringLiteral("<>");
    case FormulaOperator::Less:
      return QStringLiteral("<");
    case FormulaOperator::LessEqual:
      return QStringLiteral("<=");
    case FormulaOperator::Greater:
      return QStringLiteral(">");
    case FormulaOperator::GreaterEqual:
      return QStringLiteral(">=");
  }
  return {};
}

// Steps in order: dates, used only when at least one side is a real date and both are date-like;
// then numbers, so "10" > 9 holds numerically; then two blanks, which are equal; otherwise a
// case-sensitive text comparison, where "a" < "B" is false.
int compareFormulaValues(const FormulaValue& left, const FormulaValue& right) {
  if ((left.isDate() || right.isDate()) && isDateLike(left) && isDateLike(right)) {
    return threeWay(formulaDateInstant(asDateLike(left)), formulaDateInstant(asDateLike(right)));
  }
  const std::optional<double> a = numericOperand(left);
  const std::optional<double> b = numericOperand(right);
  if (a && b) return threeWay(*a, *b);
  if (isFormulaBlank(left) && isFormulaBlank(right)) return 0;
  const int order = QString::compare(left.toText(), right.toText(), Qt::CaseSensitive);
  // Normalises the compare result to -1, 0 or 1.
  return threeWay(order, 0);
}

FormulaValue applyFormulaOperator(FormulaOperator op, FormulaValue left,
                                  const FormulaValue& right) {
  switch (op) {
    case FormulaOperator::Add:
      return add(left, right);
    case FormulaOperator::Subtract:
      return subtract(left, right);
    case FormulaOperator::Multiply: {
      const QString name = QStringLiteral("乘法");
      return rounded(formulaToNumber(left, name) * formulaToNumber(right, name));
    }
    // Both operands are converted before the zero check, so a conversion error is reported ahead
    // of division by zero.
    case FormulaOperator::Divide: {
      const QString name = QStringLiteral("除法");
      const double a = formulaToNumber(left, name);
      const double b = formulaToNumber(right, name);
      if (b == 0) throwZeroDivisor();
      return rounded(a / b);
    }
    case FormulaOperator::Remainder: {
      const QString name = QStringLiteral("取余");
      const double a = formulaToNumber(left, name);
      const double b = formulaToNumber(right, name);
      if (b == 0) throwZeroDivisor();
      return rounded(std::fmod(a, b));  // sign of the dividend
    }
    case FormulaOperator::Power: {
      const QString name = QStringLiteral("乘方");
      return rounded(std::pow(formulaToNumber(left, name), formulaToNumber(right, name)));
    }
    case FormulaOperator::Concat:
      return concat(std::move(left), right);
    case FormulaOperator::Equal:
    case FormulaOperator::NotEqual:
    case FormulaOperator::Less:
    case FormulaOperator::LessEqual:
    case FormulaOperator::Greater:
    case FormulaOperator::GreaterEqual:
      return FormulaValue::boolean(compareWith(op, compareFormulaValues(left, right)));
  }
  return {};
}

// Unlike prefix plus, negation goes through rounding and names its operation in conversion errors.
FormulaValue negateFormulaValue(const FormulaValue& operand) {
  return rounded(-formulaToNumber(operand, QStringLiteral("取负")));
}

FormulaValue plusFormulaValue(const FormulaValue& operand) {
  return FormulaValue::number(formulaToNumber(operand));
}

}  // namespace kestrel::data
