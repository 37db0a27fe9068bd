// Worksheet to table, model master data (two sheets, single-sheet detection, merged rows)
// and cell edits.
#include "data/master_detail.h"
#include "data/cell_edit.h"
#include "data/column_names.h"
#include "data/spreadsheet_import.h"
#include "spreadsheet_fixture.h"

using namespace kestrel::data;
using namespace kestrel::data::testing;
using namespace Qt::StringLiterals;

namespace {

// Each string becomes a text cell at its list position. value() assumes that buildWorksheet
// succeeds.
Worksheet sheetOf(const QList<QStringList>& rows, const QString& name = u"表"_s) {
  QList<PlacedCell> cells;
  for (int r = 0; r < rows.size(); ++r)
    for (int c = 0; c < rows[r].size(); ++c) cells.append({r, c, SheetCell::makeText(rows[r][c])});
  return buildWorksheet(name, cells).value();
}

// The first non-blank row becomes the header. The table is dereferenced without a check, so rows
// must contain a non-blank cell.
DataSource sourceOf(const QList<QStringList>& rows) {
  const auto table = worksheetToTable(sheetOf(rows));
  DataSource s;
  s.columns = table->columns;
  s.rows = table->rows;
  return s;
}

DataRow row(std::initializer_list<std::pair<const char16_t*, const char16_t*>> cells) {
  DataRow r;
  for (const auto& [k, v] : cells) r.set(QString::fromUtf16(k), QString::fromUtf16(v));
  return r;
}

}  // namespace

// Leading blank rows are skipped, and header and data cells are trimmed. A blank header becomes 列
// plus its 1-based column number, and a duplicate gets _2. Rows that are blank or hold only spaces
// are dropped, and a sheet with no content gives no table.
TEST(WorksheetTable, HeaderNamesAndBlankRows) {
  const auto table = worksheetToTable(sheetOf({{u""_s, u""_s, u""_s},
                                               {u" 批号 "_s, u""_s, u"批号"_s},
                                               {u"L1"_s, u"x"_s, u" y "_s},
                                               {u""_s, u" "_s, u""_s},
                                               {u"L2"_s, u""_s, u""_s}}));
  ASSERT_TRUE(table.has_value());
  EXPECT_EQ(table->columns, (QStringList{u"批号"_s, u"列2"_s, u"批号_2"_s}));
  EXPECT_EQ(tableCells(*table),
            (QList<QStringList>{{u"L1"_s, u"x"_s, u"y"_s}, {u"L2"_s, u""_s, u""_s}}));
  EXPECT_FALSE(worksheetToTable(sheetOf({{u""_s}, {u" "_s}})).has_value());
  // Generated suffixes skip names that are already taken by a later header, so a, a, a, a_2
  // becomes a, a_3, a_4, a_2.
  const auto headerOnly = worksheetToTable(sheetOf({{u"a"_s, u"a"_s, u"a"_s, u"a_2"_s}}));
  EXPECT_EQ(headerOnly->columns, (QStringList{u"a"_s, u"a_3"_s, u"a_4"_s, u"a_2"_s}));
  EXPECT_TRUE(headerOnly->rows.isEmpty());
}

TEST(ColumnNames, KeyAndBatchRules) {
  // In these cases the key is the model or item-number column found after normalisation, not Model
  // or SKU. Normalising lowercases the name and removes spaces, underscores, several kinds of
  // brackets, hyphens and colons, but keeps dots. Names for batch, lot, dates, expiry and quantity
  // count as batch-like, and S/N does not.
  EXPECT_EQ(keyColumn({u"品名"_s, u"Model"_s, u"产品 型号"_s}), u"产品 型号"_s);
  EXPECT_EQ(keyColumn({u"SKU"_s, u"【货号】"_s}), u"【货号】"_s);
  EXPECT_FALSE(keyColumn({u"品名"_s, u"批号"_s}).has_value());
  EXPECT_EQ(normaliseColumnName(u" Lot_No.（批）[x]-："_s), u"lotno.批x"_s);
  for (const char16_t* name :
       {u"批号", u"Lot No", u"BATCH_NO", u"生产日期", u"EXP", u"数量", u"S/N"})
    EXPECT_EQ(isBatchLike(QString::fromUtf16(name)), QString::fromUtf16(name) != u"S/N"_s)
        << QString::fromUtf16(name).toStdString();
}

