// The records of `llm_chat`: the request the interface hands over, how its base address becomes
// the chat-completions address, and the JSON body sent to the service.
#pragma once

#include "host/json.h"
#include "host/result.h"

#include <QString>

#include <optional>
#include <vector>

namespace kestrel::host::chat {

struct ChatMessage {
  QString role;
  QString content;
};

struct ChatRequest {
  QString baseUrl;
  QString apiKey;
  QString model;
  std::vector<ChatMessage> messages;
  float temperature = 0.2F;  // the protocol's number is a 32-bit float
  bool json = false;
  quint64 timeoutSecs = 120;
};

inline constexpr int kMinTimeoutSecs = 1;
inline constexpr int kMaxTimeoutSecs = 600;
inline constexpr int kConnectTimeoutSecs = 20;
inline constexpr qsizetype kMaxReplyBytes = 16 * 1024 * 1024;

// Strict reading of the `req` argument; failures carry the dispatcher's argument message.
Result<ChatRequest> readChatRequest(const Json& value, const char* argumentKey,
                                    const char* command);

// The chat-completions address derived from a base address, before the scheme is looked at:
// trimmed, trailing slashes removed, then "/chat/completions" or "/v1/chat/completions" added.
QString chatCompletionsPath(const QString& baseUrl);

// The address actually requested: https:// is assumed when no scheme is given; only http and
// https are accepted. Fails with the sentence that follows "连接模型服务失败：".
Result<QString> requestAddress(const QString& baseUrl);

// True for localhost, 127.0.0.0/8 and ::1 (with or without brackets).
bool isLoopbackHost(const QString& host);

// The key as it goes into the Authorization header: trimmed; empty sends no header.
QString bearerKey(const QString& apiKey);

// model, messages, temperature (as its shortest decimal, 0.2 and never 0.200000003) and, in JSON
// mode, response_format.
Json requestBody(const ChatRequest& request);

}  // namespace kestrel::host::chat
