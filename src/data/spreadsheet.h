// What the spreadsheet readers hand to the import: worksheets of typed cells with the text each
// cell shows, plus the bounds every reader enforces on untrusted workbooks.
#pragma once

#include "host/result.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace kestrel::data {

// Workbooks are untrusted input. These bounds keep memory and time in proportion to what a
// label job can use; anything beyond them ends the import with a message instead of
// exhausting the machine. They come from memory, not from a round count of rows: reading a CSV
// peaks at about 150 bytes a cell and a stored cell keeps about 125 (a million rows of the
// product label's six columns, 97 MB of CSV: 0.9 GB at the peak, 0.75 GB held), so the cell
// bound keeps an import, and a print job over all of it, within about 1.5 GB. The row bound is
// what a spreadsheet itself can hold.
struct SpreadsheetLimits {
  static constexpr qint64 kMaxFileBytes = 256LL * 1024 * 1024;  // bytes read from disk
  // All xlsx parts together, inflated: a million rows of six columns take 250–400 MB of markup.
  // Worksheets and shared strings are streamed, so this bounds time, not memory.
  static constexpr qint64 kMaxUncompressedBytes = 1024LL * 1024 * 1024;
  static constexpr int kMaxRows = 1048576;      // rows of a worksheet's used range
  static constexpr int kMaxColumns = 512;       // columns of a worksheet's used range
  static constexpr qint64 kMaxCells = 8000000;  // cells with a value, and rows × columns
  static constexpr int kMaxCellChars = 32767;   // the most a spreadsheet cell can hold
  // The characters of all cells of one sheet together. One long shared string can fill
  // millions of cells while the file stays small, so cells × text is bounded, not each alone.
  // A million rows of the product label hold about 100 million.
  static constexpr qint64 kMaxSheetChars = 160LL * 1024 * 1024;
  static constexpr int kMaxSheets = 256;
  // Shared strings: as many as the cells a sheet may hold (a million rows of unique codes and
  // links need two million); their text counts against the sheet text bound.
  static constexpr int kMaxSharedStrings = 8000000;
};

struct SheetCell {
  enum class Kind { Empty, Text, Number, Boolean, Date, Error };
  Kind kind = Kind::Empty;
  QString text;  // as the spreadsheet shows it (numbers formatted, booleans TRUE/FALSE)
  QDate date;    // Date cells only; the time of day is dropped

  static SheetCell makeText(QString text) { return {Kind::Text, std::move(text), {}}; }
  static SheetCell makeDate(QDate date) {
    return {Kind::Date, date.toString(QStringLiteral("yyyy-MM-dd")), date};
  }
  bool isBlank() const {
    return kind == Kind::Empty || (kind != Kind::Date && text.trimmed().isEmpty());
  }
};

// A cell at its zero-based position, as a reader finds it.
struct PlacedCell {
  int row = 0;
  int column = 0;
  SheetCell cell;
};

// The used range of one worksheet, row by row: the smallest rectangle holding every cell with
// a value (formatting alone does not widen it). Every row has `columnCount` cells.
struct Worksheet {
  QString name;
  int columnCount = 0;
  QList<QList<SheetCell>> rows;
};

struct Workbook {
  QList<Worksheet> sheets;
  // Things the user should know although the import succeeded, for example formula cells
  // whose results the file does not hold.
  QStringList warnings;
};

// Builds a worksheet from the cells a reader found, in any order (a later cell at the same
// position wins). Fails with the bound's message when the used range is too large.
host::Result<Worksheet> buildWorksheet(const QString& name, const QList<PlacedCell>& cells);

// The same from groups of cells (a reader's rows as it found them, in any order); each group
// is released as its cells are placed.
host::Result<Worksheet> buildWorksheet(const QString& name, QList<QList<PlacedCell>>&& groups);

// The same from rows of cells as a reader found them from the top-left corner (rows may be
// short: missing cells are empty); the cells are moved into the worksheet.
host::Result<Worksheet> buildWorksheet(const QString& name, QList<QList<SheetCell>>&& rows);

// "A1"-style name of a zero-based position, for messages.
QString cellName(int row, int column);

// Messages shared by the readers.
QString tooLargeFileMessage();
QString tooLongCellMessage(const QString& sheet, int row, int column);
QString tooManySheetsMessage();
QString tooManyCellsMessage(const QString& sheet);

// Positions outside a spreadsheet's grid (1048576 rows × 16384 columns) mark a damaged or
// hostile file.
constexpr int kGridRows = 1048576;
constexpr int kGridColumns = 16384;

}  // namespace kestrel::data
