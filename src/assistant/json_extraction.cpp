// JSON extraction from model replies.
#include "assistant/json_extraction.h"

#include "host/json_text.h"

#include <optional>

namespace kestrel::assistant {
namespace {

std::optional<host::Json> parse(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  // A model's reply is outside input: nesting and numbers are bounded like any other.
  host::Result<host::Json> value =
      host::readJsonText(std::string_view(utf8.constData(), size_t(utf8.size())));
  if (!value) return std::nullopt;
  return std::move(value).value();
}

// The body of the first fenced block: three back-quotes, optionally "json" in any case, the
// body, three back-quotes.
std::optional<QString> firstFencedBody(const QString& text) {
  const QString fence = QStringLiteral("```");
  const qsizetype open = text.indexOf(fence);
  if (open < 0) return std::nullopt;
  qsizetype start = open + fence.size();
  if (QStringView(text).mid(start, 4).compare(QStringLiteral("json"), Qt::CaseInsensitive) == 0) {
    start += 4;
  }
  const qsizetype close = text.indexOf(fence, start);
  if (close < 0) return std::nullopt;
  return text.mid(start, close - start);
}

}  // namespace

host::Result<host::Json> extractJson(const QString& reply) {
  const QString trimmed = reply.trimmed();
  if (const auto body = firstFencedBody(trimmed)) {
    if (auto value = parse(*body)) return *value;
  }
  if (auto value = parse(trimmed)) return *value;
  const qsizetype first = trimmed.indexOf(u'{');
  const qsizetype last = trimmed.lastIndexOf(u'}');
  if (first >= 0 && last > first) {
    if (auto value = parse(trimmed.mid(first, last - first + 1))) return *value;
  }
  return host::fail(kNotJson);
}

}  // namespace kestrel::assistant
