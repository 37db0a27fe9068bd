// Providers and stored connection settings.
#include "assistant/connection_settings.h"

namespace kestrel::assistant {
namespace {

// Gives the member as text only when it is present and a string. A missing member, or a number,
// boolean or null, gives the fallback, so a stored field of the wrong type keeps its default.
QString text(const host::Json& object, const char* key, const QString& fallback) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return fallback;
  return QString::fromStdString(found->get<std::string>());
}

}  // namespace

const QList<Provider>& providers() {
  // Built once on the first call, in this order. findProvider returns pointers into this static
  // list, and they stay valid for the whole process. One entry has no default model and a note
  // asking for an endpoint id instead. The local entry needs no key. `custom` has neither an
  // address nor a model.
  static const QList<Provider> list = {
      {QStringLiteral("deepseek"),
       QStringLiteral("DeepSeek"),
       QStringLiteral("https://api.deepseek.com/v1"),
       QStringLiteral("deepseek-chat"),
       true,
       {}},
      {QStringLiteral("qwen"),
       QStringLiteral("通义千问（阿里云百炼）"),
       QStringLiteral("https://dashscope.aliyuncs.com/compatible-mode/v1"),
       QStringLiteral("qwen-plus"),
       true,
       {}},
      {QStringLiteral("zhipu"),
       QStringLiteral("智谱 GLM"),
       QStringLiteral("https://open.bigmodel.cn/api/paas/v4"),
       QStringLiteral("glm-4-flash"),
       true,
       {}},
      {QStringLiteral("moonshot"),
       QStringLiteral("Kimi（月之暗面）"),
       QStringLiteral("https://api.moonshot.cn/v1"),
       QStringLiteral("moonshot-v1-8k"),
       true,
       {}},
      {QStringLiteral("doubao"), QStringLiteral("豆包（火山方舟）"),
       QStringLiteral("https://ark.cn-beijing.volces.com/api/v3"), QString(), true,
       QStringLiteral("模型填接入点 ID，形如 ep-2025…")},
      {QStringLiteral("openai"),
       QStringLiteral("OpenAI"),
       QStringLiteral("https://api.openai.com/v1"),
       QStringLiteral("gpt-4o-mini"),
       true,
       {}},
      {QStringLiteral("ollama"), QStringLiteral("Ollama（本机）"),
       QStringLiteral("http://127.0.0.1:11434/v1"), QStringLiteral("qwen2.5:7b"), false,
       QStringLiteral("需要先在本机运行 ollama 并拉取模型")},
      {QStringLiteral("custom"),
       QStringLiteral("自定义（OpenAI 兼容）"),
       QString(),
       QString(),
       true,
       {}},
  };
  return list;
}

// Linear scan in table order, returning the first match. An unknown id gives nullptr.
const Provider* findProvider(const QString& id) {
  for (const Provider& provider : providers()) {
    if (provider.id == id) return &provider;
  }
  return nullptr;
}

ConnectionSettings defaultSettings() {
  ConnectionSettings settings;
  // The struct's default preset must be in the table, because the lookup result is dereferenced
  // without a check. The default model comes from the struct itself.
  settings.baseUrl = findProvider(settings.preset)->baseUrl;
  return settings;
}

// A stored value that is not an object gives the defaults. Each field is laid over its default on
// its own. For example, {"preset":"qwen"} changes the preset but keeps the default provider's
// address and model.
ConnectionSettings settingsFromJson(const host::Json& stored) {
  ConnectionSettings settings = defaultSettings();
  if (!stored.is_object()) return settings;
  settings.preset = text(stored, "preset", settings.preset);
  settings.baseUrl = text(stored, "baseUrl", settings.baseUrl);
  // The key is read here only so that loadSettings can detect an old key kept in the file and move
  // it.
  settings.apiKey = text(stored, "apiKey", settings.apiKey);
  settings.model = text(stored, "model", settings.model);
  return settings;
}

host::Json settingsToJson(const ConnectionSettings& settings) {
  return {{"preset", settings.preset.toStdString()},
          {"baseUrl", settings.baseUrl.toStdString()},
          {"model", settings.model.toStdString()}};
}

// Blank means empty after trimming. An unknown preset is treated as needing a key. For example,
// the local provider with an address, a model and an empty key is complete.
bool isComplete(const ConnectionSettings& settings) {
  if (settings.baseUrl.trimmed().isEmpty() || settings.model.trimmed().isEmpty()) return false;
  const Provider* provider = findProvider(settings.preset);
  const bool needsKey = provider ? provider->needsKey : true;
  return !needsKey || !settings.apiKey.trimmed().isEmpty();
}

// The key is always replaced by the one given, even for an unknown id. An unknown id keeps the
// current address and model, and `custom` keeps both too. Any other provider overwrites both, so
// the provider without a default model empties the model field.
ConnectionSettings switchProvider(const ConnectionSettings& current, const QString& presetId,
                                  const QString& keyOfThatProvider) {
  ConnectionSettings next = current;
  next.preset = presetId;
  next.apiKey = keyOfThatProvider;
  const Provider* provider = findProvider(presetId);
  if (!provider) return next;
  if (provider->id != QStringLiteral("custom")) {
    next.baseUrl = provider->baseUrl;
    next.model = provider->defaultModel;
  }
  return next;
}

QString keyAccount(const QString& presetId) {
  // For example, the preset "qwen" maps to the account "llm-api-key:qwen".
  return QStringLiteral("llm-api-key:") + presetId;
}

host::Result<ConnectionSettings> loadSettings(host::KeyValueStore& settings,
                                              host::SecretStore& secrets) {
  const std::optional<host::Json> stored = settings.get(kSettingsKey);
  // A missing `llm` entry becomes a null Json, which settingsFromJson answers with the defaults.
  ConnectionSettings value = settingsFromJson(stored.value_or(host::Json()));
  // Migration runs only when the stored object has an apiKey member. An empty key is not written
  // to the secret store, but the member is still removed.
  if (stored && stored->is_object() && stored->contains("apiKey")) {
    // An older settings file kept the key in the clear: move it into the secret store.
    if (!value.apiKey.isEmpty()) {
      // The secret is written before the file is cleaned. If that write fails, loading stops and
      // the key stays in the file for the next attempt.
      if (auto moved = secrets.write(keyAccount(value.preset), value.apiKey); !moved) {
        return host::Failure{moved.error()};
      }
    }
    host::Json cleaned = *stored;
    cleaned.erase("apiKey");
    settings.set(kSettingsKey, cleaned);
    // The cleaned file is flushed at once; a flush failure fails the whole load.
    if (auto flushed = settings.flush(); !flushed) return host::Failure{flushed.error()};
  }
  // The key always comes from the secret store, even right after a migration. A read failure fails
  // the load rather than returning settings without a key.
  auto key = secrets.read(keyAccount(value.preset));
  if (!key) return host::Failure{key.error()};
  value.apiKey = key.value();
  return value;
}

host::Result<void> saveSettings(host::KeyValueStore& settings, host::SecretStore& secrets,
                                const ConnectionSettings& value) {
  // The secret is written first. If that write fails, settings.json is left untouched.
  if (auto written = secrets.write(keyAccount(value.preset), value.apiKey); !written) {
    return written;
  }
  settings.set(kSettingsKey, settingsToJson(value));
  // The flush result is returned, so the caller sees a failure to write to disk.
  return settings.flush();
}

}  // namespace kestrel::assistant
