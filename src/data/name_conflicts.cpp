// Name checks of the calculated-field and counter editors.
#include "data/name_conflicts.h"

#include "data/data_variables.h"
#include "data/system_variables.h"

namespace kestrel::data {

namespace {

// Checks a proposed calculated-field or counter name against the template's other names in a fixed
// order and returns the first collision. The previous name is excused only within the edited
// item's own list, so saving an item under its old name does not conflict with itself. Counter
// names are not checked against data variables.
template <typename List>
bool hasOther(const List& list, const QString& name, const QString& previousName) {
  // Any item named previousName is passed over, so when name equals previousName this list never
  // reports a conflict.
  for (const auto& item : list)
    if (item.name == name && item.name != previousName) return true;
  return false;
}

template <typename List>
bool hasAny(const List& list, const QString& name) {
  for (const auto& item : list)
    if (item.name == name) return true;
  return false;
}

}  // namespace

NameConflict calculatedFieldNameConflict(const document::LabelTemplate& tpl, const QString& name,
                                         const QString& previousName) {
  // An empty name reports nothing; when several kinds match, the order of the checks below decides
  // which is returned.
  if (name.isEmpty()) return NameConflict::None;
  if (hasOther(tpl.formulas, name, previousName)) return NameConflict::CalculatedField;
  if (hasAny(tpl.counters, name)) return NameConflict::Counter;
  if (isSystemVariable(name)) return NameConflict::SystemVariable;
  if (dataVariables(tpl).contains(name)) return NameConflict::DataVariable;
  return NameConflict::None;
}

NameConflict counterNameConflict(const document::LabelTemplate& tpl, const QString& name,
                                 const QString& previousName) {
  if (name.isEmpty()) return NameConflict::None;
  if (hasOther(tpl.counters, name, previousName)) return NameConflict::Counter;
  if (hasAny(tpl.formulas, name)) return NameConflict::CalculatedField;
  if (isSystemVariable(name)) return NameConflict::SystemVariable;
  return NameConflict::None;
}

}  // namespace kestrel::data
