// The xlsx, xls and csv readers on files saved by a real spreadsheet program and on
// hand-made edge cases; every reader must give the same table for the same sheet.
#include "data/csv_reader.h"
#include "data/data_export.h"
#include "data/master_detail.h"
#include "data/spreadsheet_import.h"
#include "data/xls_reader.h"
#include "data/xlsx_reader.h"
#include "spreadsheet_fixture.h"

#include <QStringDecoder>
#include <QStringEncoder>

using namespace kestrel::data;
using namespace kestrel::data::testing;
using namespace Qt::StringLiterals;

namespace {

QStringList list(std::initializer_list<const char16_t*> items) {
  QStringList out;
  for (const char16_t* s : items) out.append(QString::fromUtf16(s));
  return out;
}

}  // namespace

// products.xlsx and products.xls (LibreOffice): a blank first row, Chinese headers, a blank
// header cell, a repeated header, a custom Chinese date format, a 13-digit barcode in a
// General cell, a zero-padded "000000" number and a blank row between the data rows.
TEST(SpreadsheetReaders, ProductsFixtureGivesTheSameTableInXlsxAndXls) {
  const QStringList columns =
      list({u"型号", u"品名", u"批号", u"生产日期", u"条码", u"列6", u"批号_2", u"数量", u"编码"});
  struct Case {
    const char* file;
    kestrel::host::Result<Workbook> (*read)(const QByteArray&);
  };
  const Case cases[] = {{"products.xlsx", readXlsx}, {"products.xls", readXls}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    auto book = c.read(fixtureBytes(QString::fromLatin1(c.file)));
    ASSERT_TRUE(book) << book.error().toStdString();
    ASSERT_EQ(book.value().sheets.size(), 1);
    EXPECT_EQ(book.value().sheets[0].name, u"产品"_s);
    const auto table = worksheetToTable(book.value().sheets[0]);
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table->columns, columns);
    const QList<QStringList> rows = {
        list({u"A100", u"苹果汁", u"L001", u"2024-03-05", u"6901234567892", u"备注一", u"X1", u"12",
              u"000123"}),
        list({u"A100", u"苹果汁", u"L002", u"2024-12-31", u"6901234567892", u"", u"", u"1.5",
              u"000123"}),
        list({u"B200", u"橙汁", u"L003", u"2025-01-02", u"6920000000019", u"", u"", u"300",
              u"045678"}),
    };
    EXPECT_EQ(tableCells(*table), rows);
  }
}

// formulas.xlsx and formulas.xls (LibreOffice): formula cells whose cached results are a
// number, a date in a date format, a boolean, an error, a 13-digit number, a number in a
// "000000" format and an empty text. FreeXL alone returns every one of them empty.
TEST(SpreadsheetReaders, FormulaCellsGiveTheirCachedResultsInXlsxAndXls) {
  for (const char* file : {"formulas.xlsx", "formulas.xls"}) {
    SCOPED_TRACE(file);
    const bool xls = QByteArray(file).endsWith(".xls");
    auto book = (xls ? readXls : readXlsx)(fixtureBytes(QString::fromLatin1(file)));
    ASSERT_TRUE(book) << book.error().toStdString();
    EXPECT_TRUE(book.value().warnings.isEmpty()) << book.value().warnings.join(u'\n').toStdString();
    const auto table = worksheetToTable(book.value().sheets.at(0));
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table->columns,
              list({u"单价", u"总价", u"到期", u"合格", u"比值", u"条码", u"编码", u"空"}));
    EXPECT_EQ(tableCells(*table),
              QList<QStringList>{list({u"2.5", u"10", u"2026-01-31", u"TRUE", u"#DIV/0!",
                                       u"6901234567892", u"000123", u""})});
  }
}

TEST(SpreadsheetReaders, CsvEncodingsAndQuoting) {
  struct Case {
    const char* file;
    const char* encoding;
    QStringList columns;
    QList<QStringList> rows;
  };
  const Case cases[] = {
      {"gbk.csv",
       "GB18030",
       list({u"品名", u"规格", u"条码", u"备注"}),
       {list({u"苹果汁", u"500ml", u"6901234567892", u"含逗号,和\"引号\""}),
        list({u"橙汁", u"1L", u"6920000000019", u"两行\n文本"}),
        list({u"葡萄汁", u"250ml", u"6930000000028", u""})}},
      {"utf8_bom.csv",
       "UTF-8",
       list({u"型号", u"品名", u"批号"}),
       {list({u"A100", u"苹果汁", u"L001"}), list({u"A100", u"苹果汁", u"L002"})}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const QByteArray bytes = fixtureBytes(QString::fromLatin1(c.file));
    EXPECT_EQ(decodeCsvText(bytes).encoding, QString::fromLatin1(c.encoding));
    auto book = readCsv(bytes, u"sheet"_s);
    ASSERT_TRUE(book) << book.error().toStdString();
    const auto table = worksheetToTable(book.value().sheets[0]);
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table->columns, c.columns);
    EXPECT_EQ(tableCells(*table), c.rows);
  }
}

