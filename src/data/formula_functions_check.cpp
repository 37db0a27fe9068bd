// Group "校验位": check characters by algorithm name (mod10 for GS1 codes, luhn, mod43 for
// Code 39, mod11, digitsum) and GTIN-14 for outer cases.
#include "data/check_digits.h"
#include "data/formula_functions.h"
#include "data/formula_value.h"
#include "data/gs1.h"

namespace kestrel::data {

using namespace Qt::StringLiterals;

namespace {

// Turns a failed check-character computation into a FormulaError carrying that failure's message.
QString checkOrThrow(const QString& content, const QString& algorithm) {
  const host::Result<QString> check = checkCharacter(content, algorithm);
  if (!check) throw FormulaError(check.error());
  return check.value();
}

FormulaValue checkDigit(FormulaCall& call) {
  // With one argument written, argument(1) is the empty value. Its empty text goes to
  // checkCharacter as the algorithm name.
  return FormulaValue::text(checkOrThrow(call.argument(0).toText(), call.argument(1).toText()));
}

FormulaValue addCheck(FormulaCall& call) {
  // The content is converted once and used both for the check and as the prefix, so the output is
  // the input followed by its check character.
  const QString content = call.argument(0).toText();
  return FormulaValue::text(content + checkOrThrow(content, call.argument(1).toText()));
}

FormulaValue verifyCheck(FormulaCall& call) {
  // A wrong check character gives FALSE rather than an error.
  return FormulaValue::boolean(
      verifyCheckCharacter(call.argument(0).toText(), call.argument(1).toText()));
}

FormulaValue gtin14(FormulaCall& call) {
  // The indicator is optional. Any failure from the conversion becomes a FormulaError with its
  // message.
  const host::Result<QString> gtin =
      gtin14FromTradeItem(call.argument(0).toText(), call.argument(1).toText());
  if (!gtin) throw FormulaError(gtin.error());
  return FormulaValue::text(gtin.value());
}

}  // namespace

void registerCheckFunctions(FormulaFunctionTable& table) {
  // The registrar fixes the group and registers every function here as eager.
  const FormulaGroupRegistrar registrar(table, u"校验位"_s);
  // Every check-digit function takes the content and an optional algorithm.
  const auto add = [&](QString name, QStringList aliases, QString signature, QString description,
                       QString example, QString exampleResult,
                       FormulaImplementation implementation) {
    // Every check function accepts 1 or 2 arguments; the parser enforces the bounds.
    registrar(std::move(name), std::move(aliases), std::move(signature), 1, 2,
              std::move(description), std::move(example), std::move(exampleResult),
              std::move(implementation));
  };
  add(u"CHECKDIGIT"_s, {}, u"CHECKDIGIT(内容, [\"算法\"])"_s,
      u"只算出校验位。算法：mod10（GS1：EAN/UPC/ITF-14/SSCC，默认）、luhn、mod43（Code39）、"
      u"mod11、digitsum（各位求和取余）。"_s,
      u"CHECKDIGIT(\"690123456789\")"_s, u"2"_s, checkDigit);
  add(u"ADDCHECK"_s, {u"WITHCHECK"_s}, u"ADDCHECK(内容, [\"算法\"])"_s, u"内容末尾加上校验位。"_s,
      u"ADDCHECK(\"690123456789\")"_s, u"6901234567892"_s, addCheck);
  add(u"VERIFYCHECK"_s, {}, u"VERIFYCHECK(内容, [\"算法\"])"_s,
      u"带校验位的内容是否正确（TRUE/FALSE）。"_s, {}, {}, verifyCheck);
  // The example passes the indicator as the number 1; toText turns it into text before the
  // conversion.
  add(u"GTIN14"_s, {}, u"GTIN14(商品条码, [\"指示符\"])"_s,
      u"把 EAN-13 / UPC-A / EAN-8 变成 14 位 GTIN（外箱 ITF-14、GS1 AI(01) 用），指示符默认 1。"_s,
      u"GTIN14(\"6901234567892\", 1)"_s, u"16901234567899"_s, gtin14);
}

}  // namespace kestrel::data
