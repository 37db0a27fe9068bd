// The values of one printed label: column name to text, plus the system fields `__index`,
// `__total`, `__row`, `__copy`, `__copies` and one `__ctr_<name>` per counter.
#pragma once

#include "data/data_source.h"

#include <optional>

namespace kestrel::data {

using LabelRowRecord = document::StringMap;

inline const QString kIndexField = QStringLiteral("__index");
inline const QString kTotalField = QStringLiteral("__total");
inline const QString kRowField = QStringLiteral("__row");
inline const QString kCopyField = QStringLiteral("__copy");
inline const QString kCopiesField = QStringLiteral("__copies");
inline const QString kCounterFieldPrefix = QStringLiteral("__ctr_");

// A position field read as a number: missing, zero or non-numeric reads as 1.
int rowRecordNumber(const std::optional<LabelRowRecord>& record, const QString& field);

// The record shown on the canvas: the merged row at `previewRow` as label 1 of 1 with its row
// number; nothing without data rows.
std::optional<LabelRowRecord> previewRowRecord(const std::optional<DataSource>& source,
                                               int previewRow);

// One record per printed label, copies of a row consecutive. `rows` are the merged rows of the
// chosen range, `rowsBefore` the number of data rows before that range. Without data, each
// copy still gets its position fields (so 序号 counts and counters can number the labels).
QList<LabelRowRecord> jobRowRecords(const std::optional<QList<DataRow>>& rows, int copies,
                                    int rowsBefore = 0);

}  // namespace kestrel::data