TEST(SpreadsheetReaders, CsvSeparatorsAndEncodingsTable) {
  struct Case {
    QByteArray bytes;
    QList<QStringList> cells;  // header first
  };
  const QString text = u"名称;数量\n\"甲;乙\";3\n"_s;
  QByteArray utf16le("\xFF\xFE", 2);
  const QString utf16Text = u"a\tb\n1\t2\n"_s;
  utf16le.append(reinterpret_cast<const char*>(utf16Text.utf16()), utf16Text.size() * 2);
  QByteArray utf16NoBom(reinterpret_cast<const char*>(utf16Text.utf16()), utf16Text.size() * 2);
  const Case cases[] = {
      {text.toUtf8(), {list({u"名称", u"数量"}), list({u"甲;乙", u"3"})}},
      {"x\ty\r\n1\t2", {list({u"x", u"y"}), list({u"1", u"2"})}},
      {"a,b\r1,2\r", {list({u"a", u"b"}), list({u"1", u"2"})}},
      {"\"say \"\"hi\"\"\",b\n\" padded \",2\n",
       {list({u"say \"hi\"", u"b"}), list({u"padded", u"2"})}},
      {utf16le, {list({u"a", u"b"}), list({u"1", u"2"})}},
      {utf16NoBom, {list({u"a", u"b"}), list({u"1", u"2"})}},
      {QByteArray("x\n") + QByteArray(QStringEncoder("GB18030").encode(u"中文"_s)),
       {list({u"x"}), list({u"中文"})}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes.toHex().toStdString());
    auto book = readCsv(c.bytes, u"s"_s);
    ASSERT_TRUE(book) << book.error().toStdString();
    const auto table = worksheetToTable(book.value().sheets[0]);
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table->columns, c.cells[0]);
    EXPECT_EQ(tableCells(*table), c.cells.mid(1));
  }
}

TEST(SpreadsheetReaders, XlsxCellKinds) {
  const QByteArray styles =
      "<numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy/m/d\"/></numFmts>"
      "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"14\"/><xf "
      "numFmtId=\"2\"/></cellXfs>";
  const QByteArray shared =
      "<si><t>名称</t></si><si><r><t>富</t></r><r><t>文本</t></r><rPh><t>ふりがな</t></rPh></si>";
  const QByteArray data =
      "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" "
      "t=\"inlineStr\"><is><t>内联</t></is></c>"
      "<c r=\"C1\" t=\"b\"><v>1</v></c><c r=\"D1\" t=\"e\"><v>#N/A</v></c></row>"
      "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c><c r=\"B2\" s=\"1\"><v>45356</v></c>"
      "<c r=\"C2\" s=\"2\"><v>45356.5</v></c><c r=\"D2\" s=\"3\"><v>2.5</v></c>"
      "<c r=\"E2\" t=\"str\"><f>A1&amp;\"x\"</f><v>名称x</v></c><c "
      "r=\"F2\"><v>6901234567892</v></c></row>";
  auto book = readXlsx(minimalXlsx(data, shared, styles));
  ASSERT_TRUE(book) << book.error().toStdString();
  const Worksheet& sheet = book.value().sheets[0];
  ASSERT_EQ(sheet.rows.size(), 2);
  ASSERT_EQ(sheet.columnCount, 6);
  EXPECT_EQ(sheet.rows[0][0].text, u"名称"_s);
  EXPECT_EQ(sheet.rows[0][1].text, u"内联"_s);
  EXPECT_EQ(sheet.rows[0][2].text, u"TRUE"_s);
  EXPECT_EQ(sheet.rows[0][3].text, u"#N/A"_s);
  EXPECT_EQ(sheet.rows[1][0].text, u"富文本"_s);
  EXPECT_EQ(sheet.rows[1][1].kind, SheetCell::Kind::Date);
  EXPECT_EQ(sheet.rows[1][1].date, QDate(2024, 3, 5));
  EXPECT_EQ(sheet.rows[1][2].date, QDate(2024, 3, 5));
  EXPECT_EQ(sheet.rows[1][3].text, u"2.50"_s);
  EXPECT_EQ(sheet.rows[1][4].text, u"名称x"_s);  // a formula gives its cached value
  EXPECT_EQ(sheet.rows[1][5].text, u"6901234567892"_s);
  EXPECT_TRUE(book.value().warnings.isEmpty());
}

