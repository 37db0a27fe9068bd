// Used-range construction and the bound checks shared by every spreadsheet reader.
#include "data/spreadsheet.h"

#include <algorithm>

namespace kestrel::data {

QString cellName(int row, int column) {
  QString letters;
  for (int c = column + 1; c > 0; c = (c - 1) / 26) letters.prepend(QChar(u'A' + (c - 1) % 26));
  return letters + QString::number(row + 1);
}

QString tooLargeFileMessage() {
  return QStringLiteral("文件过大（超过 %1 MB），无法导入")
      .arg(SpreadsheetLimits::kMaxFileBytes / (1024 * 1024));
}

QString tooLongCellMessage(const QString& sheet, int row, int column) {
  return QStringLiteral("工作表「%1」的单元格 %2 超过 %3 个字符，无法导入")
      .arg(sheet, cellName(row, column))
      .arg(SpreadsheetLimits::kMaxCellChars);
}

QString tooManySheetsMessage() {
  return QStringLiteral("工作表超过 %1 张，无法导入").arg(SpreadsheetLimits::kMaxSheets);
}

QString tooManyCellsMessage(const QString& sheet) {
  return QStringLiteral("工作表「%1」的单元格超过 %2 个，无法导入")
      .arg(sheet)
      .arg(SpreadsheetLimits::kMaxCells);
}

// The characters of all cells of one sheet together. One long shared string can fill millions
// of cells while the file stays small; every copy made of the table later (the data source,
// its rows, the panel) would then take gigabytes, so cells × text is bounded, not each alone.
constexpr qint64 kMaxSheetChars = 64LL * 1024 * 1024;

host::Result<Worksheet> buildWorksheet(const QString& name, const QList<PlacedCell>& cells) {
  Worksheet sheet;
  sheet.name = name;
  int top = -1, bottom = -1, left = -1, right = -1;
  qint64 chars = 0;
  for (const PlacedCell& c : cells) {
    if (c.cell.isBlank()) continue;
    if (c.cell.text.size() > SpreadsheetLimits::kMaxCellChars)
      return host::fail(tooLongCellMessage(name, c.row, c.column));
    chars += c.cell.text.size();
    if (chars > kMaxSheetChars)
      return host::fail(QStringLiteral("工作表「%1」的文字共超过 %2 百万字符，无法导入")
                            .arg(name)
                            .arg(kMaxSheetChars / (1024 * 1024)));
    top = top < 0 ? c.row : std::min(top, c.row);
    bottom = std::max(bottom, c.row);
    left = left < 0 ? c.column : std::min(left, c.column);
    right = std::max(right, c.column);
  }
  if (top < 0) return sheet;

  const qint64 rowCount = qint64(bottom) - top + 1;
  const qint64 columnCount = qint64(right) - left + 1;
  if (rowCount > SpreadsheetLimits::kMaxRows)
    return host::fail(QStringLiteral("工作表「%1」超过 %2 行（数据到第 %3 行），无法导入")
                          .arg(name)
                          .arg(SpreadsheetLimits::kMaxRows)
                          .arg(qint64(bottom) + 1));
  if (columnCount > SpreadsheetLimits::kMaxColumns)
    return host::fail(QStringLiteral("工作表「%1」超过 %2 列，无法导入")
                          .arg(name)
                          .arg(SpreadsheetLimits::kMaxColumns));
  if (rowCount * columnCount > SpreadsheetLimits::kMaxCells)
    return host::fail(tooManyCellsMessage(name));

  sheet.columnCount = int(columnCount);
  sheet.rows.resize(rowCount);
  for (auto& row : sheet.rows) row.resize(columnCount);
  for (const PlacedCell& c : cells) {
    if (c.cell.isBlank()) continue;
    sheet.rows[c.row - top][c.column - left] = c.cell;
  }
  return sheet;
}

}  // namespace kestrel::data
