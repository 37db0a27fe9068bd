// The JSON value type of the command boundary and the stores: key order is kept, so records
// read and written back keep the shape they had.
#pragma once

#include <nlohmann/json.hpp>

namespace kestrel::host {

using Json = nlohmann::ordered_json;

}  // namespace kestrel::host
