// Locked read-change-write of store files: a process-wide mutex for the threads of this
// process and a lock file beside the store for other processes.
#include "host/store_file.h"

#include "host/atomic_file.h"
#include "host/json_text.h"
#include "host/system_error.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <cerrno>
#include <cstdio>
#include <mutex>

namespace kestrel::host {
namespace {

// Long enough for any store write; a lock older than this belongs to a crashed process.
constexpr int kLockWaitMs = 10000;
constexpr int kStaleLockMs = 30000;

// Stores hold settings, history and templates; a file past this (or a device in its place) is
// set aside like a damaged one.
constexpr qint64 kMaxStoreFileBytes = 256LL * 1024 * 1024;

std::mutex& processLock() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

StoreFileState readStoreObject(const QString& path, Json* data) {
  QFile file(path);
  if (!file.exists()) return StoreFileState::Missing;
  if (!file.open(QIODevice::ReadOnly)) return StoreFileState::Unreadable;
  QByteArray bytes;
  char buffer[64 * 1024];
  for (;;) {
    const qint64 got = file.read(buffer, sizeof buffer);
    if (got < 0) return StoreFileState::Unreadable;
    if (got == 0) break;
    if (bytes.size() + got > kMaxStoreFileBytes) return StoreFileState::Unreadable;
    bytes.append(buffer, qsizetype(got));
  }
  // An empty file holds nothing worth keeping.
  if (bytes.trimmed().isEmpty()) return StoreFileState::Missing;
  Result<Json> parsed = readJsonText(std::string_view(bytes.constData(), size_t(bytes.size())));
  if (!parsed || !parsed.value().is_object()) return StoreFileState::Unreadable;
  *data = std::move(parsed).value();
  return StoreFileState::Read;
}

QString freeSetAsideName(const QString& path) {
  const QString base = path + QStringLiteral(".unreadable-") +
                       QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString candidate = base;
  for (int n = 2; QFileInfo::exists(candidate); ++n) candidate = base + u'-' + QString::number(n);
  return candidate;
}

Result<StoreUpdate> updateStoreFile(const QString& path, const std::function<bool(Json&)>& change) {
  if (auto created = createFolders(QFileInfo(path).path()); !created)
    return fail(QStringLiteral("保存失败: ") + created.error());
  std::lock_guard threads(processLock());
  QLockFile lock(path + QStringLiteral(".lock"));
  lock.setStaleLockTime(kStaleLockMs);
  if (!lock.tryLock(kLockWaitMs))
    return fail(QStringLiteral("保存失败: ") + QStringLiteral("文件正被另一个程序使用：") + path);

  StoreUpdate update;
  Json data = Json::object();
  const StoreFileState state = readStoreObject(path, &data);
  if (!change(data)) return update;
  if (state == StoreFileState::Unreadable) {
    // What the damaged file held is kept for whoever wants to look at it.
    const QString target = freeSetAsideName(path);
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) == 0)
      update.setAsidePath = target;
    else if (errno != ENOENT)
      return fail(QStringLiteral("保存失败: ") + systemErrorText(errno));
  }
  std::string text = data.dump(2, ' ', false, Json::error_handler_t::replace);
  text.push_back('\n');
  if (auto written = writeFileAtomically(path, QByteArrayView(text.data(), text.size())); !written)
    return fail(QStringLiteral("保存失败: ") + written.error());
  update.written = true;
  return update;
}

}  // namespace kestrel::host