TEST(SpreadsheetReaders, XlsxFormulaWithoutCachedValueIsReported) {
  auto book =
      readXlsx(minimalXlsx("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>总价</t></is></c></row>"
                           "<row r=\"2\"><c r=\"A2\"><f>1+1</f></c></row><row r=\"3\"><c "
                           "r=\"A3\"><f>2+2</f></c></row>"));
  ASSERT_TRUE(book) << book.error().toStdString();
  ASSERT_EQ(book.value().warnings.size(), 1);
  EXPECT_EQ(
      book.value().warnings[0],
      u"工作表「Sheet1」有 2 个公式单元格没有保存计算结果（如 A2），已按空白导入；请在 Excel 中打开并保存后再导入"_s);
}

// One changed byte used to be enough to crash FreeXL. Every single-byte change of a real
// workbook now ends in a workbook or a message; FreeXL only reads checked records in a
// container we wrote.
TEST(SpreadsheetReaders, DamagedXlsNeverReachesTheReaderUnchecked) {
  const QByteArray original = fixtureBytes(u"products.xls"_s);
  int refused = 0;
  for (qsizetype at = 0; at < original.size(); at += 5) {
    for (const char flip : {char(0xFF), char(0x01)}) {
      QByteArray damaged = original;
      damaged[at] = char(damaged[at] ^ flip);
      auto book = readXls(damaged);
      if (!book) {
        ++refused;
        EXPECT_TRUE(book.error().startsWith(u"无法读取 xls 文件"_s) ||
                    book.error().startsWith(u"工作表"_s))
            << at << ": " << book.error().toStdString();
      }
    }
  }
  EXPECT_GT(refused, 0);
}

// A long shared string repeated over many cells: each cell alone is legal, together they are
// billions of characters once the table is copied.
TEST(SpreadsheetReaders, TextOfAllCellsTogetherIsBounded) {
  const QByteArray text(30000, 'x');
  QByteArray rows;
  for (int r = 1; r <= 2500; ++r) {
    rows += "<row r=\"" + QByteArray::number(r) + "\">";
    for (const char* column : {"A", "B", "C"})
      rows += "<c r=\"" + QByteArray(column) + QByteArray::number(r) + "\" t=\"s\"><v>0</v></c>";
    rows += "</row>";
  }
  auto book = readXlsx(minimalXlsx(rows, "<si><t>" + text + "</t></si>"));
  ASSERT_FALSE(book);
  EXPECT_EQ(book.error(), u"工作表「Sheet1」的文字共超过 160 百万字符，无法导入"_s);
}

// Found by the xls fuzz target: a formula cell record shorter than its fixed part; its column
// was read before the record's length was checked.
TEST(SpreadsheetReaders, ACellRecordShorterThanItsFieldsIsRefused) {
  auto book = readXls(fixtureBytes(u"short_cell_record.xls"_s));
  ASSERT_FALSE(book);
  EXPECT_FALSE(book.error().isEmpty());
}

// Found by a long xls fuzz run: a damaged record in a sheet whose type is not a worksheet. Such
// sheets hold no table for the import, but the reader underneath parses them all the same.
TEST(SpreadsheetReaders, DamageInASheetOfAnotherTypeIsRefused) {
  auto book = readXls(fixtureBytes(u"chart_sheet_damage.xls"_s));
  ASSERT_FALSE(book);
  EXPECT_FALSE(book.error().isEmpty());
}

