// Connection settings: defaults, merging, completeness, provider switching and where the key
// is kept (never in settings.json).
#include "assistant/connection_settings.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kestrel;
using namespace kestrel::assistant;
using namespace Qt::StringLiterals;

namespace {

TEST(Providers, ListTheEightKnownServices) {
  QStringList ids;
  for (const Provider& p : providers()) ids << p.id;
  // The whole list is compared in order, so adding, dropping or reordering a provider breaks this
  // line.
  EXPECT_EQ(ids, QStringList({u"deepseek"_s, u"qwen"_s, u"zhipu"_s, u"moonshot"_s, u"doubao"_s,
                              u"openai"_s, u"ollama"_s, u"custom"_s}));
  // doubao has no default model and shows a note instead. ollama needs no key and points at the
  // local port 11434. custom has no address of its own.
  EXPECT_EQ(findProvider(u"doubao"_s)->defaultModel, QString());
  EXPECT_EQ(findProvider(u"doubao"_s)->note, u"模型填接入点 ID，形如 ep-2025…"_s);
  EXPECT_FALSE(findProvider(u"ollama"_s)->needsKey);
  EXPECT_TRUE(findProvider(u"ollama"_s)->baseUrl.startsWith(u"http://127.0.0.1:11434"_s));
  EXPECT_EQ(findProvider(u"custom"_s)->baseUrl, QString());
}

TEST(ConnectionSettings, MergeOverTheDefaultsFieldByField) {
  // Empty JSON gives exactly the defaults, the deepseek preset with model deepseek-chat.
  const ConnectionSettings empty = settingsFromJson(host::Json());
  EXPECT_EQ(empty, defaultSettings());
  EXPECT_EQ(empty.preset, u"deepseek"_s);
  EXPECT_EQ(empty.model, u"deepseek-chat"_s);
  const ConnectionSettings partial =
      settingsFromJson({{"preset", "custom"}, {"baseUrl", "https://x.example/v1"}, {"model", 5}});
  EXPECT_EQ(partial.preset, u"custom"_s);
  EXPECT_EQ(partial.baseUrl, u"https://x.example/v1"_s);
  // The numeric model 5 is not a string, so it is ignored and the default model stays, while the
  // valid preset and baseUrl override.
  EXPECT_EQ(partial.model, u"deepseek-chat"_s);
  // The written JSON holds only preset, baseUrl and model, and no apiKey field appears.
  EXPECT_EQ(settingsToJson(partial), host::Json({{"preset", "custom"},
                                                 {"baseUrl", "https://x.example/v1"},
                                                 {"model", "deepseek-chat"}}));
}

TEST(ConnectionSettings, CompleteNeedsAKeyExceptForTheLocalServer) {
  // ollama counts as complete with no key. openai is incomplete until the key has non-blank text,
  // and a blank model makes it incomplete again.
  ConnectionSettings s = switchProvider(defaultSettings(), u"ollama"_s, QString());
  EXPECT_TRUE(isComplete(s));
  s = switchProvider(s, u"openai"_s, QString());
  EXPECT_FALSE(isComplete(s));
  s.apiKey = u"   "_s;
  EXPECT_FALSE(isComplete(s));
  s.apiKey = u"sk-1"_s;
  EXPECT_TRUE(isComplete(s));
  s.model = u" "_s;
  EXPECT_FALSE(isComplete(s));
}

TEST(ConnectionSettings, SwitchingProvidersKeepsOrReplacesAddressAndModel) {
  ConnectionSettings s = switchProvider(defaultSettings(), u"custom"_s, QString());
  s.baseUrl = u"https://mine.example/v1"_s;
  s.model = u"my-model"_s;
  // Moving to doubao replaces the custom address and model with doubao's own values, and doubao's
  // model is empty. The key given with the switch is kept.
  s = switchProvider(s, u"doubao"_s, u"ark-key"_s);
  EXPECT_EQ(s.baseUrl, findProvider(u"doubao"_s)->baseUrl);
  EXPECT_EQ(s.model, QString());
  EXPECT_EQ(s.apiKey, u"ark-key"_s);
  // Switching back to custom keeps doubao's address because custom's own baseUrl is empty. It
  // drops the key.
  s = switchProvider(s, u"custom"_s, QString());
  EXPECT_EQ(s.baseUrl, findProvider(u"doubao"_s)->baseUrl);
  EXPECT_EQ(s.model, QString());
  EXPECT_EQ(s.apiKey, QString());  // another provider's key is never carried along
}

// Every file under `folder` (recursively) that contains `needle`.
QStringList filesContaining(const QString& folder, const QByteArray& needle) {
  QStringList found;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile file(it.next());
    if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle)) found << file.fileName();
  }
  return found;
}

