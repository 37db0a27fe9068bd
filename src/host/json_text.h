// Reading JSON text that came from outside (files, the command line, the window's bridge, store
// files). Every reader of outside JSON goes through here, so that each failure of the parser
// (bad syntax, a number no double can hold, nesting too deep for the recursive code that copies
// and writes values) ends as one message instead of an exception or a stack overflow.
#pragma once

#include "host/json.h"
#include "host/result.h"

#include <optional>
#include <string_view>

namespace kestrel::host {

// Objects and arrays nested deeper than this are refused when read. Real records nest a few
// levels; the bound keeps copying, comparing and writing a value (all recursive) safe.
inline constexpr int kMaxJsonDepth = 256;

enum class JsonKeys {
  LastWins,        // a repeated key replaces the first, as the plain parser does
  KeepDuplicates,  // a repeated key is kept as a second member, so record readers can reject it
};

// The value, or the parser's reason in a short sentence ("第 1 行第 5 列: ..."), without the
// library's exception tag.
Result<Json> readJsonText(std::string_view text, JsonKeys keys = JsonKeys::LastWins);

// Nothing when the text is not one well-formed JSON value (or is nested too deep).
std::optional<Json> parseJsonKeepingDuplicates(std::string_view text);

}  // namespace kestrel::host
