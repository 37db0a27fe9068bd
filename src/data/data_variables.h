// The data variables of a template: the names that need a spreadsheet column or a default.
#pragma once

#include "document/label_template.h"

#include <QStringList>

namespace kestrel::data {

// Names used by text and barcode contents in element order, then the variables referenced by
// calculated-field expressions, by display conditions and the counters' reset names; without
// duplicates, calculated fields, counters and system variables.
QStringList dataVariables(const document::LabelTemplate& tpl);

}  // namespace kestrel::data