TEST(MasterDetail, SingleSheetDetection) {
  // Each 型号 twice with the same 品名 and different 批号: 品名 goes to the master; 批号 stays
  // per row even where it is constant within a model (it is batch-like).
  const DataSource source = sourceOf({{u"型号"_s, u"品名"_s, u"批号"_s, u"备注"_s},
                                      {u"A"_s, u"苹果"_s, u"L1"_s, u"甲"_s},
                                      {u"A "_s, u"苹果"_s, u"L2"_s, u""_s},
                                      {u"B"_s, u"橙"_s, u"L3"_s, u"乙"_s},
                                      {u"B"_s, u"橙"_s, u"L3"_s, u"丙"_s},
                                      {u""_s, u"散装"_s, u"L9"_s, u""_s}});
  // Keys are compared after trimming, so "A " joins A. 品名 is constant per model and moves to the
  // master. 备注 varies and stays in the rows. Master rows keep first-seen order, and detail rows
  // keep the key but lose master columns.
  const DataSource out = detectMaster(source);
  ASSERT_TRUE(out.master.has_value());
  EXPECT_EQ(out.master->key, u"型号"_s);
  EXPECT_EQ(out.master->columns, (QStringList{u"型号"_s, u"品名"_s}));
  EXPECT_EQ(out.master->rows, (QList<DataRow>{row({{u"型号", u"A"}, {u"品名", u"苹果"}}),
                                              row({{u"型号", u"B"}, {u"品名", u"橙"}})}));
  EXPECT_EQ(out.columns, source.columns);
  EXPECT_EQ(out.rows[0], row({{u"型号", u"A"}, {u"批号", u"L1"}, {u"备注", u"甲"}}));
  EXPECT_EQ(out.rows[4], source.rows[4]);  // blank key: the row stays whole
  // Merged rows give back every value.
  EXPECT_EQ(mergedRow(out, 1).value(u"品名"_s), u"苹果"_s);
  EXPECT_EQ(mergedRows(out)[3].value(u"品名"_s), u"橙"_s);

  // No master is formed when every key is unique, when the only other column is batch-like, or
  // when there is no key column.
  const DataSource unique = sourceOf({{u"型号"_s, u"品名"_s}, {u"A"_s, u"x"_s}, {u"B"_s, u"y"_s}});
  EXPECT_FALSE(detectMaster(unique).master.has_value());
  const DataSource allBatch =
      sourceOf({{u"型号"_s, u"批号"_s}, {u"A"_s, u"1"_s}, {u"A"_s, u"1"_s}});
  EXPECT_FALSE(detectMaster(allBatch).master.has_value());
  const DataSource noKey = sourceOf({{u"品名"_s}, {u"x"_s}, {u"x"_s}});
  EXPECT_FALSE(detectMaster(noKey).master.has_value());
}

TEST(MasterDetail, TwoSheetWorkbook) {
  // Both the xlsx and xls fixtures must give the same merged result. Columns list the detail's own
  // columns first and then the master's extra ones.
  for (const char16_t* file : {u"two_sheets.xlsx", u"two_sheets.xls"}) {
    SCOPED_TRACE(QString::fromUtf16(file).toStdString());
    auto imported =
        importSpreadsheet(QString::fromUtf16(file), fixtureBytes(QString::fromUtf16(file)));
    ASSERT_TRUE(imported) << imported.error().toStdString();
    const DataSource& s = imported.value().source;
    EXPECT_EQ(s.sourceName, QString::fromUtf16(file));
    EXPECT_EQ(s.columns, (QStringList{u"型号"_s, u"批号"_s, u"品名"_s, u"规格"_s}));
    ASSERT_TRUE(s.master.has_value());
    EXPECT_EQ(s.master->key, u"型号"_s);
    EXPECT_EQ(s.master->columns, (QStringList{u"型号"_s, u"品名"_s, u"规格"_s}));
    // The detail's own 品名 is a master column: dropped from the rows.
    EXPECT_EQ(s.rows, (QList<DataRow>{row({{u"型号", u"A100"}, {u"批号", u"L001"}}),
                                      row({{u"型号", u"B200"}, {u"批号", u"L002"}})}));
    EXPECT_EQ(mergedRow(s, 1).value(u"规格"_s), u"1L"_s);
  }
  // Merging fails on empty input. A detail row without the key column gets that column with empty
  // text.
  DataTable empty;
  EXPECT_EQ(mergeMasterDetail(empty, empty).error(), u"表格为空"_s);
  DataTable master{u"型号"_s, {u"名称"_s, u"规格"_s}, {}};
  DataTable detail{u"明细"_s, {u"批号"_s}, {row({{u"批号", u"L1"}})}};
  const auto merged = mergeMasterDetail(master, detail).value();
  EXPECT_EQ(merged.master->key, u"名称"_s);  // no key column anywhere: the master's first column
  EXPECT_EQ(merged.rows[0], row({{u"批号", u"L1"}, {u"名称", u""}}));
}

