// Reading JSON text from callers (the command line, the window's bridge). Unlike the plain
// parser, a repeated key inside an object is kept as a second member instead of silently
// replacing the first, so record readers can reject it.
#pragma once

#include "host/json.h"

#include <optional>
#include <string_view>

namespace kestrel::host {

// Nothing when the text is not one well-formed JSON value.
std::optional<Json> parseJsonKeepingDuplicates(std::string_view text);

}  // namespace kestrel::host
