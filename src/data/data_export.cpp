// xlsx export over libxlsxwriter. The writer works on a file, so the workbook is written to a
// private temporary folder and read back.
#include "data/data_export.h"

#include "data/column_names.h"
#include "data/master_detail.h"

#include <xlsxwriter.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <optional>

namespace kestrel::data {

namespace {

// Sheet names are cut to this many UTF-16 units before they are written.
constexpr int kMaxSheetNameLength = 31;
// This counts all rows of a sheet, so the header row plus the data rows must fit within it.
constexpr qsizetype kMaxWorkbookRows = 1048576;

// Counts code points, so a character outside the Basic Multilingual Plane counts once rather than
// as two UTF-16 units.
qsizetype displayLength(const QString& text) {
  return text.toUcs4().size();
}

// Widths of the data export: longest of header and cells plus 2, within 10 … 60.
QList<double> dataWidths(const QStringList& header, const QList<QStringList>& rows) {
  QList<double> widths;
  for (qsizetype c = 0; c < header.size(); ++c) {
    qsizetype longest = displayLength(header[c]);
    for (const QStringList& row : rows)
      if (c < row.size()) longest = std::max(longest, displayLength(row[c]));
    // For example, a 2-character header whose longest cell has 20 characters gets width 22, while
    // a column whose texts are at most 3 long gets the minimum of 10.
    widths.append(std::clamp<double>(double(longest + 2), 10, 60));
  }
  return widths;
}

// Each row is projected onto the header's columns in header order; values in columns the header
// lacks are dropped.
ExportSheet dataSheet(const QString& name, const QStringList& header, const QList<DataRow>& rows) {
  ExportSheet sheet;
  sheet.name = name;
  sheet.header = header;
  for (const DataRow& row : rows) {
    QStringList line;
    for (const QString& c : header) line.append(row.value(c));
    sheet.rows.append(line);
  }
  sheet.widths = dataWidths(sheet.header, sheet.rows);
  return sheet;
}

ExportSheet headerSheet(const QString& name, const QStringList& header,
                        const document::StringMap& defaults) {
  ExportSheet sheet;
  sheet.name = name;
  sheet.header = header;
  QStringList line;
  for (const QString& v : header) {
    line.append(defaults.value(v));
    // The width depends on the header text only, never on the default value: a 6-character header
    // gets 16, and short headers get at least 12.
    sheet.widths.append(std::max<double>(12, 2.0 * double(displayLength(v)) + 4));
  }
  sheet.rows.append(line);
  return sheet;
}

// Text that does not parse, and parsed infinities or NaN, give nothing, so such a cell is written
// as text.
std::optional<double> numericCell(const QString& text) {
  bool ok = false;
  const double value = text.toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

QString writeFailure(const QString& cause) {
  return QStringLiteral("导出 Excel 失败：") + cause;
}

}  // namespace

QList<ExportSheet> dataExportSheets(const DataSource& source) {
  // Without master data the export is a single sheet with the source's own columns.
  if (!source.master) return {dataSheet(QStringLiteral("数据"), source.columns, source.rows)};
  const MasterTable& master = *source.master;
  const QStringList linked = linkedColumns(source);
  // The detail sheet starts with the master key and then adds the source columns, followed by any
  // further keys found in the rows. Duplicates and linked columns are skipped.
  QStringList detail{master.key};
  auto add = [&](const QString& c) {
    if (!detail.contains(c) && !linked.contains(c)) detail.append(c);
  };
  for (const QString& c : source.columns) add(c);
  for (const DataRow& row : source.rows)
    for (const auto& entry : row) add(entry.first);
  return {dataSheet(QStringLiteral("型号"), master.columns, master.rows),
          dataSheet(QStringLiteral("打印明细"), detail, source.rows)};
}

QList<ExportSheet> headerTemplateSheets(const QStringList& variables,
                                        const document::StringMap& defaults) {
  const auto key = keyColumn(variables);
  // With no key column among the variables, one sheet holds them all. Otherwise the key leads both
  // sheets, and every other variable goes to exactly one of them according to `isBatchLike`.
  if (!key) return {headerSheet(QStringLiteral("数据"), variables, defaults)};
  QStringList model{*key}, batch{*key};
  for (const QString& v : variables) {
    if (v == *key) continue;
    (isBatchLike(v) ? batch : model).append(v);
  }
  return {headerSheet(QStringLiteral("型号"), model, defaults),
          headerSheet(QStringLiteral("打印明细"), batch, defaults)};
}

QString fitCellText(const QString& text) {
  if (text.size() <= kMaxCellTextLength) return text;
  qsizetype end = kMaxCellTextLength;
  // `text.size()` exceeds the limit, so `text[end]` exists. If a surrogate pair sits at indexes
  // 32766 and 32767, the cut moves back to 32766 units so the pair is not split.
  if (text[end - 1].isHighSurrogate() && text[end].isLowSurrogate()) --end;
  return text.left(end);
}

host::Result<QByteArray> writeWorkbook(const QList<ExportSheet>& sheets) {
  // The temporary folder and the file in it are removed when `dir` goes out of scope, which
  // happens after the bytes have been read.
  QTemporaryDir dir;
  if (!dir.isValid()) return host::fail(writeFailure(QStringLiteral("无法创建临时文件夹")));
  const QString path = dir.filePath(QStringLiteral("export.xlsx"));
  const QByteArray encodedPath = QFile::encodeName(path);

  lxw_workbook* book = workbook_new(encodedPath.constData());
  if (!book) return host::fail(writeFailure(QStringLiteral("无法创建工作簿")));
  lxw_error failure = LXW_NO_ERROR;
  QString problem;
  for (const ExportSheet& sheet : sheets) {
    // The name is cut in UTF-16 units before conversion to UTF-8, so the writer receives at most
    // 31 characters.
    const QByteArray name = sheet.name.left(kMaxSheetNameLength).toUtf8();
    lxw_worksheet* ws = workbook_add_worksheet(book, name.constData());
    // A worksheet the writer refuses ends the loop with a message naming the sheet. The workbook
    // is still closed below.
    if (!ws) {
      problem = QStringLiteral("工作表名称「%1」无效").arg(sheet.name);
      break;
    }
    // The `+ 1` accounts for the header row written at row 0.
    if (sheet.rows.size() + 1 > kMaxWorkbookRows) {
      problem = QStringLiteral("行数超过 Excel 上限");
      break;
    }
    for (qsizetype c = 0; c < sheet.widths.size(); ++c)
      worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), sheet.widths[c], nullptr);
    // Writing stops at the first failing cell. Empty values are skipped, so no blank cells are
    // written. Row 0 is the header and is always text, even in a numeric column.
    auto write = [&](qsizetype r, const QStringList& values) {
      for (qsizetype c = 0; c < values.size() && failure == LXW_NO_ERROR; ++c) {
        if (values[c].isEmpty()) continue;
        const bool numeric = r > 0 && c < sheet.numericColumns.size() && sheet.numericColumns[c];
        // A cell in a numeric column that does not read as a number falls through to the text
        // branch.
        if (const auto value = numeric ? numericCell(values[c]) : std::nullopt) {
          failure = worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), *value, nullptr);
        } else {
          // Where the sheet allows it, one over-long text must not cost the whole workbook.
          const QByteArray text =
              (sheet.cutLongTexts ? fitCellText(values[c]) : values[c]).toUtf8();
          failure =
              worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), text.constData(), nullptr);
        }
        // `r + 1` turns the zero-based row into the row number Excel shows, with the header as row
        // 1.
        if (failure != LXW_NO_ERROR)
          problem = QStringLiteral("工作表「%1」第 %2 行：%3")
                        .arg(sheet.name)
                        .arg(r + 1)
                        .arg(QString::fromUtf8(lxw_strerror(failure)));
      }
    };
    write(0, sheet.header);
    for (qsizetype r = 0; r < sheet.rows.size() && failure == LXW_NO_ERROR; ++r)
      write(r + 1, sheet.rows[r]);
    if (failure != LXW_NO_ERROR) break;
  }
  // Closing writes the file and frees the workbook in every case.
  const lxw_error closed = workbook_close(book);
  // A problem found in the loop is reported in preference to the close result, so the message
  // names the actual cause.
  if (!problem.isEmpty()) return host::fail(writeFailure(problem));
  if (closed != LXW_NO_ERROR)
    return host::fail(writeFailure(QString::fromUtf8(lxw_strerror(closed))));

  QFile file(path);
  // The xlsx bytes are read back from the file the writer produced, before `dir` removes it.
  if (!file.open(QIODevice::ReadOnly)) return host::fail(writeFailure(file.errorString()));
  return file.readAll();
}

host::Result<QByteArray> exportDataWorkbook(const DataSource& source) {
  return writeWorkbook(dataExportSheets(source));
}

host::Result<QByteArray> exportHeaderTemplate(const QStringList& variables,
                                              const document::StringMap& defaults) {
  return writeWorkbook(headerTemplateSheets(variables, defaults));
}

QString dataExportFileName(const QString& templateName) {
  // Only a name that is entirely whitespace is replaced; any other name is used untrimmed.
  const QString base = templateName.trimmed().isEmpty() ? QStringLiteral("标签") : templateName;
  return base + QStringLiteral("-数据.xlsx");
}

QString headerTemplateFileName(const QString& templateName) {
  const QString base = templateName.trimmed().isEmpty() ? QStringLiteral("标签") : templateName;
  return base + QStringLiteral("-数据模板.xlsx");
}

}  // namespace kestrel::data
