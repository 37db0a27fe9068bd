// Used-range construction and the bound checks shared by every spreadsheet reader.
#include "data/spreadsheet.h"

#include <algorithm>

namespace kestrel::data {

// Column letters are built in bijective base 26, the last letter first, and the row is shown
// one-based. For row 0, column 27: c = 28 gives (27 % 26) = 1, so 'B'; then c = 27 / 26 = 1 gives
// 0, so 'A'; then c = 0 ends the loop, giving "AB1".
QString cellName(int row, int column) {
  QString letters;
  for (int c = column + 1; c > 0; c = (c - 1) / 26) letters.prepend(QChar(u'A' + (c - 1) % 26));
  return letters + QString::number(row + 1);
}

// The byte bound is shown in whole MiB, so 256 × 1024 × 1024 bytes reads as 256.
QString tooLargeFileMessage() {
  return QStringLiteral("文件过大（超过 %1 MB），无法导入")
      .arg(SpreadsheetLimits::kMaxFileBytes / (1024 * 1024));
}

// Row and column are zero-based positions; cellName turns them into the one-based "A1" form the
// user sees.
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

namespace {

// lastRow is the zero-based bottom row of the used range, shown one-based so the user can find it
// in the file.
QString tooManyRowsMessage(const QString& sheet, qint64 lastRow) {
  return QStringLiteral("工作表「%1」超过 %2 行（数据到第 %3 行），无法导入")
      .arg(sheet)
      .arg(SpreadsheetLimits::kMaxRows)
      .arg(lastRow + 1);
}

QString tooManyColumnsMessage(const QString& sheet) {
  return QStringLiteral("工作表「%1」超过 %2 列，无法导入")
      .arg(sheet)
      .arg(SpreadsheetLimits::kMaxColumns);
}

// The character bound is shown in units of 1024 × 1024, so 160 × 1024 × 1024 reads as 160.
QString tooMuchTextMessage(const QString& sheet) {
  return QStringLiteral("工作表「%1」的文字共超过 %2 百万字符，无法导入")
      .arg(sheet)
      .arg(SpreadsheetLimits::kMaxSheetChars / (1024 * 1024));
}

// The used range from the top-left filled cell to the bottom-right one, against the bounds.
host::Result<void> checkUsedRange(const QString& name, qint64 rowCount, qint64 columnCount,
                                  qint64 lastRow) {
  if (rowCount > SpreadsheetLimits::kMaxRows) return host::fail(tooManyRowsMessage(name, lastRow));
  if (columnCount > SpreadsheetLimits::kMaxColumns) return host::fail(tooManyColumnsMessage(name));
  // Each side can be within its own bound while the product is not. For example, 20000 rows × 500
  // columns is 10 million, over the 8 million cell bound. The product is taken in qint64, so it
  // cannot overflow for any counts of int range.
  if (rowCount * columnCount > SpreadsheetLimits::kMaxCells)
    return host::fail(tooManyCellsMessage(name));
  return {};
}

}  // namespace

// This works in two passes. The first finds the bounding box of the non-blank cells and enforces
// the per-cell, per-sheet text and cell-count bounds before anything is allocated. The second
// moves only the rows from top to bottom into the sheet, trimmed and padded to the used columns.
host::Result<Worksheet> buildWorksheet(const QString& name, QList<QList<SheetCell>>&& rows) {
  Worksheet sheet;
  sheet.name = name;
  qsizetype top = -1, bottom = -1, left = -1, right = -1;
  qint64 filled = 0;
  qint64 chars = 0;
  for (qsizetype r = 0; r < rows.size(); ++r) {
    const QList<SheetCell>& row = rows[r];
    for (qsizetype c = 0; c < row.size(); ++c) {
      // Blank cells count toward neither the text total nor the filled count, and they do not
      // widen the range.
      if (row[c].isBlank()) continue;
      if (row[c].text.size() > SpreadsheetLimits::kMaxCellChars)
        return host::fail(tooLongCellMessage(name, int(r), int(c)));
      chars += row[c].text.size();
      if (chars > SpreadsheetLimits::kMaxSheetChars) return host::fail(tooMuchTextMessage(name));
      if (++filled > SpreadsheetLimits::kMaxCells) return host::fail(tooManyCellsMessage(name));
      // Rows are scanned in order, so the first filled cell fixes top and each later one moves
      // bottom down. Columns need a min and a max.
      if (top < 0) top = r;
      bottom = r;
      left = left < 0 ? c : std::min(left, c);
      right = std::max(right, c);
    }
  }
  // A sheet with no filled cell succeeds as an empty worksheet: no rows and a columnCount of 0.
  if (top < 0) return sheet;
  const qint64 rowCount = qint64(bottom) - top + 1;
  const qint64 columnCount = qint64(right) - left + 1;
  if (auto fits = checkUsedRange(name, rowCount, columnCount, bottom); !fits)
    return host::fail(fits.error());

  sheet.columnCount = int(columnCount);
  sheet.rows.reserve(rowCount);
  for (qsizetype r = top; r <= bottom; ++r) {
    // Each source row is emptied as soon as it is taken, so its cells are held once rather than in
    // both lists.
    QList<SheetCell> row = std::move(rows[r]);
    rows[r] = {};
    // The min guards short rows: a row of 2 cells with left = 3 loses both cells. The resize then
    // pads or cuts the row to exactly columnCount. For example, with left 2, right 4 and a 6-cell
    // row, it keeps cells 2 to 4.
    if (left > 0) row.remove(0, std::min(left, row.size()));
    row.resize(columnCount);
    sheet.rows.append(std::move(row));
  }
  // Rows outside the used range were never moved; clearing the list releases them too.
  rows = {};
  return sheet;
}

// Cells come in any order, so top is a min rather than the first row seen. The cell-count bound is
// left to checkUsedRange, since filled cells never exceed rows × columns.
host::Result<Worksheet> buildWorksheet(const QString& name, QList<QList<PlacedCell>>&& groups) {
  Worksheet sheet;
  sheet.name = name;
  int top = -1, bottom = -1, left = -1, right = -1;
  qint64 chars = 0;
  for (const QList<PlacedCell>& group : groups)
    for (const PlacedCell& c : group) {
      if (c.cell.isBlank()) continue;
      if (c.cell.text.size() > SpreadsheetLimits::kMaxCellChars)
        return host::fail(tooLongCellMessage(name, c.row, c.column));
      chars += c.cell.text.size();
      if (chars > SpreadsheetLimits::kMaxSheetChars) return host::fail(tooMuchTextMessage(name));
      top = top < 0 ? c.row : std::min(top, c.row);
      bottom = std::max(bottom, c.row);
      left = left < 0 ? c.column : std::min(left, c.column);
      right = std::max(right, c.column);
    }
  if (top < 0) return sheet;

  const qint64 rowCount = qint64(bottom) - top + 1;
  const qint64 columnCount = qint64(right) - left + 1;
  if (auto fits = checkUsedRange(name, rowCount, columnCount, bottom); !fits)
    return host::fail(fits.error());

  // Rows are filled group by group and each group is released once placed, so the cells are
  // held about once, not as the groups and the sheet side by side.
  sheet.columnCount = int(columnCount);
  // Rows start empty and are sized only when a cell lands in them; the loop after the placement
  // pads the rest.
  sheet.rows.resize(rowCount);
  for (QList<PlacedCell>& group : groups) {
    for (PlacedCell& c : group) {
      if (c.cell.isBlank()) continue;
      // Subtracting top and left maps reader positions into the used range, which always holds
      // them because top and left are minima.
      QList<SheetCell>& row = sheet.rows[c.row - top];
      if (row.isEmpty()) row.resize(columnCount);
      row[c.column - left] = std::move(c.cell);  // a later cell at the same place wins
    }
    group = {};
  }
  groups = {};
  // Rows of the range that received no cell still need columnCount empty cells, as Worksheet
  // promises.
  for (QList<SheetCell>& row : sheet.rows)
    if (row.isEmpty()) row.resize(columnCount);
  return sheet;
}

// The list becomes a single group, so the grouped overload does all the work.
host::Result<Worksheet> buildWorksheet(const QString& name, const QList<PlacedCell>& cells) {
  return buildWorksheet(name, QList<QList<PlacedCell>>{cells});
}

}  // namespace kestrel::data
