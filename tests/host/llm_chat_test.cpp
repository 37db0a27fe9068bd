// `llm_chat` against the real chat server of the test services (no mock of the HTTP client):
// addresses, bodies and headers, replies, failures and the safety rules around the key.
#include "chat_fixture.h"

#include "host/chat/chat_request.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gmock/gmock.h>

namespace kestrel::host::chat {
namespace {

using testing::chatKey;
using testing::chatLog;
using testing::chatRequest;
using testing::chatUrl;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// toStdString encodes UTF-8, so the results compare directly with the UTF-8 literals in this file.
std::string u8(const QString& text) {
  return text.toStdString();
}

// The cases show the rules. Surrounding spaces and trailing slashes are dropped. An address that
// already ends in chat/completions is kept. An address ending in a version segment such as /v1,
// /api/v3 or "v4" gets chat/completions appended. Any other address gets /v1/chat/completions
// appended, and "v1beta", a bare "v" and upper-case "V1" are not version segments.
TEST(ChatAddress, DerivesTheChatCompletionsAddress) {
  const struct {
    const char* base;
    const char* path;
  } cases[] = {
      {"  https://api.example.com/v1/  ", "https://api.example.com/v1/chat/completions"},
      {"https://api.example.com/v1/chat/completions/",
       "https://api.example.com/v1/chat/completions"},
      {"https://ark.example.com/api/v3", "https://ark.example.com/api/v3/chat/completions"},
      {"https://x.example.com/v1beta", "https://x.example.com/v1beta/v1/chat/completions"},
      {"https://api.example.com", "https://api.example.com/v1/chat/completions"},
      {"https://api.example.com///", "https://api.example.com/v1/chat/completions"},
      {"v4", "v4/chat/completions"},
      {"https://x.example.com/v", "https://x.example.com/v/v1/chat/completions"},
      {"https://x.example.com/V1", "https://x.example.com/V1/v1/chat/completions"},
  };
  for (const auto& item : cases) {
    EXPECT_EQ(u8(chatCompletionsPath(QString::fromUtf8(item.base))), item.path) << item.base;
  }
}

// Without a scheme, https is assumed; an upper-case HTTP scheme is accepted and written in lower
// case; any other scheme is refused with a message.
TEST(ChatAddress, AssumesHttpsAndAcceptsOnlyHttpAndHttps) {
  EXPECT_EQ(u8(requestAddress(QStringLiteral("api.example.com/v1")).value()),
            "https://api.example.com/v1/chat/completions");
  EXPECT_EQ(u8(requestAddress(QStringLiteral("HTTP://127.0.0.1:11434/v1")).value()),
            "http://127.0.0.1:11434/v1/chat/completions");
  for (const char* refused : {"ftp://example.com/v1", "file:///etc/passwd", "gopher://x/v1"}) {
    auto address = requestAddress(QString::fromUtf8(refused));
    ASSERT_FALSE(address.ok()) << refused;
    EXPECT_THAT(u8(address.error()), HasSubstr("只支持 http 和 https")) << refused;
  }
}

TEST(ChatAddress, KnowsTheLoopbackHosts) {
  for (const char* host : {"localhost", "LOCALHOST", "127.0.0.1", "127.1.2.3", "[::1]", "::1"}) {
    EXPECT_TRUE(isLoopbackHost(QString::fromUtf8(host))) << host;
  }
  for (const char* host : {"example.com", "127.0.0.1.example.com", "128.0.0.1", "localhost.evil",
                           "10.0.0.1", "[::2]", "127.0.0"}) {
    EXPECT_FALSE(isLoopbackHost(QString::fromUtf8(host))) << host;
  }
}

// With no temperature set, the body carries 0.2, and response_format appears only when json is
// true; 0.1F is written as 0.1, not as the float widened to a double.
TEST(ChatBody, WritesTheTemperatureAsTypedAndJsonModeOnlyWhenAsked) {
  ChatRequest request;
  request.model = QStringLiteral("m");
  request.messages = {{QStringLiteral("user"), QStringLiteral("你好")}};
  EXPECT_EQ(requestBody(request).dump(),
            R"({"model":"m","messages":[{"role":"user","content":"你好"}],"temperature":0.2})");
  request.temperature = 0.1F;
  request.json = true;
  EXPECT_EQ(requestBody(request).dump(),
            R"({"model":"m","messages":[{"role":"user","content":"你好"}],"temperature":0.1,)"
            R"("response_format":{"type":"json_object"}})");
}

// SetUp runs the service check macro, then registers the chat commands into this fixture's own
// table; chat calls llm_chat synchronously with the request under the "req" argument.
class LlmChat : public ::testing::Test {
 protected:
  void SetUp() override {
    KESTREL_REQUIRE_CHAT_SERVICE();
    registerChatCommands(table);
  }
  Result<Json> chat(const Json& req) { return table.callSync("llm_chat", {{"req", req}}); }
  // Returns an empty object on failure, so the calling test goes on after the recorded failure.
  Json ok(const Json& req) {
    Result<Json> result = chat(req);
    EXPECT_TRUE(result.ok()) << u8(result.error());
    return result.ok() ? result.value() : Json::object();
  }
  // The streamed value() is evaluated only when the expectation fails, that is, only when the call
  // succeeded and a value exists.
  std::string error(const Json& req) {
    Result<Json> result = chat(req);
    EXPECT_FALSE(result.ok()) << result.value().dump();
    return u8(result.error());
  }
  // The request as the service saw it (the "echo" model answers with it).
  Json seen(Json req) {
    req["model"] = "echo";
    const Json reply = ok(req);
    return reply.contains("content") ? Json::parse(reply["content"].get<std::string>()) : Json();
  }

