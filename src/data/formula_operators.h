// The operators of the formula language: arithmetic with dates, concatenation and the
// comparison rules (dates, then numbers, then blanks, then text).
#pragma once

#include "data/formula_value.h"

namespace kestrel::data {

enum class FormulaOperator {
  Add,
  Subtract,
  Multiply,
  Divide,
  Remainder,
  Power,
  Concat,
  Equal,
  NotEqual,
  Less,
  LessEqual,
  Greater,
  GreaterEqual,
};

// The operator as written in canonical form ("+", "<>", "&" …).
QString formulaOperatorText(FormulaOperator op);

// Applies a binary operator; both operands are already evaluated. Takes the left operand by
// value so a growing concatenation can append in place. Throws FormulaError.
FormulaValue applyFormulaOperator(FormulaOperator op, FormulaValue left, const FormulaValue& right);

// Prefix minus: negative of the operand ("取负"), then the rounding step. Throws FormulaError.
FormulaValue negateFormulaValue(const FormulaValue& operand);
// Prefix plus: the operand as a number. Throws FormulaError.
FormulaValue plusFormulaValue(const FormulaValue& operand);

// Three-way comparison by the language's rules: negative, zero or positive.
int compareFormulaValues(const FormulaValue& left, const FormulaValue& right);

}  // namespace kestrel::data
