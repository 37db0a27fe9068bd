// The model-service connection: the known providers, the stored settings (merged over the
// defaults field by field), completeness, and where the key lives. settings.json keeps only
// preset, address and model under `llm`; the key goes to the secret store, one per provider.
#pragma once

#include "host/json.h"
#include "host/key_value_store.h"
#include "host/result.h"
#include "host/secret_store.h"

#include <QList>
#include <QString>

namespace kestrel::assistant {

struct Provider {
  QString id;
  QString name;
  QString baseUrl;  // empty for `custom`
  QString defaultModel;
  bool needsKey = true;
  QString note;
};

const QList<Provider>& providers();
// The provider with this id, or nullptr.
const Provider* findProvider(const QString& id);

struct ConnectionSettings {
  QString preset = QStringLiteral("deepseek");
  QString baseUrl;
  QString apiKey;
  QString model = QStringLiteral("deepseek-chat");

  friend bool operator==(const ConnectionSettings&, const ConnectionSettings&) = default;
};

ConnectionSettings defaultSettings();

// The stored `llm` object over the defaults, field by field; non-text members are ignored. The
// key is read from the object only for moving it into the secret store.
ConnectionSettings settingsFromJson(const host::Json& stored);
// What settings.json keeps: preset, baseUrl, model. Never the key.
host::Json settingsToJson(const ConnectionSettings& settings);

// Address and model not blank; the key not blank unless the provider needs none.
bool isComplete(const ConnectionSettings& settings);

// Choosing a provider in the settings tab: its address (custom keeps the previous one), its
// default model (custom keeps the previous model, a provider without one empties it) and that
// provider's own key.
ConnectionSettings switchProvider(const ConnectionSettings& current, const QString& presetId,
                                  const QString& keyOfThatProvider);

// The secret-store account of a provider's key.
QString keyAccount(const QString& presetId);

inline constexpr const char* kSettingsKey = "llm";
inline const QString kSettingsFile = QStringLiteral("settings.json");

// Reads `llm` and the chosen provider's key. A key still found in settings.json is moved into
// the secret store and removed from the file first.
host::Result<ConnectionSettings> loadSettings(host::KeyValueStore& settings,
                                              host::SecretStore& secrets);
// Writes preset, address and model under `llm` and the key into the secret store under the
// provider's account; both are written before this returns.
host::Result<void> saveSettings(host::KeyValueStore& settings, host::SecretStore& secrets,
                                const ConnectionSettings& value);

}  // namespace kestrel::assistant
