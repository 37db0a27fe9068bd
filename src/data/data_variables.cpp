// Data variables of a template.
#include "data/data_variables.h"

#include "data/formula_language.h"
#include "data/placeholder.h"
#include "data/system_variables.h"

#include <QSet>

namespace kestrel::data {

// Calculated-field and counter names are excluded no matter where they appear, and system
// variables are excluded too. The add helper keeps the first occurrence, so contents set the order
// and later sources only append names not yet seen.
QStringList dataVariables(const document::LabelTemplate& tpl) {
  QSet<QString> excluded;
  for (const auto& f : tpl.formulas) excluded.insert(f.name);
  for (const auto& c : tpl.counters) excluded.insert(c.name);

  QStringList out;
  auto add = [&](const QString& name) {
    if (!name.isEmpty() && !excluded.contains(name) && !isSystemVariable(name) &&
        !out.contains(name))
      out.append(name);
  };
  for (const auto& e : tpl.elements)
    if (const auto content = e.content())
      for (const QString& name : namesUsed(*content)) add(name);
  for (const auto& f : tpl.formulas)
    for (const QString& name : formulaReferences(f.expr)) add(name);
  for (const auto& e : tpl.elements)
    if (!e.showIf.trimmed().isEmpty())
      for (const QString& name : formulaReferences(e.showIf)) add(name);
  // A counter without a reset name trims to an empty string, which add ignores.
  for (const auto& c : tpl.counters) add(c.resetBy.trimmed());
  return out;
}

}  // namespace kestrel::data