TEST(ConnectionSettings, KeyLivesInTheSecretStoreOnePerProvider) {
  QTemporaryDir dir;
  host::FakeSecretStore secrets;
  {
    host::KeyValueStore store(dir.filePath(u"settings.json"_s));
    ConnectionSettings s = switchProvider(defaultSettings(), u"qwen"_s, QString());
    s.apiKey = u"sk-qwen-secret"_s;
    ASSERT_TRUE(saveSettings(store, secrets, s).ok());
    s = switchProvider(s, u"openai"_s, QString());
    s.apiKey = u"sk-openai-secret"_s;
    ASSERT_TRUE(saveSettings(store, secrets, s).ok());
  }
  // No file may contain "sk-", so neither key was written to settings.json. Each key sits in the
  // secret store under its own provider's account.
  EXPECT_TRUE(filesContaining(dir.path(), "sk-").isEmpty());
  EXPECT_EQ(secrets.secrets.at(keyAccount(u"qwen"_s)), u"sk-qwen-secret"_s);
  host::KeyValueStore store(dir.filePath(u"settings.json"_s));
  auto loaded = loadSettings(store, secrets);
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded.value().preset, u"openai"_s);
  // Loading takes the preset saved last, openai, and reads the key from openai's account, not
  // qwen's.
  EXPECT_EQ(loaded.value().apiKey, u"sk-openai-secret"_s);
}

TEST(ConnectionSettings, AKeyFoundInSettingsMovesToTheSecretStore) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"settings.json"_s);
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A settings file written by hand, with a plain apiKey inside the llm object and an unrelated
    // counters entry beside it.
    file.write(R"({"llm": {"preset": "moonshot", "baseUrl": "https://api.moonshot.cn/v1",
                           "apiKey": "sk-old-plain", "model": "moonshot-v1-8k"},
                   "counters": {}})");
  }
  host::FakeSecretStore secrets;
  {
    host::KeyValueStore store(path);
    auto loaded = loadSettings(store, secrets);
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(loaded.value().apiKey, u"sk-old-plain"_s);
  }
  // A single load moves the key into moonshot's account, and no file in the folder still holds it.
  EXPECT_EQ(secrets.secrets.at(keyAccount(u"moonshot"_s)), u"sk-old-plain"_s);
  EXPECT_TRUE(filesContaining(dir.path(), "sk-old-plain").isEmpty());
  host::KeyValueStore reread(path);
  // The rewritten llm object keeps preset, baseUrl and model without apiKey, and the counters
  // entry survives the rewrite.
  EXPECT_EQ(reread.get("llm").value(), host::Json({{"preset", "moonshot"},
                                                   {"baseUrl", "https://api.moonshot.cn/v1"},
                                                   {"model", "moonshot-v1-8k"}}));
  EXPECT_TRUE(reread.get("counters").has_value());
}

TEST(FileSecretStore, KeepsSecretsInAFileOnlyTheUserCanRead) {
  QTemporaryDir dir;
  // The data subfolder does not exist yet in the temporary folder, so the first write has to
  // create it.
  const QString path = dir.filePath(u"data/secrets.json"_s);
  host::FileSecretStore store(path);
  ASSERT_TRUE(store.write(u"a"_s, u"sk-file"_s).ok());
  ASSERT_TRUE(store.write(u"b"_s, u"sk-other"_s).ok());
  // Read and write for the owner only: no group or other bit.
  EXPECT_EQ(QFileInfo(path).permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadUser | QFileDevice::WriteUser);
  EXPECT_EQ(store.read(u"a"_s).value(), u"sk-file"_s);
  // Writing an empty value for "a" makes "a" read back empty and leaves "b" unchanged.
  ASSERT_TRUE(store.write(u"a"_s, QString()).ok());
  EXPECT_EQ(store.read(u"a"_s).value(), QString());
  EXPECT_EQ(store.read(u"b"_s).value(), u"sk-other"_s);
}

}  // namespace
