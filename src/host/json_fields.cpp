/*
 * Turns a JSON value into the short wording used when a command argument has the wrong kind, and
 * reads string arguments with that wording as their failure. describeJsonValue names the kind and,
 * for scalars, shows the value as JSON text; invalidTypeText adds the expected kind;
 * readJsonString builds on both.
 */
#include "host/json_fields.h"

namespace kestrel::host {

QString describeJsonValue(const Json& value) {
  const QString dumped = QString::fromStdString(value.dump());
  switch (value.type()) {
    case Json::value_t::null:
      return QStringLiteral("null");
    case Json::value_t::boolean:
      return QStringLiteral("boolean `%1`").arg(dumped);
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return QStringLiteral("integer `%1`").arg(dumped);
    case Json::value_t::number_float:
      return QStringLiteral("floating point `%1`").arg(dumped);
    case Json::value_t::string:
      // The dumped text already carries the JSON quotes and escapes, so no backticks are added
      // here: the string a becomes string "a".
      return QStringLiteral("string %1").arg(dumped);
    case Json::value_t::array:
      return QStringLiteral("sequence");
    case Json::value_t::object:
      return QStringLiteral("map");
    default:
      return QStringLiteral("unsupported value");
  }
}

QString invalidTypeText(const Json& value, const char* expected) {
  return QStringLiteral("invalid type: %1, expected %2")
      .arg(describeJsonValue(value), QLatin1StringView(expected));
}

Result<QString> readJsonString(const Json& value) {
  if (!value.is_string()) return fail(invalidTypeText(value, "a string"));
  return QString::fromStdString(value.get<std::string>());
}

}  // namespace kestrel::host
