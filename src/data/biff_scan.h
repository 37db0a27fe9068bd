// What FreeXL leaves out of a legacy .xls workbook: the cached results of formula cells and
// the number format of every numeric cell. The workbook stream is taken out of its OLE
// container with libgsf and its BIFF8 records are scanned here; FreeXL still reads the text,
// shared strings and dates.
#pragma once

#include "data/spreadsheet.h"

#include <QByteArray>
#include <QHash>
#include <QMap>

#include <optional>

namespace kestrel::data {

struct BiffFormulaResult {
  enum class Kind { Number, Text, Boolean, Error, Empty, Missing };
  Kind kind = Kind::Missing;  // Missing: a text result whose STRING record is absent
  double number = 0;
  QString text;  // Text: the string; Error: "#DIV/0!" and the like
  bool boolean = false;
};

struct BiffCellInfo {
  int xf = 0;  // index of the cell's format record
  std::optional<BiffFormulaResult> formula;
};

struct BiffSheet {
  // Key: row << 16 | column.
  QHash<quint32, BiffCellInfo> cells;
};

struct BiffScan {
  bool date1904 = false;
  QList<int> xfFormats;             // number format id by format record index
  QHash<int, QString> formats;      // custom number format codes by id
  QMap<QString, BiffSheet> sheets;  // worksheets by name

  // The format code and id of a cell's format record (built-in code for built-in ids).
  std::pair<int, QString> numberFormat(int xf) const;
  // The cell a formula result shows with the cell's number format.
  SheetCell formulaCell(const BiffFormulaResult& result, int xf) const;
};

inline quint32 biffCellKey(int row, int column) {
  return quint32(row) << 16 | quint32(column);
}

// Scans a BIFF8 workbook stream (the "Workbook" stream of the container).
host::Result<BiffScan> scanBiffStream(const QByteArray& stream);
// Takes the workbook stream out of an OLE compound file.
host::Result<QByteArray> readWorkbookStream(const QByteArray& file);

// FreeXL trusts the records it reads; one changed byte can crash it. Before it sees a workbook
// the records it reads are checked against the stream and each other: every record inside the
// stream, the shared strings exactly consumed, sheet offsets pointing at a sheet's start, sheet
// dimensions within BIFF8's grid, every cell inside its sheet's dimensions with a format index
// and shared-string index that exist, multi-cell records of the length their columns need.
host::Result<void> validateBiffForReader(const QByteArray& stream);

// A fresh OLE container, written by libgsf, holding only `stream` as its "Workbook" stream: the
// container FreeXL parses is then never the damaged one from outside.
host::Result<QByteArray> rebuildWorkbookContainer(const QByteArray& stream);

}  // namespace kestrel::data
