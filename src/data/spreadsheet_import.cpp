// Spreadsheet import.
#include "data/spreadsheet_import.h"

#include "data/column_names.h"
#include "data/csv_reader.h"
#include "data/master_detail.h"
#include "data/worksheet_table.h"
#include "data/xls_reader.h"
#include "data/xlsx_reader.h"

#include <QFileInfo>

namespace kestrel::data {

namespace {

// This is the part a sheet plays in a master/detail split, decided only by its name.
enum class SheetRole { None, Master, Detail };

// Names are lowercased and stripped of spaces, tabs and ideographic spaces, then matched exactly.
// For example, "产品 主数据" becomes "产品主数据" and is a master sheet; "明细表" matches neither list.
SheetRole roleOf(const QString& sheetName) {
  QString name = sheetName.toLower();
  name.remove(u' ').remove(u'\t').remove(u'\u3000');
  static const QStringList master = {QStringLiteral("型号"), QStringLiteral("型号主数据"),
                                     QStringLiteral("主数据"), QStringLiteral("产品主数据")};
  static const QStringList detail = {QStringLiteral("打印明细"), QStringLiteral("明细"),
                                     QStringLiteral("批次"), QStringLiteral("数据"),
                                     QStringLiteral("打印")};
  if (master.contains(name)) return SheetRole::Master;
  if (detail.contains(name)) return SheetRole::Detail;
  return SheetRole::None;
}

}  // namespace

QString spreadsheetFilterName() {
  return QStringLiteral("表格数据");
}

QStringList spreadsheetExtensions() {
  return {QStringLiteral("xlsx"), QStringLiteral("xls"), QStringLiteral("csv")};
}

// The size bound is checked before any reader runs. The zip and OLE signatures win over the
// extension; only when neither is present does the extension choose. xlsm goes to the xlsx reader,
// and txt and tsv go to the CSV reader with the file name minus folders and last suffix.
host::Result<Workbook> readWorkbook(const QString& fileName, const QByteArray& bytes) {
  if (bytes.size() > SpreadsheetLimits::kMaxFileBytes) return host::fail(tooLargeFileMessage());
  const QFileInfo info(fileName);
  const QString extension = info.suffix().toLower();
  // Content decides first: files are often saved with the wrong extension.
  if (bytes.startsWith("PK\x03\x04")) return readXlsx(bytes);
  if (bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return readXls(bytes);
  if (extension == u"xlsx" || extension == u"xlsm") return readXlsx(bytes);
  if (extension == u"xls") return readXls(bytes);
  if (extension == u"csv" || extension == u"txt" || extension == u"tsv")
    return readCsv(bytes, info.completeBaseName());
  return host::fail(QStringLiteral("不支持的文件类型，请选择 xlsx、xls 或 csv 文件"));
}

namespace {

// It fails when no sheet produced a table. A master-named and a detail-named sheet are merged;
// otherwise only the first table is used and searched for master data.
host::Result<DataSource> dataSourceFromTables(const QList<DataTable>& tables,
                                              const QString& sourceName) {
  if (tables.isEmpty()) return host::fail(QStringLiteral("表格为空"));

  const DataTable* master = nullptr;
  const DataTable* detail = nullptr;
  for (const DataTable& t : tables) {
    const SheetRole role = roleOf(t.sheetName);
    // When several sheets share a role, the first in workbook order is used and the rest are
    // ignored.
    if (role == SheetRole::Master && !master) master = &t;
    if (role == SheetRole::Detail && !detail) detail = &t;
  }
  DataSource source;
  if (master && detail) {
    auto merged = mergeMasterDetail(*master, *detail);
    if (!merged) return host::fail(merged.error());
    source = std::move(merged).value();
  } else {
    // The first table is used here even when it is a lone master or detail sheet, or when other
    // sheets hold data.
    source.columns = tables.first().columns;
    source.rows = tables.first().rows;
    source = detectMaster(source);
  }
  source.sourceName = sourceName;
  return source;
}

}  // namespace

// Sheets for which worksheetToTable yields nothing are skipped. If all are skipped,
// dataSourceFromTables fails with "表格为空".
host::Result<DataSource> dataSourceFromWorkbook(const Workbook& book, const QString& sourceName) {
  if (book.sheets.isEmpty()) return host::fail(QStringLiteral("文件中没有工作表"));
  QList<DataTable> tables;
  for (const Worksheet& sheet : book.sheets)
    if (auto table = worksheetToTable(sheet)) tables.append(std::move(*table));
  return dataSourceFromTables(tables, sourceName);
}

host::Result<DataSource> dataSourceFromWorkbook(Workbook&& book, const QString& sourceName) {
  if (book.sheets.isEmpty()) return host::fail(QStringLiteral("文件中没有工作表"));
  QList<DataTable> tables;
  for (Worksheet& sheet : book.sheets) {
    if (auto table = worksheetToTable(std::move(sheet))) tables.append(std::move(*table));
    // Each worksheet is reset after its table is made, so its cells are released before the next
    // sheet is converted.
    sheet = {};
  }
  return dataSourceFromTables(tables, sourceName);
}

host::Result<ImportedData> importSpreadsheet(const QString& fileName, const QByteArray& bytes) {
  auto book = readWorkbook(fileName, bytes);
  if (!book) return host::fail(book.error());
  // The warnings are copied out first, because the workbook is moved into the table step next.
  const QStringList warnings = book.value().warnings;
  // Only the file name without folders becomes the source name.
  auto source = dataSourceFromWorkbook(std::move(book).value(), QFileInfo(fileName).fileName());
  if (!source) return host::fail(source.error());
  return ImportedData{std::move(source).value(), warnings};
}

}  // namespace kestrel::data
