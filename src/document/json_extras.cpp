// Unknown keys and file key order of stored records.
#include "document/json_extras.h"

#include <algorithm>

namespace kestrel::document {

namespace {
const Json& emptyObject() {
  static const Json empty = Json::object();
  return empty;
}
const std::vector<std::string>& emptyOrder() {
  static const std::vector<std::string> empty;
  return empty;
}
}  // namespace

// data_ stays null when there is neither a non-empty unknown object nor an order, which makes
// isEmpty() true. A non-object unknown is replaced by an empty object whenever an order must be
// kept.
JsonExtras::JsonExtras(Json unknown, std::vector<std::string> order) {
  if ((unknown.is_object() && !unknown.empty()) || !order.empty()) {
    if (!unknown.is_object()) unknown = Json::object();
    data_ = std::make_shared<const Data>(Data{std::move(unknown), std::move(order)});
  }
}

// A null data_ is answered with shared static empties, so callers always receive a valid
// reference.
const Json& JsonExtras::unknown() const {
  return data_ ? data_->unknown : emptyObject();
}

const std::vector<std::string>& JsonExtras::order() const {
  return data_ ? data_->order : emptyOrder();
}

// Data is const and shared, so each change builds a new copy and leaves the others untouched.
JsonExtras JsonExtras::withUnknown(const std::string& key, const Json& value) const {
  Json unknownCopy = unknown();
  unknownCopy[key] = value;
  return JsonExtras(std::move(unknownCopy), order());
}

// When the key is absent, the same shared data is returned without copying.
JsonExtras JsonExtras::withoutUnknown(const std::string& key) const {
  if (!unknown().contains(key)) return *this;
  Json unknownCopy = unknown();
  unknownCopy.erase(key);
  return JsonExtras(std::move(unknownCopy), order());
}

// The pointer check covers both empty values and copies of one value. Otherwise the contents are
// compared.
bool operator==(const JsonExtras& a, const JsonExtras& b) {
  if (a.data_ == b.data_) return true;
  return a.unknown() == b.unknown() && a.order() == b.order();
}

// Keys from the file come first, and a known value wins over an unknown one with the same key.
// Order keys found in neither are dropped, and duplicate order keys are written once. For example,
// order [b,x,a], known {a,b,c} and unknown {x,y} give b,x,a,y,c.
Json mergeOrdered(const Json& known, const JsonExtras& extras) {
  const Json& unknown = extras.unknown();
  if (extras.order().empty() && unknown.empty()) return known;
  Json out = Json::object();
  for (const std::string& key : extras.order()) {
    if (out.contains(key)) continue;
    if (auto it = known.find(key); it != known.end())
      out[key] = *it;
    else if (auto u = unknown.find(key); u != unknown.end())
      out[key] = *u;
  }
  // Unknown members added after the file was read, then known members the file lacked.
  for (auto it = unknown.begin(); it != unknown.end(); ++it)
    if (!out.contains(it.key())) out[it.key()] = it.value();
  for (auto it = known.begin(); it != known.end(); ++it)
    if (!out.contains(it.key())) out[it.key()] = it.value();
  return out;
}

}  // namespace kestrel::document
