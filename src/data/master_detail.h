// Model master data: one row per model (型号) holding the model-wide columns, beside detail
// rows that keep only the key and their per-batch columns. Covers the two-sheet merge, the
// detection of a master inside a single table and the merged rows a job prints.
#pragma once

#include "data/data_source.h"
#include "data/worksheet_table.h"
#include "host/result.h"

namespace kestrel::data {

// Builds a data source from a master sheet and a detail sheet. Fails with "表格为空" when
// neither has a column.
host::Result<DataSource> mergeMasterDetail(const DataTable& master, const DataTable& detail);

// Splits a source without a master into master and detail when some model occurs on two or
// more rows and at least one non-batch column is constant within every model. Returns the
// source unchanged otherwise (and when it already has a master).
DataSource detectMaster(const DataSource& source);

// The row completed from the master: non-blank master values overwrite the row's own.
DataRow mergedRow(const DataSource& source, qsizetype index);
QList<DataRow> mergedRows(const DataSource& source);

// The master's columns other than the key; empty without a master.
QStringList linkedColumns(const DataSource& source);

}  // namespace kestrel::data
