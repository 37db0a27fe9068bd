// The chat call and the connection test.
#include "assistant/chat_call.h"

namespace kestrel::assistant {

// Each message becomes a role/content pair, in the given order. The address, key, model and
// options are copied unchanged into one record.
host::Json chatRequestRecord(const ConnectionSettings& settings, const QList<ChatMessage>& messages,
                             const ChatOptions& options) {
  host::Json list = host::Json::array();
  for (const ChatMessage& message : messages) {
    list.push_back(
        {{"role", message.role.toStdString()}, {"content", message.content.toStdString()}});
  }
  return {{"base_url", settings.baseUrl.toStdString()}, {"api_key", settings.apiKey.toStdString()},
          {"model", settings.model.toStdString()},      {"messages", std::move(list)},
          {"temperature", options.temperature},         {"json", options.json},
          {"timeout_secs", options.timeoutSecs}};
}

host::Result<ChatAnswer> chat(const host::CommandTable& host, const ConnectionSettings& settings,
                              const QList<ChatMessage>& messages, const ChatOptions& options) {
  // Settings without an address, a model or a needed key fail with kNotConfigured, and the host is
  // never called.
  if (!isComplete(settings)) return host::fail(kNotConfigured);
  const host::Result<host::Json> reply =
      host.callSync("llm_chat", {{"req", chatRequestRecord(settings, messages, options)}});
  // The host's failure text is passed on unchanged.
  if (!reply) return host::Failure{reply.error()};
  const host::Json& record = reply.value();
  ChatAnswer answer;
  // A reply that is not an object, or has no string content or model, still succeeds but leaves
  // those fields empty. Callers can therefore see success with empty content.
  if (record.is_object()) {
    if (record.contains("content") && record["content"].is_string()) {
      answer.content = QString::fromStdString(record["content"].get<std::string>());
    }
    if (record.contains("model") && record["model"].is_string()) {
      answer.model = QString::fromStdString(record["model"].get<std::string>());
    }
  }
  return answer;
}

host::Result<QString> testConnection(const host::CommandTable& host,
                                     const ConnectionSettings& settings) {
  ChatOptions options;
  // Temperature 0, plain text rather than JSON, and a 40 s limit instead of the default 120 s.
  options.temperature = 0;
  options.json = false;
  options.timeoutSecs = 40;
  // A single user message asking for a two-character reply.
  auto answer = chat(host, settings,
                     {{QStringLiteral("user"), QStringLiteral("请只回复两个字：成功")}}, options);
  if (!answer) return host::Failure{answer.error()};
  // The success line names the model the reply reported and at most 40 characters of the trimmed
  // content. For example, a 100-character answer shows only its first 40.
  return QStringLiteral("连接正常，模型 ") + answer.value().model + QStringLiteral(" 回复：") +
         answer.value().content.trimmed().left(40);
}

}  // namespace kestrel::assistant
