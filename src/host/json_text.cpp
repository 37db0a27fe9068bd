// A SAX builder for ordered JSON that appends object members as they come, repeats included.
#include "host/json_text.h"

#include <string>
#include <vector>

namespace kestrel::host {
namespace {

class KeepingBuilder : public nlohmann::json_sax<Json> {
 public:
  bool null() override { return add(Json(nullptr)); }
  bool boolean(bool value) override { return add(Json(value)); }
  bool number_integer(number_integer_t value) override { return add(Json(value)); }
  bool number_unsigned(number_unsigned_t value) override { return add(Json(value)); }
  bool number_float(number_float_t value, const string_t&) override { return add(Json(value)); }
  bool string(string_t& value) override { return add(Json(value)); }
  bool binary(binary_t&) override { return false; }

  bool start_object(std::size_t) override { return open(Json::object()); }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Json::array()); }
  bool end_array() override { return close(); }

  bool key(string_t& value) override {
    pendingKey_ = value;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

  std::optional<Json> take() { return std::move(root_); }

 private:
  // Places a value under its parent: appended to an array, or appended to an object's member
  // list directly (the map's insert would merge a repeated key into the first).
  Json* place(Json value) {
    if (stack_.empty()) {
      root_ = std::move(value);
      return &*root_;
    }
    Json& parent = *stack_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    auto& members = parent.get_ref<Json::object_t&>();
    using Members = std::vector<std::pair<const std::string, Json>>;
    auto& list = static_cast<Members&>(members);
    list.emplace_back(pendingKey_, std::move(value));
    return &list.back().second;
  }

  bool add(Json value) {
    place(std::move(value));
    return true;
  }

  bool open(Json container) {
    stack_.push_back(place(std::move(container)));
    return true;
  }

  bool close() {
    stack_.pop_back();
    return true;
  }

  std::optional<Json> root_;
  std::vector<Json*> stack_;
  std::string pendingKey_;
};

}  // namespace

std::optional<Json> parseJsonKeepingDuplicates(std::string_view text) {
  KeepingBuilder builder;
  // Pointers into parents stay valid: a container is only appended to while it is the
  // innermost open one, and its children are complete before the next sibling is added.
  if (!Json::sax_parse(text, &builder)) return std::nullopt;
  return builder.take();
}

}  // namespace kestrel::host
