// Placeholder substitution and the checks built on it.
#include "data/substitution.h"

#include "data/formula_language.h"
#include "data/placeholder.h"
#include "data/rules.h"

namespace kestrel::data {

namespace {

// This text stands in for a placeholder whose formula or name evaluated to an error.
const QString kErrorText = QStringLiteral("#错误");

// The value of one placeholder: nothing when a name resolves to nothing.
std::optional<FormulaResult> placeholderValue(const Placeholder& p, ResolutionContext& context) {
  // An expression placeholder is evaluated as a formula; otherwise its head is looked up by name,
  // and nothing comes back when the name is unknown.
  if (p.isExpression()) return evaluateFormula(p.expression(), context);
  return context.resolve(p.head);
}

}  // namespace

// The text between placeholders is copied through a cursor, which relies on parsePlaceholders
// returning them in order and without overlap. For example, "A{{x}}B" with x unknown comes back
// unchanged, while an x that fails gives "A#错误B".
QString substitute(const QString& content, ResolutionContext& context) {
  if (!content.contains(u"{{")) return content;
  const QList<Placeholder> placeholders = parsePlaceholders(content);
  QString out;
  qsizetype cursor = 0;
  for (const Placeholder& p : placeholders) {
    out += content.mid(cursor, p.start - cursor);
    cursor = p.start + p.length;
    const auto value = placeholderValue(p, context);
    if (!value) {
      out += content.mid(p.start, p.length);
    } else if (!value->ok()) {
      out += kErrorText;
    } else {
      const QString text = value->value().toText();
      // Only the rules' resulting text is used; their errors are dropped here and reported by
      // placeholderErrors instead.
      out += p.rules.isEmpty() ? text : applyRules(text, p.rules).text;
    }
  }
  out += content.mid(cursor);
  return out;
}

QString substitute(const QString& content, const document::LabelTemplate& tpl,
                   const std::optional<LabelRowRecord>& row) {
  // Text without "{{" returns before a ResolutionContext is built.
  if (!content.contains(u"{{")) return content;
  ResolutionContext context(tpl, row);
  return substitute(content, context);
}

QStringList placeholderErrors(const QString& content, ResolutionContext& context) {
  QStringList errors;
  for (const Placeholder& p : parsePlaceholders(content)) {
    const auto value = placeholderValue(p, context);
    if (value && !value->ok()) errors.append(value->error().message());
    // The rules are run on an empty value, so only errors from the rules themselves are reported,
    // whatever the field holds.
    if (!p.rules.isEmpty()) errors.append(applyRules(QString(), p.rules).errors);
  }
  return errors;
}

DisplayCondition displayCondition(const document::LabelElement& element,
                                  ResolutionContext& context) {
  // An empty or blank condition gives the default DisplayCondition. An evaluation error gives true
  // together with the message.
  if (element.showIf.trimmed().isEmpty()) return {};
  const FormulaResult result = evaluateFormula(element.showIf, context);
  if (!result.ok()) return {true, result.error().message()};
  return {isFormulaTruthy(result.value()), {}};
}

QList<CalculatedFieldView> calculatedFieldList(ResolutionContext& context) {
  QList<CalculatedFieldView> list;
  for (const document::Formula& f : context.labelTemplate().formulas) {
    CalculatedFieldView view{f.name, f.expr, {}, {}, formulaReferences(f.expr)};
    // A formula that resolves to nothing leaves both text and error empty.
    const auto value = context.resolve(f.name);
    if (value && value->ok()) {
      view.text = value->value().toText();
    } else if (value) {
      const QString prefix = QStringLiteral("计算字段「") + f.name + QStringLiteral("」：");
      view.error = value->error().message();
      // The "计算字段「name」：" prefix is cut off, since the view already shows the field name beside
      // the message.
      if (view.error.startsWith(prefix)) view.error = view.error.mid(prefix.size());
    }
    list.append(view);
  }
  return list;
}

}  // namespace kestrel::data
