// Values of the formula language and the conversions every operator and function shares:
// to text, to number, to integer, to date, truthiness and blankness, the rounding step and the
// shortest decimal form of numbers.
//
// Conversions that can fail throw FormulaError; they are meant for code running inside an
// evaluation (operators, function implementations), where the evaluator turns the exception into
// a result at its boundary.
#pragma once

#include "data/formula_date.h"
#include "data/formula_error.h"

#include <QString>

#include <variant>

namespace kestrel::data {

enum class FormulaValueKind { Empty, Text, Number, Boolean, Date };

class FormulaValue {
 public:
  // Empty: no value (an empty argument or a missing optional one).
  FormulaValue() = default;

  static FormulaValue empty() { return {}; }
  static FormulaValue text(QString text);
  static FormulaValue number(double number);
  static FormulaValue boolean(bool value);
  static FormulaValue date(FormulaDate date);
  static FormulaValue date(const QDateTime& dateTime, bool hasTime);

  FormulaValueKind kind() const { return FormulaValueKind(data_.index()); }
  bool isEmpty() const { return kind() == FormulaValueKind::Empty; }
  bool isText() const { return kind() == FormulaValueKind::Text; }
  bool isNumber() const { return kind() == FormulaValueKind::Number; }
  bool isBoolean() const { return kind() == FormulaValueKind::Boolean; }
  bool isDate() const { return kind() == FormulaValueKind::Date; }

  // The content of the matching kind; only valid for that kind.
  const QString& asText() const { return std::get<QString>(data_); }
  double asNumber() const { return std::get<double>(data_); }
  bool asBoolean() const { return std::get<bool>(data_); }
  const FormulaDate& asDate() const { return std::get<FormulaDate>(data_); }
  // Moves the text out (only valid for text), so long concatenations append in place.
  QString takeText() && { return std::move(std::get<QString>(data_)); }

  // Value to text, as substituted into labels (never fails).
  QString toText() const;

  bool operator==(const FormulaValue&) const = default;

 private:
  // Order matches FormulaValueKind.
  std::variant<std::monostate, QString, double, bool, FormulaDate> data_;
};

// Text, number ("shortest decimal form"), "TRUE"/"FALSE", "YYYY-MM-DD[ HH:mm:ss]", empty text.
QString formulaValueToText(const FormulaValue& value);

// The rounding step: a non-finite number raises "数值溢出或除以零", anything else is rounded to
// 15 significant digits (0.1 + 0.2 gives 0.3).
double roundFormulaNumber(double number);

// A number's shortest decimal form after the rounding step; where that form would need an
// exponent it is written out positionally with at most 10 fractional digits, without grouping.
QString formatFormulaNumber(double number);

// To number. `operation` names the operation in the message, as in
// 「abc」不是数字，无法参与加法运算. Throws FormulaError.
double formulaToNumber(const FormulaValue& value, const QString& operation = QStringLiteral("值"));

// To integer: a whole number, else `label` + "应为整数，收到 " + the number as text. The result is
// whole but may be large; callers bound it for their own use. Throws FormulaError.
double formulaToInteger(const FormulaValue& value, const QString& label = QStringLiteral("位数"));

// To date: dates as they are, texts through automatic recognition, numbers as spreadsheet serial
// days; anything else is "缺少" + label. Throws FormulaError.
FormulaDate formulaToDate(const FormulaValue& value, const QString& label = QStringLiteral("日期"));

// Truthiness: booleans as they are; numbers non-zero; empty false; dates true; text false when,
// trimmed and lower-cased, it is "", "false", "0", "否" or "no".
bool isFormulaTruthy(const FormulaValue& value);

// Blank: empty, or text that is empty or only white space.
bool isFormulaBlank(const FormulaValue& value);

}  // namespace kestrel::data
