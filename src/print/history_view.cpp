// Print history texts, search, summary and spreadsheet export.
#include "print/history_view.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace kestrel::print {
namespace {

// Export column widths are the longest cell plus 2, clamped to the range 10–60.
constexpr qsizetype kMinWidth = 10;
constexpr qsizetype kMaxWidth = 60;

// Counts code points rather than UTF-16 units, so a character outside the BMP counts once, not
// twice.
qsizetype displayLength(const QString& text) {
  return text.toUcs4().size();
}

}  // namespace

QString historyModeLabel(const QString& mode) {
  if (mode == u"driver") return QStringLiteral("驱动打印");
  if (mode == u"zpl") return QStringLiteral("ZPL 直发");
  if (mode == u"tspl") return QStringLiteral("TSPL 直发");
  if (mode == u"pdf") return QStringLiteral("导出 PDF");
  return mode;
}

// Parses ISO text with milliseconds and shows it in local time. Text that does not parse is
// returned unchanged.
QString historyDisplayTime(const QString& at) {
  const QDateTime time = QDateTime::fromString(at, Qt::ISODateWithMs);
  if (!time.isValid()) return at;
  return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Rounds to tenths of a second. 1234 ms gives round(12.34) = 12, which becomes 1.2. 1250 ms gives
// round(12.5) = 13, which becomes 1.3.
double historySeconds(qint64 durationMs) {
  return std::round(double(durationMs) / 100.0) / 10.0;
}

// Zero and non-finite values print as "0". Otherwise up to 15 significant digits are shown without
// trailing zeros, so 60.0 prints as "60" and 1.5 as "1.5".
QString historyNumber(double value) {
  if (value == 0 || !std::isfinite(value)) return QStringLiteral("0");
  return QString::number(value, 'g', 15);
}

QString historyDuration(qint64 durationMs) {
  return historyNumber(historySeconds(durationMs)) + QStringLiteral(" 秒");
}

// A record matches when any of the six fields contains the trimmed, lower-cased query. The mode
// and time are matched as displayed, not as stored. An empty query returns every record.
QList<HistoryRecord> filterHistory(const QList<HistoryRecord>& records, const QString& query) {
  const QString q = query.trimmed().toLower();
  if (q.isEmpty()) return records;
  QList<HistoryRecord> kept;
  for (const HistoryRecord& r : records) {
    const QString fields[] = {
        r.templateName,          r.printer, r.dataSource, r.message, historyModeLabel(r.mode),
        historyDisplayTime(r.at)};
    if (std::any_of(std::begin(fields), std::end(fields),
                    [&](const QString& field) { return field.toLower().contains(q); }))
      kept.append(r);
  }
  return kept;
}

// Label counts add up only over successful records. The failure part appears only when at least
// one record failed.
QString historySummary(const QList<HistoryRecord>& records) {
  qsizetype ok = 0;
  qint64 labels = 0;
  for (const HistoryRecord& r : records) {
    if (!r.ok()) continue;
    ++ok;
    labels += r.labels;
  }
  QString summary =
      QStringLiteral("%1 条 · 成功 %2 次 / %3 张").arg(records.size()).arg(ok).arg(labels);
  if (const qsizetype failed = records.size() - ok; failed > 0)
    summary += QStringLiteral(" · 失败 %1 次").arg(failed);
  return summary;
}

// Driver and PDF records show their render dpi. Others show the printer dpi and darkness. Offsets
// are left out for PDF records.
QString historySettingsText(const HistoryRecord& r) {
  const PrintSettings& s = r.settings;
  QString line = r.mode == u"driver" || r.mode == u"pdf"
                     ? QString::number(s.dpi) + QStringLiteral(" dpi")
                     : QString::number(s.printerDpi) + QStringLiteral(" dpi · 浓度 ") +
                           QString::number(s.darkness);
  if (r.mode != u"pdf")
    line += QStringLiteral(" · 偏移 ") + historyNumber(s.offsetXMm) + QStringLiteral(" / ") +
            historyNumber(s.offsetYMm) + QStringLiteral(" mm");
  return line;
}

// The output path goes on its own line, and only when it is present and non-empty.
QString historyResultText(const HistoryRecord& r) {
  if (!r.outputPath || r.outputPath->isEmpty()) return r.message;
  return r.message + u'\n' + *r.outputPath;
}

QList<QPair<QString, QString>> historyDetailFields(const HistoryRecord& r) {
  QString output = historyModeLabel(r.mode);
  if (!r.printer.isEmpty()) output += QStringLiteral(" · ") + r.printer;
  QString rows = r.rowsText;
  if (!r.dataSource.isEmpty()) rows += QStringLiteral(" · ") + r.dataSource;
  return {
      {QStringLiteral("时间"), historyDisplayTime(r.at)},
      {QStringLiteral("标签尺寸"), historyNumber(r.widthMm) + QStringLiteral(" × ") +
                                       historyNumber(r.heightMm) + QStringLiteral(" mm")},
      {QStringLiteral("输出方式"), output},
      {QStringLiteral("数据"), rows},
      {QStringLiteral("数量"),
       QStringLiteral("每张 %1 份，共 %2 张，%3 页").arg(r.copies).arg(r.labels).arg(r.pages)},
      {QStringLiteral("设置"), historySettingsText(r)},
      {QStringLiteral("结果"), historyResultText(r)},
      {QStringLiteral("用时"), historyDuration(r.durationMs)},
  };
}

data::ExportSheet historyExportSheet(const QList<HistoryRecord>& records) {
  data::ExportSheet sheet;
  sheet.name = QStringLiteral("打印记录");
  sheet.header = {
      QStringLiteral("时间"),     QStringLiteral("模板"),     QStringLiteral("尺寸(mm)"),
      QStringLiteral("输出方式"), QStringLiteral("打印机"),   QStringLiteral("数据范围"),
      QStringLiteral("数据源"),   QStringLiteral("每张份数"), QStringLiteral("标签张数"),
      QStringLiteral("页数"),     QStringLiteral("结果"),     QStringLiteral("说明"),
      QStringLiteral("用时(秒)")};
  sheet.cutLongTexts = true;
  // The flags mark copies, labels, pages and seconds as numeric. They must stay aligned with the
  // header and with the field order in each row.
  sheet.numericColumns = {false, false, false, false, false, false, false,
                          true,  true,  true,  false, false, true};
  for (const HistoryRecord& r : records) {
    QString message = r.message;
    if (r.outputPath && !r.outputPath->isEmpty())
      message += QStringLiteral("（") + *r.outputPath + QStringLiteral("）");
    sheet.rows.append({historyDisplayTime(r.at), r.templateName,
                       historyNumber(r.widthMm) + QStringLiteral("×") + historyNumber(r.heightMm),
                       historyModeLabel(r.mode), r.printer, r.rowsText, r.dataSource,
                       QString::number(r.copies), QString::number(r.labels),
                       QString::number(r.pages),
                       r.ok() ? QStringLiteral("成功") : QStringLiteral("失败"), message,
                       historyNumber(historySeconds(r.durationMs))});
  }
  // For example, a column whose longest cell is 5 characters gets 7, clamped up to 10. A longest
  // cell of 70 gives 72, clamped down to 60.
  for (qsizetype c = 0; c < sheet.header.size(); ++c) {
    qsizetype longest = displayLength(sheet.header[c]);
    for (const QStringList& row : sheet.rows) longest = std::max(longest, displayLength(row[c]));
    sheet.widths.append(double(std::clamp(longest + 2, kMinWidth, kMaxWidth)));
  }
  return sheet;
}

host::Result<QByteArray> exportHistoryWorkbook(const QList<HistoryRecord>& records) {
  return data::writeWorkbook({historyExportSheet(records)});
}

// The date is supplied by the caller, so the name depends on whichever day it passes in.
QString historyExportFileName(const QDate& utcDate) {
  return QStringLiteral("打印记录-") + utcDate.toString(QStringLiteral("yyyy-MM-dd")) +
         QStringLiteral(".xlsx");
}

}  // namespace kestrel::print
