// Master/detail merge and detection.
#include "data/master_detail.h"

#include "data/column_names.h"

#include <QHash>
#include <QSet>

namespace kestrel::data {

// Keeps model-wide columns in a MasterTable keyed by one column, and per-batch columns in the
// detail rows, then rebuilds full rows on demand. mergeMasterDetail assembles that shape from two
// sheets. detectMaster derives it from one table by grouping rows on the trimmed key. mergedRow
// and mergedRows overlay each detail row with the first master row for its key, and linkedColumns
// reports which columns come from the master. Keys are compared after trimming, so " A1" and "A1"
// join.
host::Result<DataSource> mergeMasterDetail(const DataTable& master, const DataTable& detail) {
  QString key;
  // The key comes from the master's key-like column, else the detail's, else the master's first
  // column; the failure is reached only when no key column is found and the master has no columns.
  if (auto k = keyColumn(master.columns))
    key = *k;
  else if (auto d = keyColumn(detail.columns))
    key = *d;
  else if (!master.columns.isEmpty())
    key = master.columns.first();
  else
    return host::fail(QStringLiteral("表格为空"));

  MasterTable table;
  table.key = key;
  table.columns = master.columns;
  // A key found only in the detail sheet becomes the first master column.
  if (!table.columns.contains(key)) table.columns.prepend(key);
  table.rows = master.rows;

  DataSource source;
  source.columns = detail.columns;
  // Source columns list the detail columns first, then master columns the detail lacks, without
  // duplicates.
  for (const QString& c : table.columns)
    if (!source.columns.contains(c)) source.columns.append(c);

  for (const DataRow& row : detail.rows) {
    DataRow kept;
    for (const QString& c : detail.columns)
      if (c == key || !table.columns.contains(c)) kept.set(c, row.value(c));
    // Rows without the key column get an empty key, which mergeWith returns unmerged.
    if (!kept.contains(key)) kept.set(key, QString());
    source.rows.append(kept);
  }
  source.master = std::move(table);
  return source;
}

DataSource detectMaster(const DataSource& source) {
  if (source.master) return source;
  const auto key = keyColumn(source.columns);
  if (!key) return source;

  // Groups by trimmed key, in order of first appearance.
  QStringList order;
  QHash<QString, QList<qsizetype>> groups;
  for (qsizetype i = 0; i < source.rows.size(); ++i) {
    const QString k = source.rows[i].value(*key).trimmed();
    // Rows with a blank key join no group; they are later copied through with all their columns.
    if (k.isEmpty()) continue;
    auto& members = groups[k];
    if (members.isEmpty()) order.append(k);
    members.append(i);
  }
  bool repeated = false;
  // A split needs some key on two or more rows; with every key unique the source is returned
  // unchanged.
  for (const auto& members : groups)
    if (members.size() >= 2) repeated = true;
  if (!repeated) return source;

  QStringList masterColumns, detailColumns;
  for (const QString& column : source.columns) {
    if (column == *key) continue;
    // Batch-like columns are always detail; any other column turns detail once one group shows two
    // distinct non-blank values. Blanks do not count, so a group holding "X" and blank keeps the
    // column in the master.
    bool varies = isBatchLike(column);
    for (auto it = groups.cbegin(); !varies && it != groups.cend(); ++it) {
      QSet<QString> values;
      for (qsizetype i : it.value()) {
        const QString v = source.rows[i].value(column).trimmed();
        if (!v.isEmpty()) values.insert(v);
      }
      varies = values.size() >= 2;
    }
    (varies ? detailColumns : masterColumns).append(column);
  }
  // Every non-key column varies, so there is nothing to move.
  if (masterColumns.isEmpty()) return source;

  MasterTable master;
  master.key = *key;
  master.columns = QStringList{*key} + masterColumns;
  for (const QString& k : order) {
    DataRow row;
    row.set(*key, k);
    for (const QString& column : masterColumns) {
      QString first;
      // Each master cell takes the first non-blank value in its group in row order: rows with
      // blank, "X", "Y" give "X".
      for (qsizetype i : groups[k]) {
        first = source.rows[i].value(column).trimmed();
        if (!first.isEmpty()) break;
      }
      row.set(column, first);
    }
    master.rows.append(row);
  }

  DataSource out = source;
  out.rows.clear();
  for (const DataRow& row : source.rows) {
    // No master row can complete a blank-key row, so it keeps every column.
    if (row.value(*key).trimmed().isEmpty()) {
      out.rows.append(row);
      continue;
    }
    DataRow kept;
    for (const auto& [column, value] : row)
      if (column == *key || detailColumns.contains(column)) kept.set(column, value);
    out.rows.append(kept);
  }
  out.master = std::move(master);
  return out;
}

namespace {

// First master row of each trimmed key.
QHash<QString, const DataRow*> masterIndex(const MasterTable& master) {
  // The stored pointers point into master.rows, so the index is usable only while that MasterTable
  // lives unchanged.
  QHash<QString, const DataRow*> index;
  for (const DataRow& row : master.rows) {
    const QString key = row.value(master.key).trimmed();
    // For a duplicate key the first row wins and later ones are ignored.
    if (!index.contains(key)) index.insert(key, &row);
  }
  return index;
}

DataRow mergeWith(const DataRow& row, const MasterTable& master,
                  const QHash<QString, const DataRow*>& index) {
  const QString key = row.value(master.key).trimmed();
  // A blank key, or a key the master lacks, returns the row as it is.
  if (key.isEmpty()) return row;
  const DataRow* m = index.value(key);
  if (!m) return row;
  DataRow merged = row;
  for (const auto& [column, value] : *m)
    if (column != master.key && !value.trimmed().isEmpty()) merged.set(column, value);
  return merged;
}

}  // namespace

DataRow mergedRow(const DataSource& source, qsizetype index) {
  // An out-of-range index gives an empty row.
  if (index < 0 || index >= source.rows.size()) return {};
  if (!source.master) return source.rows[index];
  // The index is built for this single lookup; mergedRows builds it once for all rows.
  return mergeWith(source.rows[index], *source.master, masterIndex(*source.master));
}

QList<DataRow> mergedRows(const DataSource& source) {
  if (!source.master) return source.rows;
  QList<DataRow> out;
  out.reserve(source.rows.size());
  const auto index = masterIndex(*source.master);
  for (const DataRow& row : source.rows) out.append(mergeWith(row, *source.master, index));
  return out;
}

QStringList linkedColumns(const DataSource& source) {
  QStringList out;
  if (!source.master) return out;
  for (const QString& c : source.master->columns)
    if (c != source.master->key) out.append(c);
  return out;
}

}  // namespace kestrel::data
