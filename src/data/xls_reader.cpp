// xls reading over FreeXL. FreeXL opens files by path, so the bytes pass through a private
// temporary file that is removed when reading ends.
#include "data/xls_reader.h"

#include "data/number_format.h"

#include <freexl.h>

#include <QTemporaryFile>

namespace kestrel::data {

namespace {

QString damagedMessage(int code) {
  return QStringLiteral(
             "无法读取 xls 文件：文件已损坏或不是 Excel 97-2003 工作簿（FreeXL 错误 %1）")
      .arg(code);
}

struct Handle {
  const void* xls = nullptr;
  ~Handle() {
    if (xls) freexl_close(xls);
  }
};

// FreeXL gives dates as "YYYY-MM-DD" and date-times as "YYYY-MM-DD HH:MM:SS".
SheetCell dateCell(const char* value) {
  const QString text = QString::fromUtf8(value);
  const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
  return date.isValid() ? SheetCell::makeDate(date) : SheetCell::makeText(text);
}

}  // namespace

host::Result<Workbook> readXls(const QByteArray& bytes) {
  if (bytes.size() > SpreadsheetLimits::kMaxFileBytes) return host::fail(tooLargeFileMessage());
  QTemporaryFile file;
  if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
    return host::fail(QStringLiteral("无法读取 xls 文件：无法写入临时文件"));

  Handle handle;
  const QByteArray path = QFile::encodeName(file.fileName());
  if (const int rc = freexl_open(path.constData(), &handle.xls); rc != FREEXL_OK) {
    handle.xls = nullptr;
    return host::fail(damagedMessage(rc));
  }
  unsigned int info = 0;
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

    QList<PlacedCell> cells;
    for (unsigned int r = 0; r < rows; ++r) {
      for (unsigned short c = 0; c < columns; ++c) {
        FreeXL_CellValue value;
        if (const int rc = freexl_get_cell_value(handle.xls, r, c, &value); rc != FREEXL_OK)
          return host::fail(damagedMessage(rc));
        SheetCell cell;
        switch (value.type) {
          case FREEXL_CELL_INT:
            cell = {SheetCell::Kind::Number, generalNumberText(value.value.int_value), {}};
            break;
          case FREEXL_CELL_DOUBLE:
            cell = {SheetCell::Kind::Number, generalNumberText(value.value.double_value), {}};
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
            continue;
        }
        if (cell.isBlank()) continue;
        if (cell.text.size() > SpreadsheetLimits::kMaxCellChars)
          return host::fail(tooLongCellMessage(name, int(r), c));
        if (cells.size() >= SpreadsheetLimits::kMaxCells)
          return host::fail(tooManyCellsMessage(name));
        cells.append({int(r), int(c), std::move(cell)});
      }
    }
    auto sheet = buildWorksheet(name, cells);
    if (!sheet) return host::fail(sheet.error());
    book.sheets.append(std::move(sheet).value());
  }
  return book;
}

}  // namespace kestrel::data
