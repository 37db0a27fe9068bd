// Counter positions in the settings store.
#include "data/counter_store.h"

namespace kestrel::data {

document::Json readCounterStates(const host::KeyValueStore& settings) {
  std::optional<host::Json> stored = settings.get("counters");
  return stored && stored->is_object() ? *stored : document::Json::object();
}

document::Json mergeCounterStates(host::KeyValueStore& settings, const document::Json& updates) {
  document::Json states = readCounterStates(settings);
  if (updates.is_object())
    for (auto it = updates.begin(); it != updates.end(); ++it) states[it.key()] = it.value();
  settings.set("counters", states);
  return states;
}

}  // namespace kestrel::data
