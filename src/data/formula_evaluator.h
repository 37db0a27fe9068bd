// The formula evaluator: computes a parsed expression against a scope. Operands are evaluated
// left to right; function arguments are evaluated before the call, except for lazy functions,
// which evaluate an argument only when they need it (each at most once).
#pragma once

#include "data/formula_parser.h"
#include "data/formula_scope.h"

namespace kestrel::data {

// Never throws: every failure comes back as the FormulaError of the result.
FormulaResult evaluateFormulaExpression(const FormulaExpression& expression, FormulaScope& scope);

}  // namespace kestrel::data
