// Spreadsheet import: file bytes (xlsx, xls or csv) to a data source. Picks the reader, turns
// worksheets into tables, recognises a master sheet and a detail sheet by their names, or
// detects model master data inside a single table. A pure function of its inputs, safe to run
// on a worker thread.
#pragma once

#include "data/data_source.h"
#include "data/spreadsheet.h"

#include <QByteArray>

namespace kestrel::data {

struct ImportedData {
  DataSource source;
  QStringList warnings;  // from the reader, e.g. formula cells without results
};

// Reads a workbook by its content (zip or OLE signature) or, for text, by the file extension.
host::Result<Workbook> readWorkbook(const QString& fileName, const QByteArray& bytes);

// The file name is used for the reader choice and as `sourceName` (folders removed).
host::Result<ImportedData> importSpreadsheet(const QString& fileName, const QByteArray& bytes);

// The table step alone, for a workbook already read.
host::Result<DataSource> dataSourceFromWorkbook(const Workbook& book, const QString& sourceName);
// The same, releasing the workbook's cells as they become rows.
host::Result<DataSource> dataSourceFromWorkbook(Workbook&& book, const QString& sourceName);

// The dialog filter: "表格数据" with xlsx, xls and csv.
QString spreadsheetFilterName();
QStringList spreadsheetExtensions();

}  // namespace kestrel::data