TEST(SpreadsheetReaders, BadInputEndsInAClearMessage) {
  QByteArray truncatedXls = fixtureBytes(u"products.xls"_s);
  truncatedXls.truncate(truncatedXls.size() / 2);
  // Nine sheets over one part of 128 MB that packs to a few hundred kilobytes: more than the
  // budget in all, refused from the zip directory before anything is parsed.
  QByteArray bomb(128 * 1024 * 1024, ' ');
  bomb.prepend("<worksheet><sheetData>");
  QByteArray bombSheets, bombRels;
  for (int i = 1; i <= 9; ++i) {
    const QByteArray n = QByteArray::number(i);
    bombSheets += "<sheet name=\"s" + n + "\" r:id=\"rId" + n + "\" xmlns:r=\"r\"/>";
    bombRels +=
        "<Relationship Id=\"rId" + n + "\" Type=\"x/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
  }
  // One value longer than any cell: refused as it streams in, not held whole by the parser.
  const QByteArray longRun = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" +
                             QByteArray(2 * 1024 * 1024, 'x') + "</t></is></c></row>";
  QByteArray moreRowsThanAGrid = "n\n";
  moreRowsThanAGrid += QByteArray("1\n").repeated(SpreadsheetLimits::kMaxRows + 1);
  struct Case {
    const char* what;
    QString fileName;
    QByteArray bytes;
    QString message;  // the start of the message
  };
  const Case cases[] = {
      {"not a zip", u"a.xlsx"_s, "hello", u"无法读取 xlsx 文件：文件已损坏或不是 Excel 工作簿"_s},
      {"zip without workbook", u"a.xlsx"_s, zipPackage({{u"x.txt"_s, "x"}}),
       u"无法读取 xlsx 文件：文件已损坏或不是 Excel 工作簿"_s},
      {"malformed XML", u"a.xlsx"_s, minimalXlsx("<row><c><v>1</v></row>"),
       u"无法读取 xlsx 文件：xl/worksheets/sheet1.xml 不是有效的 XML"_s},
      {"absurd shared string", u"a.xlsx"_s,
       minimalXlsx("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>99999999999</v></c></row>",
                   "<si><t>a</t></si>"),
       u"无法读取 xlsx 文件：工作表「Sheet1」的单元格 A1 引用了不存在的共享字符串（编号 99999999999，共 1 条）"_s},
      {"huge used range", u"a.xlsx"_s,
       minimalXlsx("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                   "<row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c></row>"),
       u"工作表「Sheet1」超过 512 列"_s},
      {"cell outside the grid", u"a.xlsx"_s,
       minimalXlsx("<row r=\"1\"><c r=\"ZZZZ1\"><v>1</v></c></row>"),
       u"无法读取 xlsx 文件：工作表「Sheet1」的单元格位置 ZZZZ1 无效"_s},
      {"zip bomb", u"a.xlsx"_s,
       zipPackage(
           {{u"xl/workbook.xml"_s, "<workbook><sheets>" + bombSheets + "</sheets></workbook>"},
            {u"xl/_rels/workbook.xml.rels"_s, "<Relationships>" + bombRels + "</Relationships>"},
            {u"xl/worksheets/sheet1.xml"_s, bomb}}),
       u"工作簿解压后超过 1024 MB"_s},
      {"one endless value", u"a.xlsx"_s, minimalXlsx(longRun),
       u"无法读取 xlsx 文件：xl/worksheets/sheet1.xml 中有一段超过 1 MB 的连续文字"_s},
      {"truncated xls", u"a.xls"_s, truncatedXls, u"无法读取 xls 文件"_s},
      {"xls that is text", u"a.xls"_s, "<html>not a workbook</html>", u"无法读取 xls 文件"_s},
      {"unknown type", u"a.pdf"_s, "%PDF-1.4", u"不支持的文件类型，请选择 xlsx、xls 或 csv 文件"_s},
      {"too long csv cell", u"a.csv"_s, "a\n" + QByteArray(40000, 'x'),
       u"工作表「a」的单元格 A2 超过 32767 个字符，无法导入"_s},
      {"too many csv columns", u"a.csv"_s, QByteArray(600, ','),
       u"工作表「a」超过 512 列，无法导入"_s},
      {"more csv rows than a spreadsheet holds", u"a.csv"_s, moreRowsThanAGrid,
       u"工作表「a」超过 1048576 行，无法导入"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto result = importSpreadsheet(c.fileName, c.bytes);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().startsWith(c.message)) << result.error().toStdString();
  }
}

// A sheet of exactly 100 000 data rows of the product label's six columns (header included it
// is one row more) imports whole, values intact, repeated values and unique ones alike: as CSV,
// and as the xlsx our own export writes of it (shared strings, streamed).
TEST(SpreadsheetReaders, HundredThousandDataRowsImport) {
  QByteArray csv = "品名,规格,批号,生产日期,条码,二维码\n";
  for (int i = 1; i <= 100000; ++i)
    csv += "产品" + QByteArray::number(i % 50) + ",500ml,B" + QByteArray::number(20260000 + i) +
           ",2026-01-01,690" + QByteArray::number(1000000000 + i) + ",https://e.example/p/" +
           QByteArray::number(i) + "\n";
  auto imported = importSpreadsheet(u"rows.csv"_s, csv);
  ASSERT_TRUE(imported) << imported.error().toStdString();
  auto workbook = exportDataWorkbook(imported.value().source);
  ASSERT_TRUE(workbook) << workbook.error().toStdString();
  auto fromXlsx = importSpreadsheet(u"rows.xlsx"_s, workbook.value());
  ASSERT_TRUE(fromXlsx) << fromXlsx.error().toStdString();
  for (const DataSource* source : {&imported.value().source, &fromXlsx.value().source}) {
    ASSERT_EQ(source->rows.size(), 100000);
    EXPECT_EQ(source->columns.size(), 6);
    const QList<DataRow> rows = mergedRows(*source);
    EXPECT_EQ(rows.last().value(u"批号"_s), u"B20360000"_s);
    EXPECT_EQ(rows.last().value(u"二维码"_s), u"https://e.example/p/100000"_s);
    EXPECT_EQ(rows[49].value(u"品名"_s), u"产品0"_s);
    EXPECT_EQ(rows[50].value(u"品名"_s), u"产品1"_s);
  }
}

// How cells find their place in a streamed worksheet: by their references, by order where
// references are missing, a later cell over an earlier one, prefixed names; markup outside
// the first sheetData is not cells.
TEST(SpreadsheetReaders, XlsxCellsFindTheirPlace) {
  struct Case {
    const char* what;
    QByteArray sheet;  // the whole worksheet part
    QList<QStringList> rows;
  };
  const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
  const Case cases[] = {
      {"rows and cells out of order",
       "<worksheet " + ns +
           "><sheetData>"
           "<row r=\"3\"><c r=\"B3\"><v>6</v></c><c r=\"A3\"><v>5</v></c></row>"
           "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c></row>"
           "</sheetData></worksheet>",
       {list({u"1", u"2"}), list({u"", u""}), list({u"5", u"6"})}},
      {"no references: rows and cells follow each other",
       "<worksheet " + ns +
           "><sheetData><row><c><v>1</v></c><c><v>2</v></c></row>"
           "<row><c r=\"B2\"><v>4</v></c><c><v>5</v></c></row></sheetData></worksheet>",
       {list({u"1", u"2", u""}), list({u"", u"4", u"5"})}},
      {"a later cell at the same place wins",
       "<worksheet " + ns +
           "><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
           "<row r=\"1\"><c r=\"A1\"><v>9</v></c></row></sheetData></worksheet>",
       {list({u"9"})}},
      {"prefixed names, markup around the cells",
       "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
       "<x:sheetPr><x:tabColor rgb=\"FF0000\"/></x:sheetPr><x:sheetData><x:row r=\"1\">"
       "<x:c r=\"A1\" t=\"inlineStr\"><x:is><x:t>甲</x:t></x:is></x:c><x:extLst/>"
       "<x:c r=\"B1\"><x:f>1+1</x:f><x:v>2</x:v></x:c></x:row></x:sheetData>"
       "<x:mergeCells count=\"1\"><x:mergeCell ref=\"A1:B1\"/></x:mergeCells>"
       "<x:sheetData><x:row r=\"5\"><x:c r=\"A5\"><x:v>7</x:v></x:c></x:row></x:sheetData>"
       "</x:worksheet>",
       {list({u"甲", u"2"})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QByteArray package = zipPackage(
        {{u"xl/workbook.xml"_s, "<workbook " + ns +
                                    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/"
                                    "2006/relationships\"><sheets><sheet name=\"Sheet1\" "
                                    "sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
         {u"xl/_rels/workbook.xml.rels"_s,
          "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" "
          "Target=\"worksheets/sheet1.xml\"/></Relationships>"},
         {u"xl/worksheets/sheet1.xml"_s, c.sheet}});
    auto book = readXlsx(package);
    ASSERT_TRUE(book) << book.error().toStdString();
    const Worksheet& sheet = book.value().sheets.at(0);
    QList<QStringList> rows;
    for (const QList<SheetCell>& row : sheet.rows) {
      QStringList texts;
      for (const SheetCell& cell : row) texts.append(cell.text);
      rows.append(texts);
    }
    EXPECT_EQ(rows, c.rows);
  }
}
