// The exchange with the model service. Safety rules beyond the plain protocol: certificates are
// always verified; only http and https are spoken; a key never travels in clear text except to
// this machine; redirects are not followed (a redirect would carry the key to another host);
// the reply is bounded; a key with control characters never reaches a header line.
#include "host/chat/llm_chat.h"

#include "host/json_text.h"

#include <curl/curl.h>

#include <QByteArray>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>

namespace kestrel::host::chat {
namespace {

// Prefixes for the two failure families. Address, key, connection and redirect faults use the
// first; oversized replies and faults while receiving use the second.
const QString kConnectFailed = QStringLiteral("连接模型服务失败：");
const QString kReadFailed = QStringLiteral("读取响应失败：");

// Worker threads may call runChat concurrently, and libcurl's global init must run once before any
// handle is made. call_once guarantees that; no global cleanup is ever called.
void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Deleters that let unique_ptr release each libcurl resource on every return path.
struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlText {
  void operator()(char* text) const { curl_free(text); }
};

// tooLarge separates the size-limit abort from other write errors, which libcurl reports with the
// same code.
struct ReplyBuffer {
  QByteArray bytes;
  bool tooLarge = false;
};

// The limit is tested as a subtraction, so no sum can overflow. For example, with 100 bytes left
// under 16 MiB, a 200-byte chunk is refused whole and nothing is appended. Returning a count other
// than length makes libcurl end the transfer with CURLE_WRITE_ERROR.
size_t collect(char* data, size_t size, size_t count, void* userData) {
  auto* buffer = static_cast<ReplyBuffer*>(userData);
  const size_t length = size * count;
  if (static_cast<qsizetype>(length) > kMaxReplyBytes - buffer->bytes.size()) {
    buffer->tooLarge = true;
    return 0;  // makes libcurl stop with a write error
  }
  buffer->bytes.append(data, static_cast<qsizetype>(length));
  return length;
}

// The Other_Control category covers CR, LF, NUL and tab. U+2028 and U+2029 are added because they
// also read as line breaks.
bool hasControlCharacter(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) {
    return c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
  });
}

