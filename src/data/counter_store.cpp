// Counter positions in the settings store.
#include "data/counter_store.h"

#include "document/identifiers.h"
#include "document/template_codec.h"

#include <cmath>

namespace kestrel::data {

document::Json readCounterStates(const host::KeyValueStore& settings) {
  std::optional<host::Json> stored = settings.get("counters");
  return stored && stored->is_object() ? *stored : document::Json::object();
}

// Each key in `updates` replaces the whole stored record rather than its members, so an update
// holding only `next` drops a stored `lastKey`. Keys absent from the updates are kept. An
// `updates` value that is not an object changes nothing, but the map is still written back.
document::Json mergeCounterStates(host::KeyValueStore& settings, const document::Json& updates) {
  document::Json states = readCounterStates(settings);
  if (updates.is_object())
    for (auto it = updates.begin(); it != updates.end(); ++it) states[it.key()] = it.value();
  settings.set("counters", states);
  return states;
}

document::Json carriedCounterStates(const document::LabelTemplate& before,
                                    const document::LabelTemplate& after,
                                    const document::Json& states) {
  document::Json updates = document::Json::object();
  // Counters are paired by their index in the list, so when the counts differ no pair can be
  // trusted and the empty object is returned. The same happens when `states` is not an object.
  if (before.counters.size() != after.counters.size() || !states.is_object()) return updates;
  for (qsizetype i = 0; i < before.counters.size(); ++i) {
    const std::string oldKey =
        document::toStd(document::counterStateKey(before.counters[i], before.id));
    const std::string newKey =
        document::toStd(document::counterStateKey(after.counters[i], after.id));
    if (oldKey == newKey) continue;
    const auto found = states.find(oldKey);
    // Only counters that already have a record get an entry; a counter with nothing stored under
    // its old key is left out of the updates.
    if (found != states.end()) updates[newKey] = *found;
  }
  return updates;
}

namespace {

// Applies the same test `currentCounterPosition` uses before it trusts `next`: an object whose
// `next` is a finite number with a magnitude below 9.0e15. A record failing this test would be
// ignored there, and the counter would restart without a word.
bool readablePosition(const document::Json& record) {
  if (!record.is_object()) return false;
  const auto next = record.find("next");
  if (next == record.end() || !next->is_number()) return false;
  const double n = next->get<double>();
  return std::isfinite(n) && std::fabs(n) < 9.0e15;
}

}  // namespace

QStringList setAsideUnreadableCounterStates(host::KeyValueStore& settings,
                                            const document::LabelTemplate& tpl) {
  std::optional<host::Json> stored = settings.get("counters");
  if (!stored || !stored->is_object()) return {};
  document::Json states = *stored;
  QStringList messages;
  for (const document::Counter& counter : tpl.counters) {
    const std::string key = document::toStd(document::counterStateKey(counter, tpl.id));
    const auto found = states.find(key);
    // A missing record is not a problem, because the counter simply starts at its start value.
    // Only records that are present but fail the test are moved.
    if (found == states.end() || readablePosition(*found)) continue;
    // When an ".unreadable" copy from an earlier call already exists under this key, the newer
    // damaged record replaces it.
    const std::string aside = key + ".unreadable";
    const document::Json record = *found;  // inserting may move the members
    states.erase(key);
    states[aside] = record;
    messages.append(
        QStringLiteral("流水号「%1」保存的位置无法读取，已另存为「%2」，本次从起始值 %3 开始")
            .arg(counter.name, QString::fromStdString(aside))
            .arg(counter.start));
  }
  // The store is written only when at least one record was moved, so a map with nothing to set
  // aside stays untouched in the store.
  if (!messages.isEmpty()) settings.set("counters", states);
  return messages;
}

}  // namespace kestrel::data
