// Label row records for previews and jobs.
#include "data/label_row.h"

#include "data/master_detail.h"

#include <algorithm>
#include <cmath>

namespace kestrel::data {

// Builds the per-label records that placeholders read. previewRowRecord gives the canvas one
// merged row, stamped as label 1 of 1. jobRowRecords expands the chosen rows into one record per
// printed copy, with running index, total, row and copy numbers. rowRecordNumber reads those
// position fields back as integers, defaulting to 1.
int rowRecordNumber(const std::optional<LabelRowRecord>& record, const QString& field) {
  if (!record) return 1;
  bool ok = false;
  const double value = record->value(field).trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(value) || value == 0) return 1;
  // Clamped so the cast to int cannot overflow; a fraction truncates toward zero, so "2.7" reads
  // as 2.
  return static_cast<int>(std::clamp(value, -2.0e9, 2.0e9));
}

std::optional<LabelRowRecord> previewRowRecord(const std::optional<DataSource>& source,
                                               int previewRow) {
  if (!source || source->rows.isEmpty()) return std::nullopt;
  // An out-of-range previewRow snaps to the nearest end: 7 with 5 rows shows index 4, labelled row
  // 5.
  const qsizetype index = std::clamp<qsizetype>(previewRow, 0, source->rows.size() - 1);
  LabelRowRecord record = mergedRow(*source, index);
  record.set(kIndexField, QString::number(index + 1));
  record.set(kTotalField, QString::number(source->rows.size()));
  record.set(kRowField, QString::number(index + 1));
  record.set(kCopyField, QStringLiteral("1"));
  record.set(kCopiesField, QStringLiteral("1"));
  return record;
}

QList<LabelRowRecord> jobRowRecords(const std::optional<QList<DataRow>>& rows, int copies,
                                    int rowsBefore) {
  const int c = std::max(1, copies);
  // Without rows a single empty row is used, so copies 3 still yields three records, each with
  // __row 1.
  const QList<DataRow> dataRows = rows ? *rows : QList<DataRow>{DataRow{}};
  const qsizetype total = dataRows.size() * c;
  QList<LabelRowRecord> records;
  records.reserve(total);
  qsizetype index = 0;
  for (qsizetype r = 0; r < dataRows.size(); ++r) {
    for (int copy = 1; copy <= c; ++copy) {
      LabelRowRecord record = dataRows[r];
      record.set(kIndexField, QString::number(++index));
      record.set(kTotalField, QString::number(total));
      // __row counts across the whole source: with rowsBefore 10, the second row of the range (r
      // 1) is row 12.
      record.set(kRowField, QString::number(rows ? rowsBefore + r + 1 : 1));
      record.set(kCopyField, QString::number(copy));
      record.set(kCopiesField, QString::number(c));
      records.append(record);
    }
  }
  return records;
}

}  // namespace kestrel::data
