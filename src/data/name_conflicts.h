// Whether a name chosen in the calculated-field or counter editor collides with another name the
// label already uses. Calculated fields, counters and system variables share one namespace in
// placeholders, so a collision would make one of them unreachable.
#pragma once

#include "document/label_template.h"

namespace kestrel::data {

enum class NameConflict {
  None,
  CalculatedField,  // another calculated field has the name
  Counter,          // a counter has the name
  SystemVariable,   // a system variable's name or alias
  DataVariable,     // a data variable: only a warning, the field then supplies its value
};

// Blocking conflicts stop the editor from saving; a data variable does not.
inline bool blocksSaving(NameConflict conflict) {
  return conflict != NameConflict::None && conflict != NameConflict::DataVariable;
}

// For a calculated field named `name` (already cleaned) that was called `previousName` before
// this edit (empty for a new field).
NameConflict calculatedFieldNameConflict(const document::LabelTemplate& tpl, const QString& name,
                                         const QString& previousName);

// For a counter named `name` (already normalised), called `previousName` before this edit.
NameConflict counterNameConflict(const document::LabelTemplate& tpl, const QString& name,
                                 const QString& previousName);

}  // namespace kestrel::data
