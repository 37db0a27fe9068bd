// Data rows attached to a label: imported columns and rows of text cells, optionally split
// into a model master table and per-batch detail rows.
#pragma once

#include "document/json_extras.h"
#include "document/string_map.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace kestrel::data {

using DataRow = document::StringMap;  // column name to cell text

struct MasterTable {
  QString key;
  QStringList columns;
  QList<DataRow> rows;
  friend bool operator==(const MasterTable&, const MasterTable&) = default;
};

struct DataSource {
  QStringList columns;
  QList<DataRow> rows;
  QString sourceName;
  std::optional<MasterTable> master;
  friend bool operator==(const DataSource&, const DataSource&) = default;
};

// The `data` member of template files and the session. Reading is lenient: a record without
// array `columns` and `rows` gives nothing; a master is kept only when complete.
document::Json dataSourceToJson(const DataSource& source);
std::optional<DataSource> dataSourceFromJson(const document::Json& json);

}  // namespace kestrel::data
