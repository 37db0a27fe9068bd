// Helpers for spreadsheet tests: fixture files, hand-made xlsx packages and table checks.
#pragma once

#include "data/spreadsheet.h"
#include "data/worksheet_table.h"

#include <zip.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kestrel::data::testing {

// The path is KESTREL_FIXTURES/data/<name>. A missing file records a non-fatal failure and yields
// empty bytes, so the test goes on and fails at its own assertions.
inline QByteArray fixtureBytes(const QString& name) {
  QFile file(QStringLiteral(KESTREL_FIXTURES "/data/") + name);
  if (!file.open(QIODevice::ReadOnly)) ADD_FAILURE() << "missing fixture " << name.toStdString();
  return file.readAll();
}

// A zip package holding the given parts, compressed.
inline QByteArray zipPackage(const QList<QPair<QString, QByteArray>>& parts) {
  // libzip writes to a path, so the package goes to a file in a temporary directory that is
  // removed when dir leaves scope, after the bytes have been read back.
  QTemporaryDir dir;
  const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("package.zip")));
  int error = 0;
  zip_t* archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  // If the archive cannot be created, empty bytes are returned, which readers see as a damaged
  // file.
  if (!archive) return {};
  for (const auto& [name, bytes] : parts) {
    // The buffers must live until zip_close; keep copies owned by libzip.
    void* copy = std::malloc(size_t(std::max<qsizetype>(bytes.size(), 1)));
    std::memcpy(copy, bytes.constData(), size_t(bytes.size()));
    zip_source_t* source = zip_source_buffer(archive, copy, zip_uint64_t(bytes.size()), 1);
    const zip_int64_t index =
        zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    // Level 1 is the fastest deflate setting.
    zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE,
                             1);  // fast for big parts
  }
  // The archive only reaches the disk in zip_close, so the file is read after it.
  zip_close(archive);
  QFile file(QString::fromLocal8Bit(path));
  file.open(QIODevice::ReadOnly);
  return file.readAll();
}

// A minimal workbook: one sheet "Sheet1" with the given sheetData content, optional shared
// strings and styles.
inline QByteArray minimalXlsx(const QByteArray& sheetData, const QByteArray& sharedStrings = {},
                              const QByteArray& styles = {}) {
  // rId1 always targets the sheet. rId2 and rId3 are added only when shared strings or styles are
  // given, so the relationships never point at a part that is absent.
  QByteArray rels =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
      "relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
  if (!sharedStrings.isEmpty())
    rels +=
        "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
        "2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>";
  if (!styles.isEmpty())
    rels +=
        "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
        "2006/relationships/styles\" Target=\"styles.xml\"/>";
  rels += "</Relationships>";
  // The workbook, its relationships and the sheet are the parts that every package built here
  // holds, with sheetData wrapped in a worksheet element.
  QList<QPair<QString, QByteArray>> parts = {
      {QStringLiteral("xl/workbook.xml"),
       "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
       "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {QStringLiteral("xl/_rels/workbook.xml.rels"), rels},
      {QStringLiteral("xl/worksheets/sheet1.xml"),
       "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
       "<sheetData>" +
           sheetData + "</sheetData></worksheet>"},
  };
  if (!sharedStrings.isEmpty())
    parts.append({QStringLiteral("xl/sharedStrings.xml"),
                  "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
                      sharedStrings + "</sst>"});
  if (!styles.isEmpty())
    parts.append(
        {QStringLiteral("xl/styles.xml"),
         "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
             styles + "</styleSheet>"});
  return zipPackage(parts);
}

// Every row of the table as its cells in column order.
inline QList<QStringList> tableCells(const DataTable& table) {
  // Cells are taken in table.columns order, so each list lines up with the header.
  QList<QStringList> out;
  for (const auto& row : table.rows) {
    QStringList cells;
    for (const QString& c : table.columns) cells.append(row.value(c));
    out.append(cells);
  }
  return out;
}

}  // namespace kestrel::data::testing
