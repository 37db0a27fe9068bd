// Entry points of the formula language.
#include "data/formula_language.h"

namespace kestrel::data {

FormulaResult evaluateFormula(const QString& formulaText, FormulaScope& scope) {
  const FormulaExpected<FormulaExpression> expression = parseFormula(formulaText);
  // A parse error becomes the result, and nothing is evaluated.
  if (!expression) return expression.error();
  return evaluateFormulaExpression(*expression, scope);
}

QStringList formulaReferences(const QString& formulaText) {
  const FormulaExpected<FormulaExpression> expression = parseFormula(formulaText);
  // A formula that does not parse has no references, rather than raising an error.
  return expression ? expression->references() : QStringList();
}

bool isValidBareFormulaName(const QString& name) {
  // A bare name must be an identifier that is neither TRUE nor FALSE in any case, nor a standard
  // function name; otherwise it would be read as that literal or function.
  if (!isBareFormulaIdentifier(name)) return false;
  if (name.compare(u"TRUE", Qt::CaseInsensitive) == 0) return false;
  if (name.compare(u"FALSE", Qt::CaseInsensitive) == 0) return false;
  return standardFormulaFunctions().find(name) == nullptr;
}

QString formulaNameReference(const QString& name) {
  if (isValidBareFormulaName(name)) return name;
  // A name containing ']' cannot go inside [...], so it is wrapped in {{...}} unless it also
  // contains "}}", in which case the bracket form is the fallback.
  if (name.contains(u']') && !name.contains(u"}}"))
    return QStringLiteral("{{") + name + QStringLiteral("}}");
  return u'[' + name + u']';
}

QString renameFormulaVariables(const QString& expression, const QHash<QString, QString>& renames) {
  if (renames.isEmpty()) return expression;
  qsizetype start = 0;
  while (start < expression.size() && expression[start].isSpace()) ++start;
  if (start < expression.size() && expression[start] == u'=') ++start;
  const QString body = expression.mid(start);
  const FormulaExpected<QList<FormulaToken>> tokens = tokenizeFormula(body);
  // Text that does not tokenize is returned exactly as given.
  if (!tokens) return expression;

  QString result = body;
  // From the end, so earlier spans keep their offsets.
  for (qsizetype i = tokens->size() - 1; i >= 0; --i) {
    const FormulaToken& token = tokens->at(i);
    if (token.kind != FormulaTokenKind::Identifier) continue;
    // An identifier followed by "(" is a function call, and function names are never renamed.
    if (i + 1 < tokens->size() && tokens->at(i + 1).isOperator(u"(")) continue;
    const auto found = renames.constFind(token.name());
    if (found == renames.constEnd()) continue;
    // Token offsets index into body, which is why the '=' prefix was split off. The new name is
    // written in whatever reference form it needs.
    result.replace(token.start, token.end - token.start, formulaNameReference(found.value()));
  }
  return expression.left(start) + result;
}

}  // namespace kestrel::data
