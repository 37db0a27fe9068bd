// Helpers of the model-service tests: the chat server started by scripts/test-services.sh, its
// request log and scripted answers, and a command table holding `llm_chat`.
#pragma once

#include "host/chat/llm_chat.h"
#include "host/command_table.h"
#include "host/json.h"
#include "host/print_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrel::host::chat::testing {

// The chat server's address and key come with the other test services' variables.
inline bool loadChatService() {
  return print::testing::loadTestServices() &&
         !qEnvironmentVariable("KESTREL_TEST_CHAT_URL").isEmpty();
}

#define KESTREL_REQUIRE_CHAT_SERVICE()                                                   \
  do {                                                                                   \
    if (!::kestrel::host::chat::testing::loadChatService()) {                            \
      GTEST_SKIP() << "the test chat service is not running: start it with "             \
                      "scripts/test-services.sh start (scripts/run-tests.sh does this)"; \
    }                                                                                    \
  } while (false)

inline std::string chatUrl() {
  return qEnvironmentVariable("KESTREL_TEST_CHAT_URL").toStdString();
}
inline std::string chatKey() {
  return qEnvironmentVariable("KESTREL_TEST_CHAT_KEY").toStdString();
}

// Every request the service has seen so far, oldest first.
inline std::vector<Json> chatLog() {
  std::vector<Json> entries;
  QFile file(qEnvironmentVariable("KESTREL_TEST_CHAT_LOG"));
  if (!file.open(QIODevice::ReadOnly)) return entries;
  while (!file.atEnd()) {
    const QByteArray line = file.readLine().trimmed();
    if (!line.isEmpty()) entries.push_back(Json::parse(line.toStdString()));
  }
  return entries;
}

// Makes the model "script-NAME" answer with `script` ({"status", "content"} or {"status", "body"}).
inline void writeChatScript(const QString& name, const Json& script) {
  QFile file(QDir(qEnvironmentVariable("KESTREL_TEST_CHAT_SCRIPTS"))
                 .filePath(name + QStringLiteral(".json")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(QByteArray::fromStdString(script.dump()));
}

inline Json chatRequest(const std::string& baseUrl, const std::string& model,
                        const std::string& key = "") {
  return {{"base_url", baseUrl},
          {"api_key", key},
          {"model", model},
          {"messages", Json::array({{{"role", "system"}, {"content", "你是测试"}},
                                    {{"role", "user"}, {"content", "你好"}}})}};
}

}  // namespace kestrel::host::chat::testing
