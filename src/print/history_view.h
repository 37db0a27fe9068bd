// How print history records are shown, searched, summed up and exported: the texts of the
// history window, `kestrel-cli history` and the spreadsheet export, all in one place.
#pragma once

#include "data/data_export.h"
#include "print/print_history.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

namespace kestrel::print {

// "驱动打印", "ZPL 直发", "TSPL 直发", "导出 PDF"; an unknown mode as stored.
QString historyModeLabel(const QString& mode);
// Local time as YYYY-MM-DD HH:MM:SS; a value that is not a time is shown as stored.
QString historyDisplayTime(const QString& at);
// "1.2 秒": tenths of a second.
QString historyDuration(qint64 durationMs);
double historySeconds(qint64 durationMs);
// Numbers as people write them: 50, 50.8, -1.5.
QString historyNumber(double value);

// The records whose template name, printer, data source, message, mode label or displayed
// time contains the trimmed, lower-cased query (all of them for an empty query).
QList<HistoryRecord> filterHistory(const QList<HistoryRecord>& records, const QString& query);

// "3 条 · 成功 2 次 / 12 张 · 失败 1 次".
QString historySummary(const QList<HistoryRecord>& records);

inline const QString kHistoryEmptyText =
    QStringLiteral("还没有打印记录。每次打印或导出 PDF 后，这里会记一条。");

// The detail pane's fields in order: 时间, 标签尺寸, 输出方式, 数据, 数量, 设置, 结果, 用时.
QList<QPair<QString, QString>> historyDetailFields(const HistoryRecord& record);
// The 设置 line: resolution, then darkness for direct modes and the offsets except for PDF.
QString historySettingsText(const HistoryRecord& record);
// The 结果 text: the message, with the output path on its own line.
QString historyResultText(const HistoryRecord& record);

// The sheet "打印记录" with one row per record in list order; numbers are numeric cells.
data::ExportSheet historyExportSheet(const QList<HistoryRecord>& records);
host::Result<QByteArray> exportHistoryWorkbook(const QList<HistoryRecord>& records);
// "打印记录-YYYY-MM-DD.xlsx" with the UTC date.
QString historyExportFileName(const QDate& utcDate);

}  // namespace kestrel::print
