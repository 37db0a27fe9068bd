// Formula text: parse and evaluate against a fixed row.
#include "fuzz_support.h"

#include "data/formula_language.h"
#include "data/formula_scope_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrel::data;
  // Built once per process and shared by every input, so evaluation must leave it unchanged. It
  // holds a number, a date, an empty value and two texts, one of them a text shaped like a very
  // large number.
  static testing::TableScope scope = [] {
    testing::TableScope s;
    s.set(QStringLiteral("数量"), FormulaValue::number(3))
        .set(QStringLiteral("生产日期"), testing::dateValue(2026, 10, 25))
        .set(QStringLiteral("空"), FormulaValue())
        .setText(QStringLiteral("品名"), QStringLiteral("螺丝"))
        .setText(QStringLiteral("x"), QStringLiteral("1e308"));
    return s;
  }();
  const QString text = kestrel::fuzz::textOf(data, size);
  // The result's text form is exercised only when evaluation succeeds. Reference listing and
  // renaming with an empty map run on the same text whatever the evaluation gave.
  const FormulaResult result = evaluateFormula(text, scope);
  if (result.ok()) (void)result->toText();
  (void)formulaReferences(text);
  (void)renameFormulaVariables(text, {});
  return 0;
}
