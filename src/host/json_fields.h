// The wording of a host command argument of the wrong kind, shared by every reader of command
// records: "invalid type: string \"a\", expected u32".
#pragma once

#include "host/json.h"
#include "host/result.h"

#include <QString>

namespace kestrel::host {

// "null", "boolean `true`", "integer `3`", "floating point `1.5`", "string \"a\"", "sequence",
// "map".
QString describeJsonValue(const Json& value);

// "invalid type: <describeJsonValue>, expected <expected>".
QString invalidTypeText(const Json& value, const char* expected);

// The string, or the invalid-type failure naming "a string".
Result<QString> readJsonString(const Json& value);

}  // namespace kestrel::host
