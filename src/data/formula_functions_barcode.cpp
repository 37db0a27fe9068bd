// Group "条码": GS1 element strings for GS1-128 and GS1 DataMatrix contents. Keys (00, 01, 02)
// are completed with their check digit and date identifiers are written YYMMDD, so a formula can
// take a 13-digit article number and an expiry date as they come from a spreadsheet.
#include "data/formula_format.h"
#include "data/formula_functions.h"
#include "data/formula_value.h"
#include "data/gs1.h"

#include <algorithm>

namespace kestrel::data {

using namespace Qt::StringLiterals;

namespace {

bool isSixDigits(const QString& text) {
  return text.size() == 6 &&
         std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString elementData(const QString& ai, const FormulaValue& value) {
  if (isGs1DateAi(ai)) {
    if (value.isDate()) return formatFormulaDate(value.asDate(), u"YYMMDD"_s);
    const QString text = value.toText();
    if (isSixDigits(text)) return text;
    return formatFormulaDate(formulaToDate(value), u"YYMMDD"_s);
  }
  if (isGs1KeyAi(ai)) {
    const QString digits = asciiDigitsOf(value.toText());
    return completeGs1Key(ai, digits).value_or(digits);
  }
  return value.toText();
}

FormulaValue gs1(FormulaCall& call) {
  if (call.count() % 2 != 0) {
    throw FormulaError(u"GS1 的参数要成对：标识符, 值, 标识符, 值…"_s);
  }
  QList<Gs1Element> elements;
  for (int i = 0; i < call.count(); i += 2) {
    QString ai = call.argument(i).toText();
    ai.remove(u'(').remove(u')');
    ai = ai.trimmed();
    if (!isGs1AiSyntax(ai)) {
      throw FormulaError(u"应用标识符应为 2–4 位数字，收到「"_s + ai + u"」"_s);
    }
    elements.append({ai, elementData(ai, call.argument(i + 1))});
  }
  return FormulaValue::text(gs1BracketedText(elements));
}

}  // namespace

void registerBarcodeFunctions(FormulaFunctionTable& table) {
  table.add({.name = u"GS1"_s,
             .aliases = {},
             .group = u"条码"_s,
             .signature = u"GS1(\"01\", 商品条码, \"17\", 到期日, \"10\", 批号, …)"_s,
             // One argument is accepted by the parser so that GS1("01") reaches the pairing
             // message, which says what is wrong, instead of a bare count.
             .minArguments = 1,
             .maxArguments = kFormulaUnlimitedArguments,
             .lazy = false,
             .description = u"按应用标识符拼成 GS1-128 / GS1 DataMatrix 内容：(01)…(17)…(10)…。"
                            u"(01)(02) 自动补成 14 位并校验，日期类 AI 自动写成 YYMMDD。"_s,
             .example = u"GS1(\"01\", \"6901234567892\", \"17\", \"2027-10-25\", \"10\", \"A1\")"_s,
             .exampleResult = u"(01)06901234567892(17)271025(10)A1"_s,
             .implementation = gs1});
}

}  // namespace kestrel::data
