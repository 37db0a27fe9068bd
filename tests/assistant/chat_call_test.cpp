// The chat call and JSON extraction; the calls go to the chat server of the test services.
#include "assistant/chat_call.h"
#include "assistant/json_extraction.h"
#include "host/chat/llm_chat.h"

#include "../host/chat_fixture.h"

#include <gmock/gmock.h>

using namespace kestrel;
using namespace kestrel::assistant;
using namespace Qt::StringLiterals;

namespace {

// Each case pairs a reply with the object extractJson must find, or with nullptr where it must
// fail with kNotJson. The cases are: a bare object, fenced blocks with and without a language tag
// or newlines, an object inside prose, a fenced block that does not parse, no braces at all, and
// braces in reverse order. A broken fenced block fails the whole reply even when a valid object
// follows it.
TEST(JsonExtraction, FindsTheObjectInAReply) {
  const struct {
    const char* reply;
    const char* json;
  } cases[] = {
      {R"({"a":1})", R"({"a":1})"},
      {"好的，结果如下：\n```json\n{\"ops\":[],\"note\":\"无\"}\n```", R"({"ops":[],"note":"无"})"},
      {"```JSON{\"a\":2}```", R"({"a":2})"},
      {"```\n{\"a\":3}\n```\n后记", R"({"a":3})"},
      {"先说明一下 {\"a\": {\"b\": 4}} 然后结束。", R"({"a":{"b":4}})"},
      {"```json\n{broken\n```", nullptr},
      {"```json\n{broken}\n``` but {\"a\":5}", nullptr},
      {"没有 JSON", nullptr},
      {"} 反过来 {", nullptr},
  };
  for (const auto& item : cases) {
    auto value = extractJson(QString::fromUtf8(item.reply));
    if (item.json) {
      ASSERT_TRUE(value.ok()) << item.reply;
      // Parsed values are compared, not text, so spacing in the reply does not matter: {"a": {"b":
      // 4}} equals {"a":{"b":4}}.
      EXPECT_EQ(value.value(), host::Json::parse(item.json)) << item.reply;
    } else {
      ASSERT_FALSE(value.ok()) << item.reply;
      EXPECT_EQ(value.error(), kNotJson);
    }
  }
}

TEST(JsonExtraction, StaysLinearOnHostileReplies) {
  // Many fences and braces without a parsable object: a backtracking pattern would crawl here.
  QString hostile;
  // Each chunk is 16 characters, so the reply is 320000 characters with no parsable object, and
  // the only check is that extraction fails.
  for (int i = 0; i < 20000; ++i) hostile += u"```json {{{ ``` "_s;
  EXPECT_FALSE(extractJson(hostile).ok());
}

TEST(ChatCall, RefusesAnIncompleteConfiguration) {
  host::CommandTable table;  // no host command is reached
  // An empty key on a provider that needs one leaves the settings incomplete. chat must then
  // answer kNotConfigured, and the command table has nothing registered that it could call.
  ConnectionSettings settings = switchProvider(defaultSettings(), u"openai"_s, QString());
  auto answer = chat(table, settings, {{u"user"_s, u"你好"_s}});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), kNotConfigured);
}

TEST(ChatCall, PassesSettingsAsStoredAndReturnsTheAnswer) {
  KESTREL_REQUIRE_CHAT_SERVICE();
  host::CommandTable table;
  host::chat::registerChatCommands(table);
  ConnectionSettings settings = switchProvider(defaultSettings(), u"custom"_s, QString());
  settings.baseUrl = QString::fromStdString(host::chat::testing::chatUrl() + "/v1");
  settings.model = u"echo"_s;
  // The key has spaces on both sides, but the echoed header reads "Bearer sk-echo", so the spaces
  // are trimmed before the header is built.
  settings.apiKey = u" sk-echo "_s;
  ChatOptions options;
  options.json = true;
  options.temperature = 0.1;
  auto answer = chat(table, settings, {{u"user"_s, u"你好"_s}}, options);
  ASSERT_TRUE(answer.ok()) << answer.error().toStdString();
  EXPECT_EQ(answer.value().model, u"echo"_s);
  // The echo model replies with the request it received as JSON text, which lets the test read the
  // sent headers and body from the answer.
  const host::Json seen = host::Json::parse(answer.value().content.toStdString());
  EXPECT_EQ(seen["headers"]["authorization"], "Bearer sk-echo");
  EXPECT_EQ(seen["body"]["temperature"].get<double>(), 0.1);
  EXPECT_EQ(seen["body"]["response_format"]["type"], "json_object");
}

TEST(ChatCall, ConnectionTestReportsTheModelAndItsReply) {
  KESTREL_REQUIRE_CHAT_SERVICE();
  host::CommandTable table;
  host::chat::registerChatCommands(table);
  ConnectionSettings settings = switchProvider(defaultSettings(), u"custom"_s, QString());
  settings.baseUrl = QString::fromStdString(host::chat::testing::chatUrl());
  settings.apiKey = QString::fromStdString(host::chat::testing::chatKey());
  settings.model = u"auth"_s;
  auto line = testConnection(table, settings);
  ASSERT_TRUE(line.ok()) << line.error().toStdString();
  EXPECT_EQ(line.value(), u"连接正常，模型 auth 回复：密钥正确"_s);

  // The log gains one entry per request, so the size taken here is the index of the next request's
  // entry.
  const size_t before = host::chat::testing::chatLog().size();
  settings.model = u"echo"_s;
  ASSERT_TRUE(testConnection(table, settings).ok());
  const host::Json request = host::chat::testing::chatLog().at(before);
  // The connection test sends one fixed user message at temperature 0 and sets no response_format,
  // unlike a JSON-mode chat.
  EXPECT_EQ(request["body"]["messages"],
            host::Json::parse(R"([{"role":"user","content":"请只回复两个字：成功"}])"));
  EXPECT_EQ(request["body"]["temperature"].get<double>(), 0.0);
  EXPECT_FALSE(request["body"].contains("response_format"));

  settings.apiKey = u"sk-wrong"_s;
  settings.model = u"auth"_s;
  // A wrong key against the auth model gives an error text that carries the HTTP status 401 and
  // the server's message.
  auto failed = testConnection(table, settings);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), u"模型服务返回 401：bad key"_s);
}

}  // namespace
