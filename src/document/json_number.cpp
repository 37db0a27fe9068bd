// Lenient number reading and tidy number writing for stored records.
#include "document/json_number.h"

#include <cmath>

namespace kestrel::document {

// NaN and infinity are rejected. nlohmann does not count booleans as numbers.
std::optional<double> readNumber(const Json& value) {
  if (!value.is_number()) return std::nullopt;
  const double d = value.get<double>();
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

// Text is trimmed first, and text that parses to infinity is rejected like non-numeric text.
std::optional<double> readNumeric(const Json& value) {
  if (auto n = readNumber(value)) return n;
  if (!value.is_string()) return std::nullopt;
  const QString text = QString::fromStdString(value.get<std::string>()).trimmed();
  if (text.isEmpty()) return std::nullopt;
  bool ok = false;
  const double d = text.toDouble(&ok);
  if (!ok || !std::isfinite(d)) return std::nullopt;
  return d;
}

// Below 9e15, a whole double converts to int64 exactly, so 3.0 is written as 3 while 2.5 stays a
// double.
Json numberJson(double value) {
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.0e15)
    return static_cast<std::int64_t>(value);
  return value;
}

// The text comes from nlohmann's number dump of the value numberJson built.
QString numberText(double value) {
  const Json j = numberJson(value);
  return QString::fromStdString(j.dump());
}

// std::round rounds halves away from zero. For example, 12.3456 becomes 1234.56, which rounds to
// 1235, giving 12.35.
double roundTo100th(double value) {
  return std::round(value * 100.0) / 100.0;
}

}  // namespace kestrel::document
