// Where secrets (the model-service key) live: the system's credential store through QtKeychain,
// or, where this machine has none, a file only the user can read. Never a settings file, never
// a log. Secrets are kept per account (one account per model provider).
#pragma once

#include "host/result.h"

#include <QString>

#include <map>
#include <memory>
#include <mutex>

namespace kestrel::host {

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  // An empty text when nothing is stored for the account.
  virtual Result<QString> read(const QString& account) = 0;
  // An empty secret removes the account's entry.
  virtual Result<void> write(const QString& account, const QString& secret) = 0;
  // True when secrets go to the 0600 file because no credential store answered.
  virtual bool usesFileFallback() const = 0;
};

// A JSON object of account to secret in one file created with mode 0600 and replaced atomically.
class FileSecretStore : public SecretStore {
 public:
  explicit FileSecretStore(QString path) : path_(std::move(path)) {}
  Result<QString> read(const QString& account) override;
  Result<void> write(const QString& account, const QString& secret) override;
  bool usesFileFallback() const override { return true; }
  QString path() const { return path_; }

 private:
  QString path_;
  std::mutex mutex_;
};

// In memory, for tests.
class FakeSecretStore : public SecretStore {
 public:
  Result<QString> read(const QString& account) override;
  Result<void> write(const QString& account, const QString& secret) override;
  bool usesFileFallback() const override { return fileFallback; }

  bool fileFallback = false;
  std::map<QString, QString> secrets;
};

// The system's credential store (service "Kestrel"), falling back to `fallbackPath` when the
// credential store does not answer. Calls wait for the store (run them off the window thread).
std::shared_ptr<SecretStore> makeSystemSecretStore(const QString& fallbackPath);

// The fallback file in the data folder: "secrets.json".
QString defaultSecretFilePath(const QString& storeFolder);

}  // namespace kestrel::host