TEST(MasterDetail, SingleSheetFixtureImport) {
  // The master may carry generated header names such as 列6 and 批号_2. The detail row keeps 批号, 生产日期
  // and 数量 as the text shown here.
  auto imported = importSpreadsheet(u"products.xlsx"_s, fixtureBytes(u"products.xlsx"_s));
  ASSERT_TRUE(imported) << imported.error().toStdString();
  const DataSource& s = imported.value().source;
  ASSERT_TRUE(s.master.has_value());
  EXPECT_EQ(s.master->columns,
            (QStringList{u"型号"_s, u"品名"_s, u"条码"_s, u"列6"_s, u"批号_2"_s, u"编码"_s}));
  EXPECT_EQ(s.rows[1], row({{u"型号", u"A100"},
                            {u"批号", u"L002"},
                            {u"生产日期", u"2024-12-31"},
                            {u"数量", u"1.5"}}));
}

TEST(CellEdit, LinkedColumnsChangeTheWholeModel) {
  const DataSource source = detectMaster(sourceOf({{u"型号"_s, u"品名"_s, u"批号"_s},
                                                   {u"A"_s, u"苹果"_s, u"L1"_s},
                                                   {u"A"_s, u"苹果"_s, u"L2"_s},
                                                   {u"B"_s, u"橙"_s, u"L3"_s},
                                                   {u"B"_s, u"橙"_s, u"L4"_s}}));
  ASSERT_TRUE(source.master.has_value());
  // An edit to a master column changes the shared master row, so row 1 of model A sees the new
  // name and model B does not. An edit to a per-row column changes only that row. Equal text
  // returns an equal source, and a new column name is appended and set only on the edited row.
  const DataSource renamed = editCell(source, 0, u"品名"_s, u"青苹果"_s);
  EXPECT_EQ(mergedRow(renamed, 1).value(u"品名"_s), u"青苹果"_s);
  EXPECT_EQ(mergedRow(renamed, 2).value(u"品名"_s), u"橙"_s);
  const DataSource lot = editCell(source, 0, u"批号"_s, u"L9"_s);
  EXPECT_EQ(mergedRow(lot, 0).value(u"批号"_s), u"L9"_s);
  EXPECT_EQ(mergedRow(lot, 1).value(u"批号"_s), u"L2"_s);
  EXPECT_EQ(editCell(source, 0, u"品名"_s, u"苹果"_s), source);  // unchanged text
  const DataSource added = editCell(source, 3, u"备注"_s, u"新"_s);
  EXPECT_EQ(added.columns.last(), u"备注"_s);
  EXPECT_EQ(added.rows[3].value(u"备注"_s), u"新"_s);

  // A model that has no master row yet gets one.
  DataSource withNew = source;
  withNew.rows.append(row({{u"型号", u"C"}, {u"批号", u"L5"}}));
  // Editing a master column on a row whose model has no master row adds one, which raises the
  // count from 2 to 3.
  const DataSource created = editCell(withNew, 4, u"品名"_s, u"葡萄"_s);
  EXPECT_EQ(created.master->rows.size(), 3);
  EXPECT_EQ(mergedRow(created, 4).value(u"品名"_s), u"葡萄"_s);
}
