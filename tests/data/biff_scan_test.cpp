// The BIFF8 record scan behind the xls reader: formula results of every kind (including a text
// result split by a CONTINUE record and one separated from its formula by a shared-formula
// record), number formats through the format records, and damaged streams.
#include "data/biff_scan.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kestrel::data {
namespace {

void put16(QByteArray& out, int value) {
  out.append(char(value & 0xFF)).append(char(value >> 8 & 0xFF));
}

void put32(QByteArray& out, quint32 value) {
  put16(out, int(value & 0xFFFF));
  put16(out, int(value >> 16));
}

QByteArray record(int type, const QByteArray& data) {
  QByteArray out;
  put16(out, type);
  put16(out, int(data.size()));
  return out + data;
}

QByteArray bof() {
  QByteArray d;
  put16(d, 0x0600);
  put16(d, 0x0010);
  return record(0x0809, d + QByteArray(12, '\0'));
}

QByteArray eof() {
  return record(0x000A, {});
}

// A FORMULA record with an 8-byte result and a one-token formula.
QByteArray formula(int row, int column, int xf, const QByteArray& value) {
  QByteArray d;
  put16(d, row);
  put16(d, column);
  put16(d, xf);
  d += value;
  put16(d, 0);       // flags
  put32(d, 0);       // chain
  put16(d, 1);       // token bytes
  d.append('\x1C');  // tErr-like filler; the scan never reads tokens
  return record(0x0006, d);
}

QByteArray numberValue(double v) {
  QByteArray out(8, '\0');
  std::memcpy(out.data(), &v, 8);
  return out;
}

QByteArray specialValue(int kind, int payload) {
  QByteArray out(8, '\0');
  out[0] = char(kind);
  out[2] = char(payload);
  out[6] = out[7] = char(0xFF);
  return out;
}

QByteArray wideString(const QString& text) {
  QByteArray d;
  put16(d, int(text.size()));
  d.append('\x01');
  for (QChar ch : text) put16(d, ch.unicode());
  return d;
}

// Globals: date system, two cell formats (General, custom "000000", built-in date 14), a
// custom format record and one worksheet whose substream follows the globals.
QByteArray workbook(const QByteArray& sheetRecords, bool date1904 = false) {
  QByteArray globals = bof();
  QByteArray mode;
  put16(mode, date1904 ? 1 : 0);
  globals += record(0x0022, mode);
  QByteArray format;
  put16(format, 164);
  format += [] {
    QByteArray s;
    put16(s, 6);
    s.append('\0');
    s.append("000000");
    return s;
  }();
  globals += record(0x041E, format);
  for (int formatId : {0, 164, 14}) {
    QByteArray xf;
    put16(xf, 0);
    put16(xf, formatId);
    globals += record(0x00E0, xf + QByteArray(16, '\0'));
  }
  QByteArray sheetName;
  sheetName.append(char(2)).append('\x01');
  put16(sheetName, 0x6570);  // 数
  put16(sheetName, 0x636E);  // 据
  // The offset is patched once the globals' length is known.
  QByteArray bound;
  put32(bound, 0);
  bound.append('\0').append('\0');
  bound += sheetName;
  const qsizetype boundAt = globals.size() + 4;
  globals += record(0x0085, bound);
  globals += eof();
  const quint32 offset = quint32(globals.size());
  for (int i = 0; i < 4; ++i) globals[boundAt + i] = char(offset >> (8 * i) & 0xFF);
  return globals + bof() + sheetRecords + eof();
}

TEST(BiffScanTest, FormulaResultsOfEveryKindWithTheirCellFormats) {
  QByteArray sheet;
  sheet += formula(1, 0, 0, numberValue(6901234567892.0));
  sheet += formula(1, 1, 1, numberValue(123));
  sheet += formula(1, 2, 2, numberValue(46053));  // 2026-01-31 in the 1900 system
  sheet += formula(1, 3, 0, specialValue(1, 1));
  sheet += formula(1, 4, 0, specialValue(2, 0x07));
  sheet += formula(1, 5, 0, specialValue(3, 0));
  // A text result: shared-formula record in between, then the STRING record split by CONTINUE.
  sheet += formula(1, 6, 0, specialValue(0, 0));
  sheet += record(0x04BC, QByteArray(10, '\0'));
  QByteArray text = wideString(QStringLiteral("苹果汁"));
  const QByteArray head = text.left(3 + 2 * 2);  // count, option byte and two characters
  QByteArray tail(1, '\x01');
  tail += text.mid(head.size());
  sheet += record(0x0207, head) + record(0x003C, tail);
  // A text result whose STRING record is missing.
  sheet += formula(1, 7, 0, specialValue(0, 0));
  QByteArray number;
  put16(number, 2);
  put16(number, 0);
  put16(number, 1);
  sheet += record(0x0203, number + numberValue(45));

  auto scan = scanBiffStream(workbook(sheet));
  ASSERT_TRUE(scan) << scan.error().toStdString();
  ASSERT_TRUE(scan.value().sheets.contains(QStringLiteral("数据")));
  const BiffSheet& cells = scan.value().sheets[QStringLiteral("数据")];
  struct Case {
    int column;
    SheetCell::Kind kind;
    const char16_t* text;
  };
  const Case cases[] = {
      {0, SheetCell::Kind::Number, u"6901234567892"}, {1, SheetCell::Kind::Number, u"000123"},
      {2, SheetCell::Kind::Date, u"2026-01-31"},      {3, SheetCell::Kind::Boolean, u"TRUE"},
      {4, SheetCell::Kind::Error, u"#DIV/0!"},        {5, SheetCell::Kind::Empty, u""},
      {6, SheetCell::Kind::Text, u"苹果汁"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    const auto it = cells.cells.constFind(biffCellKey(1, c.column));
    ASSERT_NE(it, cells.cells.cend());
    ASSERT_TRUE(it->formula.has_value());
    const SheetCell cell = scan.value().formulaCell(*it->formula, it->xf);
    EXPECT_EQ(cell.kind, c.kind);
    EXPECT_EQ(cell.text, QString::fromUtf16(c.text));
  }
  EXPECT_EQ(cells.cells.value(biffCellKey(1, 7)).formula->kind, BiffFormulaResult::Kind::Missing);
  // A plain number cell carries its format record for the reader.
  EXPECT_EQ(cells.cells.value(biffCellKey(2, 0)).xf, 1);
  EXPECT_FALSE(cells.cells.value(biffCellKey(2, 0)).formula.has_value());
}

TEST(BiffScanTest, The1904DateSystemShiftsDates) {
  auto scan = scanBiffStream(workbook(formula(0, 0, 2, numberValue(0)), true));
  ASSERT_TRUE(scan);
  const auto& info = scan.value().sheets.first().cells.value(biffCellKey(0, 0));
  EXPECT_EQ(scan.value().formulaCell(*info.formula, info.xf).text, QStringLiteral("1904-01-01"));
}

TEST(BiffScanTest, DamagedStreamsFailWithAMessage) {
  const QByteArray good = workbook(formula(0, 0, 0, numberValue(1)));
  QByteArray badOffset = good;
  // BOUNDSHEET's offset field pointing past the end of the stream.
  const qsizetype at = badOffset.indexOf(QByteArray::fromHex("8500"));
  for (int i = 0; i < 4; ++i) badOffset[at + 4 + i] = char(0x7F);
  const QByteArray cases[] = {
      good.left(good.size() - 10),                               // record running past the end
      QByteArray("not a workbook at all"),                       // no BOF
      badOffset, workbook(record(0x0006, QByteArray(5, '\0'))),  // formula record too short
  };
  for (const auto& bytes : cases) {
    auto scan = scanBiffStream(bytes);
    ASSERT_FALSE(scan);
    EXPECT_TRUE(scan.error().startsWith(QStringLiteral("无法读取 xls 文件")));
  }
  EXPECT_FALSE(readWorkbookStream(QByteArray("plain text, no container")));
}

}  // namespace
}  // namespace kestrel::data
