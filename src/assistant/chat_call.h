// The one chat call every assistant feature uses: completeness checked, then `llm_chat` on the
// host; the host's failure text reaches the user unchanged. Also the connection test.
#pragma once

#include "assistant/connection_settings.h"
#include "host/command_table.h"

#include <QList>
#include <QString>

namespace kestrel::assistant {

struct ChatMessage {
  QString role;  // "system" or "user"
  QString content;
};

struct ChatOptions {
  double temperature = 0.2;
  bool json = false;
  int timeoutSecs = 120;
};

struct ChatAnswer {
  QString content;
  QString model;
};

inline const QString kNotConfigured =
    QStringLiteral("还没有配置模型服务，请先在「连接设置」里填写地址、密钥和模型");

// The `req` record of `llm_chat`, all settings passed as stored.
host::Json chatRequestRecord(const ConnectionSettings& settings, const QList<ChatMessage>& messages,
                             const ChatOptions& options);

// Blocks until the host answers: call it off the window thread.
host::Result<ChatAnswer> chat(const host::CommandTable& host, const ConnectionSettings& settings,
                              const QList<ChatMessage>& messages, const ChatOptions& options = {});

// "测试连接并保存": one short message; the success line, or the error text.
host::Result<QString> testConnection(const host::CommandTable& host,
                                     const ConnectionSettings& settings);

}  // namespace kestrel::assistant
