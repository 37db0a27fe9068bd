// What a formula sees of the world: the lookup of variable names and the clock. Label resolution
// implements it with its own order (counters, calculated fields, columns, system variables,
// defaults); the command line and tests use small scopes of their own.
#pragma once

#include "data/formula_error.h"
#include "data/formula_value.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace kestrel::data {

using FormulaResult = FormulaExpected<FormulaValue>;

class FormulaScope {
 public:
  virtual ~FormulaScope() = default;

  // The value of a variable (names are case-sensitive; aliases are the scope's business).
  // std::nullopt: no such variable, and the evaluator raises "变量「…」不存在…". A result holding
  // an error: the variable exists but failed (a calculated field), and the evaluation fails with
  // that error unchanged.
  virtual std::optional<FormulaResult> resolve(const QString& name) = 0;

  // The clock for TODAY(), NOW() and date texts without a year. Local time.
  virtual QDateTime currentDateTime() { return QDateTime::currentDateTime(); }
};

// The message for a variable that resolves to nothing.
inline QString undefinedFormulaVariableMessage(const QString& name) {
  return QStringLiteral("变量「") + name + QStringLiteral("」不存在。文字请加引号：\"") + name +
         QStringLiteral("\"");
}

}  // namespace kestrel::data
