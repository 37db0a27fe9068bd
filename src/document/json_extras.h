// Keys of a stored record that the model does not define, kept so that a file written
// back holds everything it was opened with, in the order it had.
#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace kestrel::document {

using Json = nlohmann::ordered_json;

class JsonExtras {
 public:
  JsonExtras() = default;
  JsonExtras(Json unknown, std::vector<std::string> order);

  // Members the model does not define, in file order (an object, possibly empty).
  const Json& unknown() const;
  // Every key of the record as it was read, known and unknown, in file order.
  const std::vector<std::string>& order() const;
  bool isEmpty() const { return !data_; }

  // A copy with one unknown member set (appended when new) or removed.
  JsonExtras withUnknown(const std::string& key, const Json& value) const;
  JsonExtras withoutUnknown(const std::string& key) const;

  friend bool operator==(const JsonExtras& a, const JsonExtras& b);

 private:
  struct Data {
    Json unknown;
    std::vector<std::string> order;
  };
  std::shared_ptr<const Data> data_;
};

// Writes the members of `known` (already in the model's own order) and the unknown members
// of `extras` into one object. Keys keep the order they had in the file; keys the file did
// not have follow in the model's order.
Json mergeOrdered(const Json& known, const JsonExtras& extras);

}  // namespace kestrel::document
