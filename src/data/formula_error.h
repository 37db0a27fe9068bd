// The failure type of the formula language and the value-or-error result its API returns.
// Inside the lexer, parser, evaluator and the function implementations a FormulaError is
// thrown; every public entry point catches it and hands back a FormulaExpected instead, so no
// exception ever leaves the formula code.
#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace kestrel::data {

class FormulaError {
 public:
  explicit FormulaError(QString message) : message_(std::move(message)) {}

  // Users and logs see this name beside the message, so it is part of the product's wording.
  static QString className() { return QStringLiteral("FormulaError"); }

  const QString& message() const { return message_; }
  bool operator==(const FormulaError&) const = default;

 private:
  QString message_;
};

// A value of T or a FormulaError (std::expected is C++23; we build as C++20).
template <typename T>
class FormulaExpected {
 public:
  FormulaExpected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  FormulaExpected(FormulaError error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // Only valid when ok().
  const T& value() const& { return std::get<0>(state_); }
  T& value() & { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  const T& operator*() const& { return value(); }
  const T* operator->() const { return &value(); }

  // Only valid when !ok().
  const FormulaError& error() const { return std::get<1>(state_); }
  // The message, or empty text when there is no error.
  QString errorMessage() const { return ok() ? QString() : error().message(); }

 private:
  std::variant<T, FormulaError> state_;
};

}  // namespace kestrel::data
