// Counter positions kept in the settings store under `counters`, for programs that have no
// document store (the command line): read them, and merge a job's updates into them.
#pragma once

#include "document/json_extras.h"
#include "host/key_value_store.h"

namespace kestrel::data {

// The `counters` map; an unreadable or missing value is an empty map.
document::Json readCounterStates(const host::KeyValueStore& settings);

// Overlays the updates (whole records per key) on the stored map, writes the map back and
// returns it.
document::Json mergeCounterStates(host::KeyValueStore& settings, const document::Json& updates);

}  // namespace kestrel::data