// The host part of an address as libcurl will read it; empty when it does not parse.
QString hostOf(const QString& address, QString* problem) {
  std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
  const QByteArray utf8 = address.toUtf8();
  const CURLUcode parsed = curl_url_set(url.get(), CURLUPART_URL, utf8.constData(), 0);
  if (parsed != CURLUE_OK) {
    *problem = QString::fromUtf8(curl_url_strerror(parsed));
    return {};
  }
  char* host = nullptr;
  if (curl_url_get(url.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK || !host) {
    *problem = QStringLiteral("地址里没有主机名");
    return {};
  }
  std::unique_ptr<char, CurlText> owned(host);
  return QString::fromUtf8(host);
}

// Counts code points, not UTF-16 units, so a surrogate pair is never cut in half. For example,
// count 1 on text starting with an emoji takes two units. A lone high surrogate at the very end
// counts as one.
QString firstCharacters(const QString& text, qsizetype count) {
  qsizetype end = 0;
  for (qsizetype taken = 0; end < text.size() && taken < count; ++taken) {
    end += (text[end].isHighSurrogate() && end + 1 < text.size()) ? 2 : 1;
  }
  return text.left(end);
}

// Gives null unless usage is an object holding a non-negative integer under key. For example, -1,
// 12.5 and "7" all give null.
Json tokenCount(const Json& usage, const char* key) {
  if (!usage.is_object()) return nullptr;
  const auto found = usage.find(key);
  if (found == usage.end()) return nullptr;
  if (found->is_number_unsigned()) return *found;
  if (found->is_number_integer() && found->get<std::int64_t>() >= 0) return *found;
  return nullptr;
}

// The body is parsed first because both the error path and the success path need it. Invalid UTF-8
// in the raw text is replaced during conversion and only affects the fallback detail.
Result<Json> readReply(long status, const QByteArray& bytes, const ChatRequest& request) {
  const QString text = QString::fromUtf8(bytes);
  Json body;
  QString parseError;
  bool parsed = false;
  // The service's reply is outside input: nesting and numbers are bounded like any other.
  if (Result<Json> read = readJsonText(std::string_view(bytes.constData(), size_t(bytes.size())))) {
    body = std::move(read).value();
    parsed = true;
  } else {
    parseError = read.error();
  }

  // For error statuses, a string at error.message is preferred. Otherwise the first 300 characters
  // of the raw reply are shown, whether or not it parsed.
  if (status >= 400) {
    QString detail;
    if (parsed && body.is_object() && body.contains("error") && body["error"].is_object() &&
        body["error"].contains("message") && body["error"]["message"].is_string()) {
      detail = QString::fromStdString(body["error"]["message"].get<std::string>());
    } else {
      detail = firstCharacters(text, 300);
    }
    return fail(QStringLiteral("模型服务返回 %1：%2").arg(status).arg(detail));
  }
  // A parse failure is reported only for statuses below 400; error replies have already returned.
  if (!parsed) return fail(QStringLiteral("响应不是有效 JSON：") + parseError);

  // choices[0].message.content is tried first, then a top-level message.content. Content that is
  // null or not a string counts as missing.
  const Json* content = nullptr;
  if (body.is_object()) {
    const auto choices = body.find("choices");
    if (choices != body.end() && choices->is_array() && !choices->empty() &&
        (*choices)[0].is_object()) {
      const Json& first = (*choices)[0];
      const auto message = first.find("message");
      if (message != first.end() && message->is_object()) {
        const auto found = message->find("content");
        if (found != message->end() && found->is_string()) content = &*found;
      }
    }
    if (!content) {
      const auto message = body.find("message");
      if (message != body.end() && message->is_object()) {
        const auto found = message->find("content");
        if (found != message->end() && found->is_string()) content = &*found;
      }
    }
  }
  if (!content) return fail(QStringLiteral("响应里没有内容"));

  Json reply = Json::object();
  reply["content"] = *content;
  const auto model = body.find("model");
  // Falls back to the requested model when the reply names none.
  reply["model"] =
      model != body.end() && model->is_string() ? *model : Json(request.model.toStdString());
  // A missing usage becomes null, for which tokenCount returns null for both counts.
  const Json usage = body.contains("usage") ? body["usage"] : Json();
  reply["prompt_tokens"] = tokenCount(usage, "prompt_tokens");
  reply["completion_tokens"] = tokenCount(usage, "completion_tokens");
  return reply;
}

}  // namespace

