// A SAX builder for ordered JSON that counts nesting as it goes and, on request, appends object
// members as they come, repeats included.
#include "host/json_text.h"

#include <QString>

#include <string>
#include <vector>

namespace kestrel::host {
namespace {

class BoundedBuilder : public nlohmann::json_sax<Json> {
 public:
  explicit BoundedBuilder(JsonKeys keys) : keys_(keys) {}

  bool null() override { return add(Json(nullptr)); }
  bool boolean(bool value) override { return add(Json(value)); }
  bool number_integer(number_integer_t value) override { return add(Json(value)); }
  bool number_unsigned(number_unsigned_t value) override { return add(Json(value)); }
  bool number_float(number_float_t value, const string_t&) override { return add(Json(value)); }
  bool string(string_t& value) override { return add(Json(std::move(value))); }
  bool binary(binary_t&) override { return false; }

  bool start_object(std::size_t) override { return open(Json::object()); }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Json::array()); }
  bool end_array() override { return close(); }

  bool key(string_t& value) override {
    pendingKey_ = value;
    return true;
  }

  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::detail::exception& error) override {
    message_ = QString::fromUtf8(error.what());
    // The parser's own words, without the library's exception tag ("[json.exception...] ").
    const qsizetype tagEnd = message_.indexOf(QLatin1Char(']'));
    if (message_.startsWith(QLatin1Char('[')) && tagEnd > 0)
      message_ = message_.mid(tagEnd + 1).trimmed();
    return false;
  }

  std::optional<Json> take() { return std::move(root_); }
  const QString& message() const { return message_; }

 private:
  // Places a value under its parent: appended to an array, or put into an object either
  // through the map (a repeat replaces) or straight onto its member list (a repeat is kept).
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
    if (keys_ == JsonKeys::LastWins) {
      Json& slot = parent[pendingKey_];
      slot = std::move(value);
      return &slot;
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
    if (static_cast<int>(stack_.size()) >= kMaxJsonDepth) {
      message_ = QStringLiteral("嵌套超过 %1 层").arg(kMaxJsonDepth);
      return false;
    }
    stack_.push_back(place(std::move(container)));
    return true;
  }

  bool close() {
    stack_.pop_back();
    return true;
  }

  JsonKeys keys_;
  std::optional<Json> root_;
  std::vector<Json*> stack_;
  std::string pendingKey_;
  QString message_;
};

}  // namespace

Result<Json> readJsonText(std::string_view text, JsonKeys keys) {
  BoundedBuilder builder(keys);
  // Pointers into parents stay valid: a container is only added to while it is the innermost
  // open one, and its children are complete before the next sibling is added.
  bool complete = false;
  try {
    complete = Json::sax_parse(text, &builder);
  } catch (const nlohmann::json::exception& error) {
    // The SAX interface reports syntax through parse_error; anything else still ends here.
    return fail(QString::fromUtf8(error.what()));
  }
  if (!complete) {
    QString message = builder.message();
    if (message.isEmpty()) message = QStringLiteral("不是有效的 JSON");
    return fail(message);
  }
  std::optional<Json> value = builder.take();
  if (!value) return fail(QStringLiteral("不是有效的 JSON"));
  return std::move(*value);
}

std::optional<Json> parseJsonKeepingDuplicates(std::string_view text) {
  Result<Json> value = readJsonText(text, JsonKeys::KeepDuplicates);
  if (!value) return std::nullopt;
  return std::move(value).value();
}

}  // namespace kestrel::host
