// Reading `req` strictly (worded like the dispatcher's own conversion messages) and building the
// address and body of the outgoing request.
#include "host/chat/chat_request.h"

#include "host/json_fields.h"

#include <QRegularExpression>
#include <QStringList>

#include <charconv>
#include <cmath>
#include <limits>
#include <set>
#include <string>

namespace kestrel::host::chat {
namespace {

// Thin wrapper so the messages in this file describe a bad value the same way the command table's
// argument conversion does.
QString describe(const Json& value) {
  return describeJsonValue(value);
}

Failure invalidType(const Json& value, const char* expected) {
  return fail(invalidTypeText(value, expected));
}

Result<QString> readString(const Json& value) {
  return readJsonString(value);
}

// An empty array is accepted and gives no messages. Keys other than role and content inside an
// item are ignored. A non-object item fails with the type name `struct ChatMessage`.
Result<std::vector<ChatMessage>> readMessages(const Json& value) {
  if (!value.is_array()) return invalidType(value, "a sequence");
  std::vector<ChatMessage> messages;
  for (const Json& item : value) {
    if (!item.is_object()) return invalidType(item, "struct ChatMessage");
    ChatMessage message;
    bool hasRole = false;
    bool hasContent = false;
    for (const auto& [key, member] : item.items()) {
      if (key == "role" || key == "content") {
        auto text = readString(member);
        if (!text) return Failure{text.error()};
        (key == "role" ? message.role : message.content) = text.value();
        (key == "role" ? hasRole : hasContent) = true;
      }
    }
    // Role is checked before content, so an item missing both reports `role`.
    if (!hasRole) return fail(QStringLiteral("missing field `role`"));
    if (!hasContent) return fail(QStringLiteral("missing field `content`"));
    messages.push_back(std::move(message));
  }
  return messages;
}

// Unknown keys are ignored. A null for temperature, json or timeout_secs keeps the struct's
// default (0.2, false, 120). A type fault in any present key is reported before any missing
// required field, because the required-field check runs only after the loop.
Result<ChatRequest> readFields(const Json& value) {
  if (!value.is_object()) return invalidType(value, "struct ChatRequest");
  ChatRequest request;
  std::set<std::string> seen;
  for (const auto& [key, member] : value.items()) {
    if (!seen.insert(key).second)
      return fail(QStringLiteral("duplicate field `%1`").arg(QString::fromStdString(key)));
    if (key == "base_url" || key == "api_key" || key == "model") {
      auto text = readString(member);
      if (!text) return Failure{text.error()};
      (key == "base_url"  ? request.baseUrl
       : key == "api_key" ? request.apiKey
                          : request.model) = text.value();
    } else if (key == "messages") {
      auto messages = readMessages(member);
      if (!messages) return Failure{messages.error()};
      request.messages = std::move(messages).value();
    } else if (key == "temperature") {
      // Null is skipped, so the default 0.2 stays.
      if (member.is_null()) continue;
      if (!member.is_number()) return invalidType(member, "f32");
      const double number = member.get<double>();
      // JSON cannot carry NaN, but a large finite double can still overflow a float. For example,
      // 1e39 passes isfinite yet exceeds the float maximum, so it is rejected as an invalid value
      // rather than cast to infinity.
      if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) {
        return fail(QStringLiteral("invalid value: %1, expected f32").arg(describe(member)));
      }
      request.temperature = static_cast<float>(number);
    } else if (key == "json") {
      if (member.is_null()) continue;
      if (!member.is_boolean()) return invalidType(member, "a boolean");
      request.json = member.get<bool>();
    } else if (key == "timeout_secs") {
      if (member.is_null()) continue;
      // Non-negative integers stored as signed are accepted too. For example, -5 gives "invalid
      // value ... expected u64", while 1.5 or a string gives an invalid-type message. No range
      // limit applies here; runChat clamps the value to 1–600 seconds.
      if (member.is_number_unsigned() ||
          (member.is_number_integer() && member.get<std::int64_t>() >= 0)) {
        request.timeoutSecs = member.get<std::uint64_t>();
      } else if (member.is_number_integer()) {
        return fail(QStringLiteral("invalid value: %1, expected u64").arg(describe(member)));
      } else {
        return invalidType(member, "u64");
      }
    }
  }
  // Checked in this order, so a request missing both base_url and model reports base_url.
  for (const char* required : {"base_url", "api_key", "model", "messages"}) {
    if (!seen.count(required)) {
      return fail(QStringLiteral("missing field `%1`").arg(QLatin1StringView(required)));
    }
  }
  return request;
}

// A segment is a version when it is "v" followed by one or more ASCII digits. "v1" and "v42"
// qualify; "v", "V1" and "v1beta" do not.
bool isVersionSegment(QStringView segment) {
  if (segment.size() < 2 || segment.front() != u'v') return false;
  for (qsizetype i = 1; i < segment.size(); ++i) {
    if (segment[i] < u'0' || segment[i] > u'9') return false;
  }
  return true;
}

}  // namespace

