// Table-driven formula checks: each case is a formula and either its result as text or its
// error message, evaluated with the standard function table against a TableScope.
#pragma once

#include "data/formula_language.h"
#include "data/formula_scope_fixture.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace kestrel::data::testing {

struct FormulaCase {
  const char16_t* formula;
  const char16_t* result;           // the value as text; ignored when `error` is set
  const char16_t* error = nullptr;  // the expected message
};

inline void expectFormulaCases(std::initializer_list<FormulaCase> cases, TableScope& scope) {
  for (const FormulaCase& c : cases) {
    const QString formula = QString::fromUtf16(c.formula);
    const FormulaResult result = evaluateFormula(formula, scope);
    if (c.error) {
      EXPECT_EQ(result.errorMessage(), QString::fromUtf16(c.error)) << formula.toStdString();
      continue;
    }
    ASSERT_TRUE(result.ok()) << formula.toStdString() << " → "
                             << result.errorMessage().toStdString();
    EXPECT_EQ(result->toText(), QString::fromUtf16(c.result)) << formula.toStdString();
  }
}

inline void expectFormulaCases(std::initializer_list<FormulaCase> cases) {
  TableScope scope;
  expectFormulaCases(cases, scope);
}

}  // namespace kestrel::data::testing