  CommandTable table;
};

TEST_F(LlmChat, SendsTheBodyAndHeadersOfTheProtocol) {
  // The key has spaces around it and the base ends in a slash, to show that both are trimmed: the
  // header becomes "Bearer sk-abc" and the path becomes /v1/chat/completions.
  Json req = chatRequest(chatUrl() + "/v1/", "echo", "  sk-abc  ");
  const Json request = seen(req);
  EXPECT_EQ(request["path"], "/v1/chat/completions");
  EXPECT_EQ(request["headers"]["authorization"], "Bearer sk-abc");
  EXPECT_EQ(request["headers"]["content-type"], "application/json");
  EXPECT_EQ(request["body"]["model"], "echo");
  EXPECT_EQ(request["body"]["messages"], req["messages"]);
  // A widened float would read back as 0.20000000298023224.
  EXPECT_EQ(request["body"]["temperature"].get<double>(), 0.2);
  EXPECT_FALSE(request["body"].contains("response_format"));

  // A key of only spaces sends no authorization header, json true adds response_format, and
  // temperature 0 is sent as 0 rather than replaced by the default.
  req["api_key"] = "   ";
  req["json"] = true;
  req["temperature"] = 0;
  const Json second = seen(req);
  EXPECT_FALSE(second["headers"].contains("authorization"));
  EXPECT_EQ(second["body"]["response_format"], Json({{"type", "json_object"}}));
  EXPECT_EQ(second["body"]["temperature"].get<double>(), 0.0);

  // Null for json and for temperature counts as absent, giving the default 0.2 and no
  // response_format.
  req["json"] = nullptr;
  req["temperature"] = nullptr;
  const Json third = seen(req);
  EXPECT_EQ(third["body"]["temperature"].get<double>(), 0.2);
  EXPECT_FALSE(third["body"].contains("response_format"));
}

TEST_F(LlmChat, ReadsTheReplyTable) {
  // The reply table holds content, model and both token counts; when the service reports no usage,
  // the counts are null rather than missing.
  const Json full = ok(chatRequest(chatUrl(), "plain"));
  EXPECT_EQ(full, Json({{"content", "好的"},
                        {"model", "plain"},
                        {"prompt_tokens", 12},
                        {"completion_tokens", 3}}));
  const Json bare = ok(chatRequest(chatUrl(), "nousage"));
  EXPECT_EQ(bare, Json({{"content", "没有用量"},
                        {"model", "nousage"},
                        {"prompt_tokens", nullptr},
                        {"completion_tokens", nullptr}}));
  EXPECT_EQ(ok(chatRequest(chatUrl(), "topmessage"))["content"], "顶层回复");
  EXPECT_EQ(error(chatRequest(chatUrl(), "nocontent")), "响应里没有内容");
  EXPECT_THAT(error(chatRequest(chatUrl(), "notjson")), StartsWith("响应不是有效 JSON："));
  // A status outside success yields "模型服务返回 <status>：" followed by the text of the response body.
  EXPECT_EQ(error(chatRequest(chatUrl(), "status-500")), "模型服务返回 500：服务出错 500");

  // An HTML error page of 2000 characters: the first 300 characters (not bytes) are shown.
  const std::string html = error(chatRequest(chatUrl(), "status-502-html-2000"));
  // The page starts with 12 characters (6 for "<html>", 3 Chinese, 3 digits), so 288 x characters
  // complete the 300; a cut counted in bytes would land inside the multi-byte Chinese characters.
  const QString expected = QStringLiteral("<html>错误页502") + QString(300 - 12, u'x');
  EXPECT_EQ(html, u8(QStringLiteral("模型服务返回 502：") + expected));
}

TEST_F(LlmChat, ChecksTheBearerKey) {
  // The auth model accepts only the key from chatKey(); a wrong key and a blank key both get the
  // service's 401 text.
  EXPECT_EQ(ok(chatRequest(chatUrl(), "auth", chatKey()))["content"], "密钥正确");
  EXPECT_EQ(error(chatRequest(chatUrl(), "auth", "sk-wrong")), "模型服务返回 401：bad key");
  EXPECT_EQ(error(chatRequest(chatUrl(), "auth", " ")), "模型服务返回 401：bad key");
}

TEST_F(LlmChat, GivesUpAfterTheTimeLimitClampedToOneSecondAtLeast) {
  // The slow-4 reply does not come within one second, so a limit of 1 fails, and so does a limit
  // of 0, which is raised to one second; slow-0.2 fits within the default limit.
  Json req = chatRequest(chatUrl(), "slow-4");
  req["timeout_secs"] = 1;
  EXPECT_THAT(error(req), StartsWith("连接模型服务失败："));
  req["timeout_secs"] = 0;  // "no limit" to libcurl; here it is the one-second minimum
  EXPECT_THAT(error(req), StartsWith("连接模型服务失败："));
  req["model"] = "slow-0.2";
  req["timeout_secs"] = nullptr;
  EXPECT_EQ(ok(req)["content"], "慢回复");
}

TEST_F(LlmChat, DoesNotFollowRedirects) {
  const size_t before = chatLog().size();
  // The service's redirect must come back as a 302 error that names the new location.
  const std::string message = error(chatRequest(chatUrl(), "redirect", chatKey()));
  EXPECT_THAT(message, StartsWith("模型服务返回 302："));
  EXPECT_THAT(message, HasSubstr("/moved/v1/chat/completions"));
  const std::vector<Json> log = chatLog();
  // The log grows by exactly one request, to the original path, so the redirect target was never
  // requested.
  ASSERT_EQ(log.size(), before + 1);
  EXPECT_EQ(log.back()["path"], "/v1/chat/completions");
}

TEST_F(LlmChat, BoundsTheReply) {
  // huge-40 goes past the bound on the reply size and fails while reading; huge-2 stays under it,
  // so it is read in full and then fails as JSON.
  EXPECT_THAT(error(chatRequest(chatUrl(), "huge-40")), StartsWith("读取响应失败："));
  // Below the bound the body is read whole (and is no JSON).
  EXPECT_THAT(error(chatRequest(chatUrl(), "huge-2")), StartsWith("响应不是有效 JSON："));
}

TEST_F(LlmChat, RefusesUnsafeKeysAndAddressesBeforeConnecting) {
  // Every refusal below happens before any request reaches the service, which the unchanged log
  // length at the end proves.
  const size_t before = chatLog().size();
  const std::string leaked = "sk-line\nX-Injected: 1";
  const std::string broken = error(chatRequest(chatUrl(), "echo", leaked));
  EXPECT_THAT(broken, StartsWith("连接模型服务失败：密钥里有换行"));
  // The message for a key containing a newline must not repeat the key.
  EXPECT_THAT(broken, ::testing::Not(HasSubstr("sk-line")));
  // A tab in the key is refused as well.
  EXPECT_THAT(error(chatRequest(chatUrl(), "echo", "sk-\tx")), StartsWith("连接模型服务失败："));
  // A key over plain http to a host that is not loopback is refused, while the final check shows
  // that a key over plain http to this machine is allowed.
  EXPECT_THAT(error(chatRequest("http://model.example.invalid/v1", "echo", "sk-secret")),
              StartsWith("连接模型服务失败：密钥不能通过明文 http 发送"));
  EXPECT_THAT(error(chatRequest("ftp://127.0.0.1/v1", "echo")),
              StartsWith("连接模型服务失败：只支持 http 和 https"));
  EXPECT_EQ(chatLog().size(), before);

  // Plain http with a key to this machine is how local model servers are reached.
  Json local = chatRequest(chatUrl(), "auth", chatKey());
  EXPECT_EQ(ok(local)["content"], "密钥正确");
}

TEST_F(LlmChat, AssumesHttpsWithoutAScheme) {
  // The test service speaks plain http, so an https handshake with it must fail.
  const std::string hostPort = chatUrl().substr(std::string("http://").size());
  EXPECT_THAT(error(chatRequest(hostPort, "echo")), StartsWith("连接模型服务失败："));
}

TEST_F(LlmChat, UsesTheProxyFromTheEnvironment) {
  // The test service plays the proxy: it receives the absolute address of the real target.
  const QByteArray saved = qgetenv("http_proxy");
  qputenv("http_proxy", QByteArray::fromStdString(chatUrl()));
  const Json request = seen(chatRequest("http://model.example.invalid/v1", "echo"));
  if (saved.isEmpty()) {
    qunsetenv("http_proxy");
  } else {
    qputenv("http_proxy", saved);
  }
  // A request sent through a proxy carries the absolute address, so the service logs the full
  // target address as the path.
  EXPECT_EQ(request["path"], "http://model.example.invalid/v1/chat/completions");
}

// Argument errors have the form "invalid args `req` for command `llm_chat`: ..." and name the
// value or field at fault: a negative timeout, a missing messages list, or a string given for
// json.
TEST_F(LlmChat, RejectsMalformedRequestsWithTheArgumentMessage) {
  Json req = chatRequest(chatUrl(), "echo");
  req["timeout_secs"] = -1;
  EXPECT_EQ(error(req),
            "invalid args `req` for command `llm_chat`: invalid value: integer `-1`, expected u64");
  req = chatRequest(chatUrl(), "echo");
  req.erase("messages");
  EXPECT_EQ(error(req), "invalid args `req` for command `llm_chat`: missing field `messages`");
  req = chatRequest(chatUrl(), "echo");
  req["json"] = "yes";
  EXPECT_EQ(error(req),
            "invalid args `req` for command `llm_chat`: invalid type: string \"yes\", expected a "
            "boolean");
}

TEST_F(LlmChat, RefusesASelfSignedCertificate) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString cert = dir.filePath(QStringLiteral("cert.pem"));
  const QString key = dir.filePath(QStringLiteral("key.pem"));
  const int made = QProcess::execute(
      QStringLiteral("openssl"),
      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
       QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
       QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
       QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert});
  if (made != 0) GTEST_SKIP() << "openssl could not make a certificate";
  QProcess server;
  // Runs the chat server script named by KESTREL_TEST_CHAT_SERVER with TLS on port 0, so the
  // system picks a free port, which the server prints first as "PORT <n>".
  server.start(QStringLiteral("python3"),
               {qEnvironmentVariable("KESTREL_TEST_CHAT_SERVER"), QStringLiteral("--port"),
                QStringLiteral("0"), QStringLiteral("--tls"), cert, key});
  ASSERT_TRUE(server.waitForReadyRead(10000));
  const QByteArray line = server.readLine().trimmed();
  ASSERT_TRUE(line.startsWith("PORT ")) << line.toStdString();
  // mid(5) drops the "PORT " prefix and leaves the port number.
  const std::string url = "https://127.0.0.1:" + line.mid(5).toStdString() + "/v1";
  const std::string message = error(chatRequest(url, "echo", chatKey()));
  // The certificate is not trusted, so the connection fails and the message mentions the
  // certificate.
  EXPECT_THAT(message, StartsWith("连接模型服务失败："));
  EXPECT_THAT(message, HasSubstr("certificate"));
  // kill is followed by waitForFinished, so the process has ended before the QProcess object is
  // destroyed.
  server.kill();
  server.waitForFinished();
}

}  // namespace
}  // namespace kestrel::host::chat
