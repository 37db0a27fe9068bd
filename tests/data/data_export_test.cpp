// xlsx export: sheet layout rules, and a round trip through our own reader.
#include "data/data_export.h"
#include "data/master_detail.h"
#include "data/spreadsheet_import.h"
#include "data/xlsx_reader.h"
#include "spreadsheet_fixture.h"

using namespace kestrel::data;
using namespace kestrel::data::testing;
using namespace Qt::StringLiterals;

namespace {

DataRow row(std::initializer_list<std::pair<QString, QString>> cells) {
  DataRow r;
  for (const auto& [k, v] : cells) r.set(k, v);
  return r;
}

}  // namespace

TEST(DataExport, PlainSourceRoundTrip) {
  DataSource source;
  source.columns = {u"品名"_s, u"条码"_s, u"说明"_s};
  source.rows = {row({{u"品名"_s, u"苹果汁"_s},
                      {u"条码"_s, u"6901234567892"_s},
                      {u"说明"_s, QString(70, u'长')}}),
                 row({{u"品名"_s, u"橙汁"_s}, {u"条码"_s, u"00123"_s}})};
  const auto sheets = dataExportSheets(source);
  ASSERT_EQ(sheets.size(), 1);
  EXPECT_EQ(sheets[0].name, u"数据"_s);
  // Widths follow the content: the three-character names get 10, the 13-digit codes get 15, and
  // the 70-character text gets only 60.
  EXPECT_EQ(sheets[0].widths, (QList<double>{10, 15, 60}));

  auto bytes = exportDataWorkbook(source);
  ASSERT_TRUE(bytes) << bytes.error().toStdString();
  auto imported = importSpreadsheet(u"x.xlsx"_s, bytes.value());
  ASSERT_TRUE(imported) << imported.error().toStdString();
  EXPECT_EQ(imported.value().source.columns, source.columns);
  // Cells are written as text: leading zeros and long numbers survive.
  EXPECT_EQ(imported.value().source.rows[1].value(u"条码"_s), u"00123"_s);
  EXPECT_EQ(imported.value().source.rows[0].value(u"说明"_s), QString(70, u'长'));
}

// A source with a master table exports as two sheets. The master columns go under 型号, and 打印明细
// holds the detail columns led by the key 型号.
TEST(DataExport, MasterSourceGivesTwoSheets) {
  auto imported = importSpreadsheet(u"products.xlsx"_s, fixtureBytes(u"products.xlsx"_s));
  ASSERT_TRUE(imported);
  const DataSource& source = imported.value().source;
  ASSERT_TRUE(source.master.has_value());
  const auto sheets = dataExportSheets(source);
  ASSERT_EQ(sheets.size(), 2);
  EXPECT_EQ(sheets[0].name, u"型号"_s);
  EXPECT_EQ(sheets[0].header, source.master->columns);
  EXPECT_EQ(sheets[1].name, u"打印明细"_s);
  EXPECT_EQ(sheets[1].header, (QStringList{u"型号"_s, u"批号"_s, u"生产日期"_s, u"数量"_s}));

  auto bytes = exportDataWorkbook(source);
  ASSERT_TRUE(bytes) << bytes.error().toStdString();
  auto book = readXlsx(bytes.value());
  ASSERT_TRUE(book);
  ASSERT_EQ(book.value().sheets.size(), 2);
  EXPECT_EQ(book.value().sheets[0].name, u"型号"_s);
  EXPECT_EQ(book.value().sheets[1].name, u"打印明细"_s);
  // Importing the export gives the same merged rows back.
  auto again = importSpreadsheet(u"again.xlsx"_s, bytes.value());
  ASSERT_TRUE(again);
  EXPECT_EQ(mergedRows(again.value().source).size(), mergedRows(source).size());
  for (qsizetype i = 0; i < source.rows.size(); ++i)
    for (const QString& c : source.columns)
      EXPECT_EQ(mergedRow(again.value().source, i).value(c), mergedRow(source, i).value(c))
          << c.toStdString();
}

TEST(DataExport, HeaderTemplate) {
  const kestrel::document::StringMap defaults{{u"品名"_s, u"苹果汁"_s}};
  const auto plain =
      headerTemplateSheets({u"品名"_s, u"批号"_s, u"二维码内容很长的名字"_s}, defaults);
  ASSERT_EQ(plain.size(), 1);
  EXPECT_EQ(plain[0].name, u"数据"_s);
  // The template's one data row holds the defaults, with an empty cell for each column that has no
  // default.
  EXPECT_EQ(plain[0].rows, (QList<QStringList>{{u"苹果汁"_s, u""_s, u""_s}}));
  // The ten-character column gets 24, while the short names get 12.
  EXPECT_EQ(plain[0].widths, (QList<double>{12, 12, 24}));

  const auto split =
      headerTemplateSheets({u"品名"_s, u"批号"_s, u"型号"_s, u"生产日期"_s}, defaults);
  ASSERT_EQ(split.size(), 2);
  EXPECT_EQ(split[0].name, u"型号"_s);
  EXPECT_EQ(split[0].header, (QStringList{u"型号"_s, u"品名"_s}));
  EXPECT_EQ(split[1].name, u"打印明细"_s);
  // When 型号 is among the names, the columns split into two sheets. 品名 goes to the master sheet,
  // and 批号 and 生产日期 go to the detail sheet, both behind 型号.
  EXPECT_EQ(split[1].header, (QStringList{u"型号"_s, u"批号"_s, u"生产日期"_s}));

  auto bytes = exportHeaderTemplate({u"品名"_s, u"批号"_s}, defaults);
  ASSERT_TRUE(bytes) << bytes.error().toStdString();
  auto book = readXlsx(bytes.value());
  ASSERT_TRUE(book);
  const auto table = worksheetToTable(book.value().sheets[0]);
  EXPECT_EQ(table->columns, (QStringList{u"品名"_s, u"批号"_s}));
  EXPECT_EQ(tableCells(*table), (QList<QStringList>{{u"苹果汁"_s, u""_s}}));

  // An empty template name falls back to 标签 in the file name.
  EXPECT_EQ(dataExportFileName(u""_s), u"标签-数据.xlsx"_s);
  EXPECT_EQ(headerTemplateFileName(u"产品"_s), u"产品-数据模板.xlsx"_s);
}

TEST(DataExport, OversizedCellFailsWithAMessage) {
  DataSource source;
  source.columns = {u"a"_s};
  source.rows = {row({{u"a"_s, QString(40000, u'x')}})};
  auto bytes = exportDataWorkbook(source);
  ASSERT_FALSE(bytes);
  // 40000 characters exceeds the xlsx limit of 32767 per cell. The message names the sheet and row
  // 2, because row 1 holds the header.
  EXPECT_TRUE(bytes.error().startsWith(u"导出 Excel 失败：工作表「数据」第 2 行"_s))
      << bytes.error().toStdString();
}
