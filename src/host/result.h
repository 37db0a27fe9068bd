// The failure convention of the whole codebase: a function that can fail returns either its
// value or one message string, the sentence the user will see.
#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace kestrel::host {

// A failure on its way out of a function; converts into any Result<T>, so a function can
// `return Failure{message};` whatever it returns on success.
struct Failure {
  QString message;
};

inline Failure fail(QString message) {
  return Failure{std::move(message)};
}

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure.message)) {}

  static Result success(T value) { return Result(std::move(value)); }
  static Result failure(QString message) { return Result(Failure{std::move(message)}); }

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // Only valid when ok(); asking a failure for its value is a programming error.
  const T& value() const& { return std::get<0>(state_); }
  T& value() & { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }

  T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }

  // Empty when ok().
  QString error() const { return ok() ? QString() : std::get<1>(state_); }

 private:
  std::variant<T, QString> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Failure failure) : error_(std::move(failure.message)) {}

  static Result success() { return Result(); }
  static Result failure(QString message) { return Result(Failure{std::move(message)}); }

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }

  QString error() const { return error_.value_or(QString()); }

 private:
  std::optional<QString> error_;
};

}  // namespace kestrel::host
