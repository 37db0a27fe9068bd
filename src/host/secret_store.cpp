// The secret stores. The credential store is asked through QtKeychain without its insecure
// plain-text fallback; when it does not answer at all (no session bus, no Secret Service) the
// secrets go to a file readable only by the user.
#include "host/secret_store.h"

#include "host/atomic_file.h"
#include "host/json.h"
#include "host/json_text.h"

#include <qt6keychain/keychain.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>

namespace kestrel::host {
namespace {

// The one service name under which every account's secret is kept, the probe entry included.
const QString kService = QStringLiteral("Kestrel");

// A missing file reads as an empty object, as nothing has been stored yet; a file that cannot be
// opened is a failure. Text that is not JSON or not an object also reads as empty, so the next
// write replaces it with only that write's entry: a file holding [1,2] holds only account a after
// account a is written.
Result<Json> readSecretFile(const QString& path) {
  QFile file(path);
  if (!file.exists()) return Json::object();
  if (!file.open(QIODevice::ReadOnly)) {
    return fail(QStringLiteral("无法读取密钥文件：") + file.errorString());
  }
  const QByteArray bytes = file.readAll();
  Result<Json> data = readJsonText(std::string_view(bytes.constData(), size_t(bytes.size())));
  if (data && data.value().is_object()) return std::move(data).value();
  return Json::object();
}

// Blocks the calling thread in a local event loop until the job finishes. Auto-delete is off
// because the job lives on the caller's stack and is read after it finishes; the insecure fallback
// is off so QtKeychain never stores plain text itself.
template <typename JobType>
void runJob(JobType& job) {
  job.setAutoDelete(false);
  job.setInsecureFallback(false);
  QEventLoop loop;
  QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
  job.start();
  loop.exec();
}

class KeychainSecretStore : public SecretStore {
 public:
  // A missing entry reads as empty text, as an absent key does in the file store.
  Result<QString> read(const QString& account) override {
    QKeychain::ReadPasswordJob job(kService);
    job.setKey(account);
    runJob(job);
    if (job.error() == QKeychain::EntryNotFound) return QString();
    if (job.error() != QKeychain::NoError) {
      return fail(QStringLiteral("无法读取系统密钥库：") + job.errorString());
    }
    return job.textData();
  }
  // An empty secret deletes the entry; deleting one that is not there counts as success.
  Result<void> write(const QString& account, const QString& secret) override {
    if (secret.isEmpty()) {
      QKeychain::DeletePasswordJob job(kService);
      job.setKey(account);
      runJob(job);
      if (job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound) return {};
      return fail(QStringLiteral("无法写入系统密钥库：") + job.errorString());
    }
    QKeychain::WritePasswordJob job(kService);
    job.setKey(account);
    job.setTextData(secret);
    runJob(job);
    if (job.error() != QKeychain::NoError) {
      return fail(QStringLiteral("无法写入系统密钥库：") + job.errorString());
    }
    return {};
  }
  bool usesFileFallback() const override { return false; }

  // True when the credential store answers a read (found or not).
  static bool available() {
    // Any answer, found or not, shows the store works; any other error sends secrets to the file.
    QKeychain::ReadPasswordJob job(kService);
    job.setKey(QStringLiteral("kestrel-probe"));
    runJob(job);
    return job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound;
  }
};

}  // namespace

// The mutex keeps a read from running against a write of the same store in this process. Accounts
// are keyed by their UTF-8 text, and a value that is not a string reads as nothing stored.
Result<QString> FileSecretStore::read(const QString& account) {
  std::lock_guard lock(mutex_);
  auto data = readSecretFile(path_);
  if (!data) return Failure{data.error()};
  const std::string key = account.toStdString();
  if (!data.value().contains(key) || !data.value()[key].is_string()) return QString();
  return QString::fromStdString(data.value()[key].get<std::string>());
}

// Reads the whole object, changes one key and writes the whole file again, all under the mutex so
// concurrent writes do not lose each other's keys. Erasing an absent account leaves the object as
// it was.
Result<void> FileSecretStore::write(const QString& account, const QString& secret) {
  std::lock_guard lock(mutex_);
  auto data = readSecretFile(path_);
  if (!data) return Failure{data.error()};
  Json secrets = std::move(data).value();
  if (secret.isEmpty()) {
    secrets.erase(account.toStdString());
  } else {
    secrets[account.toStdString()] = secret.toStdString();
  }
  const QString folder = QFileInfo(path_).path();
  if (auto made = createFolders(folder); !made) {
    return fail(QStringLiteral("无法保存密钥：") + made.error());
  }
  const std::string text = secrets.dump(2);
  if (auto written = writePrivateFileAtomically(path_, QByteArrayView(text.data(), text.size()));
      !written) {
    return fail(QStringLiteral("无法保存密钥：") + written.error());
  }
  return {};
}

Result<QString> FakeSecretStore::read(const QString& account) {
  const auto found = secrets.find(account);
  return found == secrets.end() ? QString() : found->second;
}

Result<void> FakeSecretStore::write(const QString& account, const QString& secret) {
  if (secret.isEmpty()) {
    secrets.erase(account);
  } else {
    secrets[account] = secret;
  }
  return {};
}

// The credential store is probed once here; the chosen store is kept for its whole life.
std::shared_ptr<SecretStore> makeSystemSecretStore(const QString& fallbackPath) {
  if (KeychainSecretStore::available()) return std::make_shared<KeychainSecretStore>();
  return std::make_shared<FileSecretStore>(fallbackPath);
}

QString defaultSecretFilePath(const QString& storeFolder) {
  return QDir(storeFolder).filePath(QStringLiteral("secrets.json"));
}

}  // namespace kestrel::host
