// Worksheet to table.
#include "data/worksheet_table.h"

#include "data/column_names.h"

namespace kestrel::data {

namespace {

QString cellValueText(const SheetCell& cell) {
  if (cell.kind == SheetCell::Kind::Date) return cell.date.toString(QStringLiteral("yyyy-MM-dd"));
  return cell.text.trimmed();
}

bool rowIsBlank(const QList<SheetCell>& row) {
  for (const SheetCell& cell : row)
    if (!cell.isBlank()) return false;
  return true;
}

}  // namespace

std::optional<DataTable> worksheetToTable(const Worksheet& sheet) {
  qsizetype header = 0;
  while (header < sheet.rows.size() && rowIsBlank(sheet.rows[header])) ++header;
  if (header == sheet.rows.size()) return std::nullopt;

  DataTable table;
  table.sheetName = sheet.name;
  QStringList names;
  for (qsizetype c = 0; c < sheet.columnCount; ++c) {
    const QString name = cellValueText(sheet.rows[header][c]);
    names.append(name.isEmpty() ? QStringLiteral("列") + QString::number(c + 1) : name);
  }
  table.columns = makeUniqueColumnNames(names);

  for (qsizetype r = header + 1; r < sheet.rows.size(); ++r) {
    const QList<SheetCell>& cells = sheet.rows[r];
    if (rowIsBlank(cells)) continue;
    DataRow row;
    for (qsizetype c = 0; c < sheet.columnCount; ++c)
      row.set(table.columns[c], cellValueText(cells[c]));
    table.rows.append(row);
  }
  return table;
}

}  // namespace kestrel::data
