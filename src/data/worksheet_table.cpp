// Worksheet to table.
#include "data/worksheet_table.h"

#include "data/column_names.h"

#include <QSet>

#include <algorithm>
#include <type_traits>
#include <vector>

namespace kestrel::data {

namespace {

QString cellValueText(const SheetCell& cell) {
  if (cell.kind == SheetCell::Kind::Date) return cell.date.toString(QStringLiteral("yyyy-MM-dd"));
  return cell.text.trimmed();
}

// Cell texts stored compactly: a column whose values repeat (product names, sizes) keeps one
// string per distinct value; any other value gets a string of exactly its length instead of
// the reader's growing buffer. A column is given up on as soon as it turns out mostly distinct,
// so unique columns (batch and serial numbers) cost no lookup table.
class ColumnStrings {
 public:
  QString take(const QString& text) {
    if (text.isEmpty()) return {};
    if (sharing_) {
      ++seen_;
      if (auto it = distinct_.constFind(text); it != distinct_.cend()) return *it;
      if (distinct_.size() >= kProbe && distinct_.size() * 2 > seen_) {
        sharing_ = false;
        distinct_ = {};
      } else {
        const QString kept = tight(text);
        distinct_.insert(kept);
        return kept;
      }
    }
    return tight(text);
  }

 private:
  static QString tight(const QString& text) {
    return text.capacity() == text.size() ? text : QString(text.constData(), text.size());
  }
  static constexpr qsizetype kProbe = 65536;
  QSet<QString> distinct_;
  qsizetype seen_ = 0;
  bool sharing_ = true;
};

bool rowIsBlank(const QList<SheetCell>& row) {
  for (const SheetCell& cell : row)
    if (!cell.isBlank()) return false;
  return true;
}

// Rows of `sheet` from `header` on; `release` empties each worksheet row once it is read.
template <typename Sheet>
std::optional<DataTable> tableOf(Sheet& sheet, bool release) {
  qsizetype header = 0;
  while (header < sheet.rows.size() && rowIsBlank(sheet.rows[header])) ++header;
  if (header == sheet.rows.size()) return std::nullopt;

  DataTable table;
  table.sheetName = sheet.name;
  QStringList names;
  for (qsizetype c = 0; c < sheet.columnCount; ++c) {
    const QString name = cellValueText(sheet.rows[header][c]);
    names.append(name.isEmpty() ? QStringLiteral("列") + QString::number(c + 1) : name);
  }
  table.columns = makeUniqueColumnNames(names);

  std::vector<ColumnStrings> strings(size_t(std::max(0, sheet.columnCount)));
  for (qsizetype r = header + 1; r < sheet.rows.size(); ++r) {
    const QList<SheetCell>& cells = sheet.rows[r];
    if (!rowIsBlank(cells)) {
      DataRow row;
      row.reserve(sheet.columnCount);
      for (qsizetype c = 0; c < sheet.columnCount; ++c)
        row.set(table.columns[c], strings[size_t(c)].take(cellValueText(cells[c])));
      table.rows.append(std::move(row));
    }
    if constexpr (!std::is_const_v<Sheet>) {
      if (release) sheet.rows[r] = {};
    }
  }
  return table;
}

}  // namespace

std::optional<DataTable> worksheetToTable(const Worksheet& sheet) {
  return tableOf(sheet, false);
}

std::optional<DataTable> worksheetToTable(Worksheet&& sheet) {
  return tableOf(sheet, true);
}

}  // namespace kestrel::data
