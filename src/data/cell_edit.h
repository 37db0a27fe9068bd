// Editing one cell of the data table. A linked column (model master data) is edited in the
// master, so every row of that model changes together; anything else changes only the row.
#pragma once

#include "data/data_source.h"

namespace kestrel::data {

// Unchanged text (as the merged row shows it) returns the source unchanged; a row index out
// of range too.
DataSource editCell(const DataSource& source, qsizetype rowIndex, const QString& column,
                    const QString& text);

}  // namespace kestrel::data
