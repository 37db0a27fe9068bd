// JSON form of data sources.
#include "data/data_source.h"

#include "document/json_number.h"

namespace kestrel::data {

using document::Json;

namespace {

// Turns one scalar JSON cell into text. Strings are kept as they are, numbers go through
// numberText, and booleans become "true" or "false". Null, arrays and objects all give an empty
// string.
QString cellText(const Json& v) {
  if (v.is_string()) return QString::fromStdString(v.get<std::string>());
  if (v.is_number()) return document::numberText(v.get<double>());
  if (v.is_boolean()) return v.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
  return {};
}

// Every entry goes through cellText, whatever its kind, so a numeric column name becomes its
// number text and a null or structured entry becomes an empty name. The list keeps one entry for
// each array element, empty ones included.
QStringList columnsFromJson(const Json& array) {
  QStringList out;
  for (const Json& c : array) out.append(c.is_string() ? cellText(c) : cellText(c));
  return out;
}

QList<DataRow> rowsFromJson(const Json& array) {
  QList<DataRow> rows;
  for (const Json& r : array) {
    DataRow row;
    // A non-object entry still appends an empty row, so row positions stay aligned with the array.
    // Inside an object, null and structured values are skipped, which leaves that cell absent
    // rather than empty.
    if (r.is_object())
      for (auto it = r.begin(); it != r.end(); ++it)
        if (!it.value().is_null() && !it.value().is_structured())
          row.set(QString::fromStdString(it.key()), cellText(it.value()));
    rows.append(row);
  }
  return rows;
}

Json columnsToJson(const QStringList& columns) {
  Json out = Json::array();
  for (const auto& c : columns) out.push_back(c.toStdString());
  return out;
}

Json rowsToJson(const QList<DataRow>& rows) {
  Json out = Json::array();
  for (const auto& row : rows) {
    Json r = Json::object();
    // Every cell is written back as a JSON string, so a number read from JSON comes back as text
    // on the next read.
    for (const auto& [k, v] : row) r[k.toStdString()] = v.toStdString();
    out.push_back(std::move(r));
  }
  return out;
}

}  // namespace

Json dataSourceToJson(const DataSource& source) {
  Json out = Json::object();
  out["columns"] = columnsToJson(source.columns);
  out["rows"] = rowsToJson(source.rows);
  // sourceName is always written, even when empty, while "master" appears only when the source has
  // one.
  out["sourceName"] = source.sourceName.toStdString();
  if (source.master) {
    Json m = Json::object();
    m["key"] = source.master->key.toStdString();
    m["columns"] = columnsToJson(source.master->columns);
    m["rows"] = rowsToJson(source.master->rows);
    out["master"] = std::move(m);
  }
  return out;
}

// Both "columns" and "rows" must be arrays or the whole record gives nothing. Rows are not checked
// against the column list.
std::optional<DataSource> dataSourceFromJson(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  const auto columns = json.find("columns");
  const auto rows = json.find("rows");
  if (columns == json.end() || rows == json.end() || !columns->is_array() || !rows->is_array())
    return std::nullopt;
  DataSource source;
  source.columns = columnsFromJson(*columns);
  source.rows = rowsFromJson(*rows);
  if (auto name = json.find("sourceName"); name != json.end() && name->is_string())
    source.sourceName = QString::fromStdString(name->get<std::string>());
  // A master lacking a string key or array columns or rows is dropped silently while the rest of
  // the source is kept.
  if (auto m = json.find("master"); m != json.end() && m->is_object()) {
    const auto key = m->find("key");
    const auto mc = m->find("columns");
    const auto mr = m->find("rows");
    if (key != m->end() && key->is_string() && mc != m->end() && mc->is_array() && mr != m->end() &&
        mr->is_array())
      source.master = MasterTable{QString::fromStdString(key->get<std::string>()),
                                  columnsFromJson(*mc), rowsFromJson(*mr)};
  }
  return source;
}

}  // namespace kestrel::data
