// Cell edit.
#include "data/cell_edit.h"

#include "data/master_detail.h"

namespace kestrel::data {

// Returns an edited copy and leaves the source as it is. An out-of-range index, or text equal to
// what the merged row already shows for that column, returns the source unchanged.
DataSource editCell(const DataSource& source, qsizetype rowIndex, const QString& column,
                    const QString& text) {
  if (rowIndex < 0 || rowIndex >= source.rows.size()) return source;
  if (mergedRow(source, rowIndex).value(column) == text) return source;

  DataSource out = source;
  const QString key = out.master ? out.rows[rowIndex].value(out.master->key).trimmed() : QString();
  // Only a column the master already lists goes to the master, and only when the row has a
  // non-blank key. Editing the key column itself changes just this row, which relinks it to
  // another master row.
  if (out.master && !key.isEmpty() && column != out.master->key &&
      out.master->columns.contains(column)) {
    MasterTable& master = *out.master;
    DataRow* target = nullptr;
    for (DataRow& row : master.rows)
      if (row.value(master.key).trimmed() == key) {
        target = &row;
        break;
      }
    // No master row carries this key yet, so one is appended holding only the key. The pointer is
    // taken after the append, when the row has settled in the list.
    if (!target) {
      DataRow row;
      row.set(master.key, key);
      master.rows.append(row);
      target = &master.rows.last();
    }
    target->set(column, text);
    if (!master.columns.contains(column)) master.columns.append(column);
    // The row's own value would show through a blank master value; keep the two in step.
    if (out.rows[rowIndex].contains(column)) out.rows[rowIndex].set(column, text);
  } else {
    out.rows[rowIndex].set(column, text);
  }
  if (!out.columns.contains(column)) out.columns.append(column);
  return out;
}

}  // namespace kestrel::data
