// Writes data to xlsx workbooks: the data export (one sheet "数据", or "型号" and "打印明细"
// with model master data) and the column-header template a user fills in for a label.
#pragma once

#include "data/data_source.h"
#include "document/string_map.h"
#include "host/result.h"

#include <QByteArray>

namespace kestrel::data {

// One worksheet as the writer lays it out.
struct ExportSheet {
  QString name;
  QStringList header;
  QList<QStringList> rows;
  QList<double> widths;  // one per column, in characters
  // Columns whose cells are written as numbers (a cell that does not read as one stays text);
  // every other cell is a text cell, so a text such as "=HYPERLINK(...)" never becomes a formula.
  QList<bool> numericColumns;
  // Texts over Excel's cell limit are cut (a history log may be long) instead of failing the
  // workbook; a data export fails instead, so no cell is silently shortened.
  bool cutLongTexts = false;
};

// Excel's limit for the text of one cell.
inline constexpr qsizetype kMaxCellTextLength = 32767;
// `text` cut to Excel's cell limit, never inside a surrogate pair.
QString fitCellText(const QString& text);

// The sheets of the data export and of the header template, before they become bytes (kept
// apart so the layout rules can be checked without a spreadsheet).
QList<ExportSheet> dataExportSheets(const DataSource& source);
QList<ExportSheet> headerTemplateSheets(const QStringList& variables,
                                        const document::StringMap& defaults);

// The workbook bytes; fails with a message when the writer cannot produce the file.
host::Result<QByteArray> writeWorkbook(const QList<ExportSheet>& sheets);
host::Result<QByteArray> exportDataWorkbook(const DataSource& source);
host::Result<QByteArray> exportHeaderTemplate(const QStringList& variables,
                                              const document::StringMap& defaults);

// Default file names: the template name (or "标签") followed by "-数据.xlsx" /
// "-数据模板.xlsx".
QString dataExportFileName(const QString& templateName);
QString headerTemplateFileName(const QString& templateName);

}  // namespace kestrel::data
