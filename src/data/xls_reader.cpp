// xls reading over FreeXL. FreeXL opens files by path, so the bytes pass through a private
// temporary file that is removed when reading ends. FreeXL returns formula cells empty and
// numbers without their format, so a scan of the BIFF records (biff_scan.h) adds both.
#include "data/xls_reader.h"

#include "data/biff_scan.h"
#include "data/number_format.h"

#include <freexl.h>

#include <QSet>
#include <QTemporaryFile>

#include <algorithm>
#include <optional>

namespace kestrel::data {

namespace {

QString damagedMessage(int code) {
  return QStringLiteral(
             "无法读取 xls 文件：文件已损坏或不是 Excel 97-2003 工作簿（FreeXL 错误 %1）")
      .arg(code);
}

// Closes the workbook when the reader returns on any path. After a failed open the pointer is
// reset to null, so no close is attempted.
struct Handle {
  const void* xls = nullptr;
  ~Handle() {
    if (xls) freexl_close(xls);
  }
};

// FreeXL gives dates as "YYYY-MM-DD" and date-times as "YYYY-MM-DD HH:MM:SS".
SheetCell dateCell(const char* value) {
  // Only the first ten characters are parsed, so a date-time keeps its date and loses its time. A
  // value that does not parse stays as text.
  const QString text = QString::fromUtf8(value);
  const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
  return date.isValid() ? SheetCell::makeDate(date) : SheetCell::makeText(text);
}

// A number FreeXL found, shown with the cell's own number format when the scan knows it.
SheetCell numberCell(double value, const BiffScan* scan, const BiffSheet* scanned, int row,
                     int column) {
  // When the scan has this cell, the number is wrapped as a numeric formula result so that it goes
  // through the same formatting as formula results, using the cell's xf. Otherwise it is written
  // as General text.
  if (scan && scanned) {
    const auto it = scanned->cells.constFind(biffCellKey(row, column));
    if (it != scanned->cells.cend()) {
      BiffFormulaResult number;
      number.kind = BiffFormulaResult::Kind::Number;
      number.number = value;
      return scan->formulaCell(number, it->xf);
    }
  }
  return {SheetCell::Kind::Number, generalNumberText(value), {}};
}

QString formulaWarning(const QString& sheet, int count, const QString& first) {
  return QStringLiteral(
             "工作表「%1」有 %2 个公式单元格没有保存计算结果（如 %3），已按空白导入；"
             "请在 Excel 中打开并保存后再导入")
      .arg(sheet)
      .arg(count)
      .arg(first);
}

}  // namespace

host::Result<Workbook> readXls(const QByteArray& bytes) {
  if (bytes.size() > SpreadsheetLimits::kMaxFileBytes) return host::fail(tooLargeFileMessage());
  // FreeXL crashes on damaged records, so it only ever reads a container we wrote around a
  // workbook stream whose records were checked first.
  auto stream = readWorkbookStream(bytes);
  if (!stream) return host::fail(stream.error());
  if (auto valid = validateBiffForReader(stream.value()); !valid) return host::fail(valid.error());
  // FreeXL only ever sees the container rebuilt at the end of this chain. The stream must be
  // extracted, validated and scanned before the rebuild, and any failed step stops the read.
  auto scanResult = scanBiffStream(stream.value());
  if (!scanResult) return host::fail(scanResult.error());
  std::optional<BiffScan> scan = std::move(scanResult).value();
  auto container = rebuildWorkbookContainer(stream.value());
  if (!container) return host::fail(container.error());

  // The temporary file is removed when it goes out of scope. Because handle is declared after it,
  // FreeXL is closed first, before the file it reads by name disappears.
  QTemporaryFile file;
  if (!file.open() || file.write(container.value()) != container.value().size() || !file.flush())
    return host::fail(QStringLiteral("无法读取 xls 文件：无法写入临时文件"));

  Handle handle;
  const QByteArray path = QFile::encodeName(file.fileName());
  if (const int rc = freexl_open(path.constData(), &handle.xls); rc != FREEXL_OK) {
    handle.xls = nullptr;
    return host::fail(damagedMessage(rc));
  }
  unsigned int info = 0;
  // The password and version checks run only when FreeXL can report the value. A version of 0 is
  // accepted, and any nonzero version below 8 is refused.
  if (freexl_get_info(handle.xls, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
      info == FREEXL_BIFF_OBFUSCATED)
    return host::fail(QStringLiteral("无法读取 xls 文件：工作簿有密码保护"));
  if (freexl_get_info(handle.xls, FREEXL_BIFF_VERSION, &info) == FREEXL_OK && info != 0 && info < 8)
    return host::fail(QStringLiteral(
        "无法读取 xls 文件：只支持 Excel 97 及以后的格式，请用 Excel 另存为 xlsx 后导入"));
  unsigned int sheetCount = 0;
  if (const int rc = freexl_get_info(handle.xls, FREEXL_BIFF_SHEET_COUNT, &sheetCount);
      rc != FREEXL_OK)
    return host::fail(damagedMessage(rc));
  if (sheetCount > unsigned(SpreadsheetLimits::kMaxSheets))
    return host::fail(tooManySheetsMessage());

  Workbook book;
  for (unsigned short s = 0; s < sheetCount; ++s) {
    const char* utf8Name = nullptr;
    if (const int rc = freexl_get_worksheet_name(handle.xls, s, &utf8Name); rc != FREEXL_OK)
      return host::fail(damagedMessage(rc));
    const QString name = QString::fromUtf8(utf8Name ? utf8Name : "");
    if (const int rc = freexl_select_active_worksheet(handle.xls, s); rc != FREEXL_OK)
      return host::fail(damagedMessage(rc));
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (const int rc = freexl_worksheet_dimensions(handle.xls, &rows, &columns); rc != FREEXL_OK)
      return host::fail(damagedMessage(rc));
    // BIFF8 has at most 65536 rows and 256 columns; FreeXL keeps the whole grid in memory.
    if (qint64(rows) * columns > qint64(SpreadsheetLimits::kMaxCells) * 4)
      return host::fail(tooManyCellsMessage(name));

    // Formula results and number formats are looked up by sheet name in the scan.
    const BiffSheet* scanned = scan ? &scan->sheets[name] : nullptr;
    QSet<quint32> found;
    QList<PlacedCell> cells;
    for (unsigned int r = 0; r < rows; ++r) {
      for (unsigned short c = 0; c < columns; ++c) {
        FreeXL_CellValue value;
        if (const int rc = freexl_get_cell_value(handle.xls, r, c, &value); rc != FREEXL_OK)
          return host::fail(damagedMessage(rc));
        SheetCell cell;
        switch (value.type) {
          case FREEXL_CELL_INT:
            cell = numberCell(value.value.int_value, scan ? &*scan : nullptr, scanned, int(r), c);
            break;
          case FREEXL_CELL_DOUBLE:
            cell =
                numberCell(value.value.double_value, scan ? &*scan : nullptr, scanned, int(r), c);
            break;
          case FREEXL_CELL_TEXT:
          case FREEXL_CELL_SST_TEXT:
          case FREEXL_CELL_TIME:
            cell = SheetCell::makeText(
                QString::fromUtf8(value.value.text_value ? value.value.text_value : ""));
            break;
          case FREEXL_CELL_DATE:
          case FREEXL_CELL_DATETIME:
            cell = dateCell(value.value.text_value ? value.value.text_value : "");
            break;
          default:
            // Cell types not listed here, such as empty or null cells, are skipped without
            // producing a cell.
            continue;
        }
        if (cell.isBlank()) continue;
        if (cell.text.size() > SpreadsheetLimits::kMaxCellChars)
          return host::fail(tooLongCellMessage(name, int(r), c));
        if (cells.size() >= SpreadsheetLimits::kMaxCells)
          return host::fail(tooManyCellsMessage(name));
        // Records every position for which FreeXL gave a value. The scan's formula results below
        // then fill only the positions FreeXL left empty.
        found.insert(biffCellKey(int(r), c));
        cells.append({int(r), int(c), std::move(cell)});
      }
    }
    if (scanned) {
      int missing = 0;
      quint32 firstMissing = ~0u;
      for (auto it = scanned->cells.cbegin(); it != scanned->cells.cend(); ++it) {
        if (!it->formula || found.contains(it.key())) continue;
        // Keys hold the row in the high 16 bits and the column in the low 16 bits. For example,
        // key 0x0003'0002 is row 3, column 2.
        const int row = int(it.key() >> 16), column = int(it.key() & 0xFFFF);
        if (it->formula->kind == BiffFormulaResult::Kind::Missing) {
          ++missing;
          // Because the row is in the high bits, the smallest key is the first missing cell in row
          // order, then column order. That cell is named in the warning.
          firstMissing = std::min(firstMissing, it.key());
          continue;
        }
        SheetCell cell = scan->formulaCell(*it->formula, it->xf);
        if (cell.isBlank()) continue;
        if (cells.size() >= SpreadsheetLimits::kMaxCells)
          return host::fail(tooManyCellsMessage(name));
        cells.append({row, column, std::move(cell)});
      }
      // One warning per sheet gives the count of formula cells with no stored result and the
      // earliest of them. These cells are imported as blank rather than failing the read.
      if (missing > 0)
        book.warnings.append(formulaWarning(
            name, missing, cellName(int(firstMissing >> 16), int(firstMissing & 0xFFFF))));
    }
    // FreeXL's cells come first in grid order, followed by the formula cells filled from the scan.
    auto sheet = buildWorksheet(name, cells);
    if (!sheet) return host::fail(sheet.error());
    book.sheets.append(std::move(sheet).value());
  }
  return book;
}

}  // namespace kestrel::data