// Prefixes every fault with the argument key and command, e.g. "invalid args `req` for command
// `llm_chat`: missing field `model`".
Result<ChatRequest> readChatRequest(const Json& value, const char* argumentKey,
                                    const char* command) {
  auto request = readFields(value);
  if (!request) {
    return fail(
        QStringLiteral("invalid args `%1` for command `%2`: %3")
            .arg(QLatin1StringView(argumentKey), QLatin1StringView(command), request.error()));
  }
  return request;
}

QString chatCompletionsPath(const QString& baseUrl) {
  QString address = baseUrl.trimmed();
  while (address.endsWith(u'/')) address.chop(1);
  if (address.endsWith(QStringLiteral("/chat/completions"))) return address;
  const qsizetype slash = address.lastIndexOf(u'/');
  const QStringView last = QStringView(address).mid(slash + 1);
  if (isVersionSegment(last)) return address + QStringLiteral("/chat/completions");
  return address + QStringLiteral("/v1/chat/completions");
}

Result<QString> requestAddress(const QString& baseUrl) {
  QString address = chatCompletionsPath(baseUrl);
  const qsizetype schemeEnd = address.indexOf(QStringLiteral("://"));
  if (schemeEnd < 0) {
    address.prepend(QStringLiteral("https://"));
  } else {
    const QString scheme = address.left(schemeEnd).toLower();
    if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) {
      return fail(QStringLiteral("只支持 http 和 https 地址（收到 %1:）").arg(scheme));
    }
    address = scheme + address.mid(schemeEnd);
  }
  return address;
}

bool isLoopbackHost(const QString& hostText) {
  QString host = hostText.toLower();
  if (host.startsWith(u'[') && host.endsWith(u']')) host = host.mid(1, host.size() - 2);
  if (host.endsWith(u'.')) host.chop(1);
  if (host == QStringLiteral("localhost") || host == QStringLiteral("::1")) return true;
  const QStringList parts = host.split(u'.');
  if (parts.size() != 4 || parts.first() != QStringLiteral("127")) return false;
  for (const QString& part : parts) {
    bool ok = false;
    const int number = part.toInt(&ok, 10);
    if (!ok || number < 0 || number > 255 || part.isEmpty()) return false;
  }
  return true;
}

QString bearerKey(const QString& apiKey) {
  return apiKey.trimmed();
}

// Messages keep their order. Base address, key and timeout never go into the body; response_format
// is added only in JSON mode.
Json requestBody(const ChatRequest& request) {
  Json messages = Json::array();
  for (const ChatMessage& message : request.messages) {
    messages.push_back(
        {{"role", message.role.toStdString()}, {"content", message.content.toStdString()}});
  }
  // The shortest decimal that reads back as the same float, parsed as a double: 0.2F is sent
  // as 0.2, not as its widened value 0.20000000298023224.
  char digits[32];
  const auto written = std::to_chars(digits, digits + sizeof digits, request.temperature);
  // 0.2 is only a fallback; to_chars of a float always fits in 32 bytes, so from_chars overwrites
  // it.
  double temperature = 0.2;
  std::from_chars(digits, written.ptr, temperature);  // locale-independent, unlike stod
  Json body = Json::object();
  body["model"] = request.model.toStdString();
  body["messages"] = std::move(messages);
  body["temperature"] = temperature;
  if (request.json) body["response_format"] = {{"type", "json_object"}};
  return body;
}

}  // namespace kestrel::host::chat
