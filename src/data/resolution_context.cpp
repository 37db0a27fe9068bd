// Variable resolution for one label.
#include "data/resolution_context.h"

#include "data/counters.h"
#include "data/formula_language.h"
#include "data/system_variables.h"

namespace kestrel::data {

// Looks up the value of a name for one label. Counters are tried first when enabled, then
// calculated fields, then the row's mapped column, then system variables, then the template's
// defaults. Calculated fields go through evaluateFormula with this context, so their expressions
// resolve names back through resolve. Results are cached per name, and a stack of the names being
// evaluated catches cycles and excess depth. Each context serves one row and one fixed current
// time.
QString calculatedFieldMessage(const QString& field, const QString& message) {
  // A message that already carries a field prefix, as from a nested field, passes unchanged, so
  // the innermost field is named.
  if (message.startsWith(u"计算字段「")) return message;
  return QStringLiteral("计算字段「") + field + QStringLiteral("」：") + message;
}

ResolutionContext::ResolutionContext(const document::LabelTemplate& tpl,
                                     std::optional<LabelRowRecord> row, Options options)
    : tpl_(tpl),
      row_(std::move(row)),
      options_(std::move(options)),
      now_(options_.now.isValid() ? options_.now : QDateTime::currentDateTime()) {}

ResolutionContext::ResolutionContext(const document::LabelTemplate& tpl,
                                     std::optional<LabelRowRecord> row)
    : ResolutionContext(tpl, std::move(row), Options{}) {}

std::optional<FormulaResult> ResolutionContext::resolve(const QString& name) {
  if (options_.counters)
    if (auto counter = resolveCounter(name)) return counter;
  if (auto field = resolveField(name)) return field;
  if (row_) {
    // The template mapping can send a variable to another column; unmapped names are looked up as
    // a column of the same name.
    const QString column = tpl_.mapping.value(name, name);
    // Columns starting with __ hold position and counter fields, which are reached only through
    // resolveSystem and resolveCounter.
    if (!column.startsWith(u"__"))
      if (const auto cell = row_->get(column)) return FormulaResult(FormulaValue::text(*cell));
  }
  if (auto system = resolveSystem(name)) return system;
  // Template defaults apply only when nothing above supplied a value.
  if (const auto fallback = tpl_.variableDefaults.get(name))
    return FormulaResult(FormulaValue::text(*fallback));
  return std::nullopt;
}

std::optional<FormulaResult> ResolutionContext::resolveCounter(const QString& name) {
  for (const document::Counter& counter : tpl_.counters) {
    if (counter.name != name) continue;
    qint64 number = 0;
    bool assigned = false;
    if (row_) {
      // Job records carry the assigned number in __ctr_<name>; a value that does not parse as an
      // integer counts as unassigned.
      if (const auto field = row_->get(kCounterFieldPrefix + name)) {
        bool ok = false;
        number = field->toLongLong(&ok);
        assigned = ok;
      }
    }
    if (!assigned) {
      // The canvas and panels have no assigned number: estimate from the stored position.
      const qint64 index = rowRecordNumber(row_, kIndexField);
      // With a stored position of 100, step 5 and label index 3 this gives 110.
      number = currentCounterPosition(counter, tpl_.id, options_.counterStates) +
               (index - 1) * counter.step;
    }
    return FormulaResult(FormulaValue::text(formatCounterNumber(counter, number)));
  }
  return std::nullopt;
}

std::optional<FormulaResult> ResolutionContext::resolveField(const QString& name) {
  const document::Formula* field = nullptr;
  for (const auto& f : tpl_.formulas)
    if (f.name == name) {
      field = &f;
      break;
    }
  if (!field) return std::nullopt;
  // Errors are cached as well, so a failing field is evaluated only once per context.
  if (auto cached = fieldCache_.constFind(name); cached != fieldCache_.constEnd()) return *cached;
  // The name is still on the stack, so its expression referred back to it.
  if (evaluating_.contains(name))
    return FormulaResult(
        FormulaError(QStringLiteral("计算字段「") + name + QStringLiteral("」互相引用形成了循环")));
  if (evaluating_.size() >= kMaxFieldDepth)
    return FormulaResult(FormulaError(calculatedFieldMessage(
        name, QStringLiteral("计算字段嵌套太深，最多 %1 层").arg(kMaxFieldDepth))));
  // Pushed before evaluating so a reference back to this name is caught, and popped right after,
  // whatever the outcome.
  evaluating_.append(name);
  FormulaResult result = evaluateFormula(field->expr, *this);
  evaluating_.removeLast();
  if (!result.ok())
    result = FormulaResult(FormulaError(calculatedFieldMessage(name, result.error().message())));
  fieldCache_.insert(name, result);
  return result;
}

std::optional<FormulaResult> ResolutionContext::resolveSystem(const QString& name) {
  const auto variable = systemVariableFor(name);
  if (!variable) return std::nullopt;
  switch (*variable) {
    case SystemVariable::Today:
      // Today is the date of the fixed time at midnight.
      return FormulaResult(FormulaValue::date(QDateTime(now_.date(), QTime(0, 0)), false));
    case SystemVariable::Now:
      return FormulaResult(FormulaValue::date(now_, true));
    case SystemVariable::Index:
      // Position variables read the record's fields; without a row, or with a blank or zero field,
      // each is 1.
      return FormulaResult(FormulaValue::number(rowRecordNumber(row_, kIndexField)));
    case SystemVariable::Total:
      return FormulaResult(FormulaValue::number(rowRecordNumber(row_, kTotalField)));
    case SystemVariable::Row:
      return FormulaResult(FormulaValue::number(rowRecordNumber(row_, kRowField)));
    case SystemVariable::Copy:
      return FormulaResult(FormulaValue::number(rowRecordNumber(row_, kCopyField)));
    case SystemVariable::Copies:
      return FormulaResult(FormulaValue::number(rowRecordNumber(row_, kCopiesField)));
  }
  return std::nullopt;
}

}  // namespace kestrel::data
