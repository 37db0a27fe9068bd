// Counter positions kept in the settings store under `counters`, for programs that have no
// document store (the command line): read them, and merge a job's updates into them.
#pragma once

#include "document/json_extras.h"
#include "document/label_template.h"
#include "host/key_value_store.h"

namespace kestrel::data {

// The `counters` map; an unreadable or missing value is an empty map.
document::Json readCounterStates(const host::KeyValueStore& settings);

// Overlays the updates (whole records per key) on the stored map, writes the map back and
// returns it.
document::Json mergeCounterStates(host::KeyValueStore& settings, const document::Json& updates);

// The positions a rewrite of the template must carry: when a counter keeps its place in the
// list but gets another state key (a rename), its stored position is copied to the new key so
// its numbers neither restart nor repeat. The old key stays, so undoing the rename finds its
// position too. A rewrite that adds or removes counters carries nothing.
document::Json carriedCounterStates(const document::LabelTemplate& before,
                                    const document::LabelTemplate& after,
                                    const document::Json& states);

// Moves every stored position of the template's counters that cannot be read (not an object
// with a finite number `next`) to the key "<key>.unreadable" and writes the map back, so the
// damaged record is kept and the counter's restart at its start value is said, never silent.
// Returns one message per record set aside.
QStringList setAsideUnreadableCounterStates(host::KeyValueStore& settings,
                                            const document::LabelTemplate& tpl);

}  // namespace kestrel::data
