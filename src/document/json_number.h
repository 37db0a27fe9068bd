// Numbers in stored JSON: read leniently, written the way people and other tools expect
// (whole numbers without a fractional part).
#pragma once

#include "document/json_extras.h"

#include <QString>

#include <optional>

namespace kestrel::document {

// A finite JSON number.
std::optional<double> readNumber(const Json& value);
// A finite number, or a non-blank text that reads as one ("5", " 2.5 ").
std::optional<double> readNumeric(const Json& value);
// Whole values become JSON integers, others doubles.
Json numberJson(double value);
// Shortest decimal text that reads back as the same double; whole numbers without ".0".
QString numberText(double value);
// Rounds to 0.01 mm, as editing and arrange commands do.
double roundTo100th(double value);

}  // namespace kestrel::document