// Every check that can refuse the call runs before a libcurl handle exists, so a refused request
// sends nothing.
Result<Json> runChat(const ChatRequest& request) {
  initCurlOnce();
  auto address = requestAddress(request.baseUrl);
  if (!address) return fail(kConnectFailed + address.error());

  const QString key = bearerKey(request.apiKey);
  // Checked before anything is sent: a line break in a key would split the header line.
  if (hasControlCharacter(key)) {
    return fail(kConnectFailed + QStringLiteral("密钥里有换行或其他控制字符，请重新粘贴密钥"));
  }
  QString problem;
  const QString host = hostOf(address.value(), &problem);
  if (host.isEmpty()) return fail(kConnectFailed + problem);
  // Only a non-empty key is guarded. A call without a key may use plain http to any host. The
  // prefix test depends on requestAddress having lowercased the scheme.
  if (!key.isEmpty() && address.value().startsWith(QStringLiteral("http://")) &&
      !isLoopbackHost(host)) {
    return fail(kConnectFailed +
                QStringLiteral("密钥不能通过明文 http 发送，请改用 https 地址（本机服务除外）"));
  }

  std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
  if (!curl) return fail(kConnectFailed + QStringLiteral("无法初始化网络连接"));

  std::unique_ptr<curl_slist, ListDeleter> headers;
  // The list head can change on each append, so ownership passes through release and reset and the
  // guard always holds the current head.
  auto addHeader = [&headers](const QByteArray& line) {
    headers.reset(curl_slist_append(headers.release(), line.constData()));
  };
  addHeader("Content-Type: application/json");
  // An empty "Expect:" removes the header libcurl would otherwise add.
  addHeader("Expect:");  // no 100-continue round trip before the body
  QByteArray authorization;
  if (!key.isEmpty()) {
    authorization = "Authorization: Bearer " + key.toUtf8();
    addHeader(authorization);
    // curl_slist_append stores its own copy of the line, so this local copy of the key header can
    // be overwritten at once.
    authorization.fill('\0');
  }

  // With the replace handler, invalid UTF-8 in any string is replaced instead of making dump
  // throw.
  const std::string body =
      requestBody(request).dump(-1, ' ', false, Json::error_handler_t::replace);
  const QByteArray url = address.value().toUtf8();
  // For example, 0 becomes 1 and 100000 becomes 600. The connect limit is the smaller of this
  // value and 20, so a 5-second timeout also limits connecting to 5 seconds.
  const long timeout =
      static_cast<long>(std::clamp<quint64>(request.timeoutSecs, kMinTimeoutSecs, kMaxTimeoutSecs));
  // Zeroed so the errorText[0] test below can tell whether libcurl wrote a message.
  char errorText[CURL_ERROR_SIZE] = {};
  ReplyBuffer reply;

  CURL* handle = curl.get();
  // url, body, headers and errorText are locals that libcurl only points to. All of them live
  // until runChat returns, which is after perform.
  curl_easy_setopt(handle, CURLOPT_URL, url.constData());
  // Restricts the protocols libcurl may speak for this transfer to http and https.
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  // A 3xx reply is reported below, not followed, so the Authorization header never reaches a
  // second host.
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  // Value 2 makes libcurl check that the certificate names the requested host.
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);  // worker threads: no SIGALRM for time-outs
  curl_easy_setopt(handle, CURLOPT_TIMEOUT, timeout);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, std::min<long>(timeout, kConnectTimeoutSecs));
  curl_easy_setopt(handle, CURLOPT_POST, 1L);
  // libcurl does not copy POSTFIELDS, which is why body must outlive perform. The explicit size
  // stops it from looking for a terminating NUL.
  curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &reply);
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
  // An empty string makes libcurl offer every encoding it supports and decode the reply before
  // collect sees it.
  curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(handle, CURLOPT_USERAGENT, "Kestrel");
  // Proxies come from the environment exactly as libcurl reads it (https_proxy, HTTPS_PROXY,
  // http_proxy, all_proxy, ALL_PROXY, no_proxy, NO_PROXY); nothing is set here on purpose.

  const CURLcode result = curl_easy_perform(handle);
  // The header list, including the key line, is freed as soon as the transfer ends.
  headers.reset();
  // Checked before result, because the size abort also surfaces as CURLE_WRITE_ERROR.
  if (reply.tooLarge) {
    return fail(kReadFailed +
                QStringLiteral("响应超过 %1 MiB，已停止读取").arg(kMaxReplyBytes / (1024 * 1024)));
  }
  if (result != CURLE_OK) {
    const QString description = errorText[0] ? QString::fromUtf8(errorText).trimmed()
                                             : QString::fromUtf8(curl_easy_strerror(result));
    // These codes arise while the reply is being received, so they use the read prefix. Every
    // other failure is treated as a connection failure.
    if (result == CURLE_WRITE_ERROR || result == CURLE_RECV_ERROR ||
        result == CURLE_BAD_CONTENT_ENCODING || result == CURLE_PARTIAL_FILE) {
      return fail(kReadFailed + description);
    }
    return fail(kConnectFailed + description);
  }
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  // Redirects are never followed. The target libcurl computed from Location is shown in brackets
  // only when present.
  if (status >= 300 && status < 400) {
    char* location = nullptr;
    curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &location);
    const QString target = location ? QString::fromUtf8(location) : QString();
    return fail(QStringLiteral("模型服务返回 %1：服务要求转到另一个地址%2，为保护密钥不会自动跟随，"
                               "请确认后直接填写新地址")
                    .arg(status)
                    .arg(target.isEmpty() ? QString() : QStringLiteral("（%1）").arg(target)));
  }
  return readReply(status, reply.bytes, request);
}

// One Any argument hands the raw JSON to readChatRequest, whose messages follow the table's own
// wording. The worker thread keeps the window responsive during the network wait.
void registerChatCommands(CommandTable& table) {
  table.add("llm_chat", {{"req", ArgType::Any}}, CommandThread::Worker,
            [](const CommandArgs& args) -> Result<Json> {
              auto request = readChatRequest(args.json("req"), "req", "llm_chat");
              if (!request) return Failure{request.error()};
              return runChat(request.value());
            });
}

}  // namespace kestrel::host::chat
