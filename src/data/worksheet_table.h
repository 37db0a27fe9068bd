// Turns one worksheet into a table of named columns and text rows: the header is the first
// row with a value, blank header cells are named 列N, repeated names get _2, _3 …, blank rows
// are skipped and dates are written YYYY-MM-DD.
#pragma once

#include "data/data_source.h"
#include "data/spreadsheet.h"

#include <optional>

namespace kestrel::data {

struct DataTable {
  QString sheetName;
  QStringList columns;
  QList<DataRow> rows;
};

// Nothing when the sheet has no header row.
std::optional<DataTable> worksheetToTable(const Worksheet& sheet);
// The same, releasing the worksheet's rows as they become table rows, so a large sheet is not
// held twice.
std::optional<DataTable> worksheetToTable(Worksheet&& sheet);

}  // namespace kestrel::data
