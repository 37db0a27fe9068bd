// Store files: reading with tolerance for damage, delayed atomic write-back, and keeping a
// damaged file aside instead of writing over it.
#include "host/key_value_store.h"

#include "host/atomic_file.h"
#include "host/json_text.h"
#include "host/system_error.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace kestrel::host {
namespace {

// Missing starts an empty store and leaves the disk alone. Unreadable also starts empty, but makes
// the first flush rename the existing file aside before writing.
enum class FileState { Missing, Read, Unreadable };

// Stores hold settings, history and templates; a file past this (or a device in its place) is
// set aside like a damaged one.
constexpr qint64 kMaxStoreFileBytes = 256LL * 1024 * 1024;

// Reads in 64 KiB chunks and gives up once the total would pass the cap. Only a JSON object counts
// as a store; `data` is left untouched unless the result is Read.
FileState readStoreFile(const QString& path, Json* data) {
  QFile file(path);
  if (!file.exists()) return FileState::Missing;
  if (!file.open(QIODevice::ReadOnly)) return FileState::Unreadable;
  QByteArray bytes;
  char buffer[64 * 1024];
  for (;;) {
    const qint64 got = file.read(buffer, sizeof buffer);
    if (got < 0) return FileState::Unreadable;
    if (got == 0) break;
    if (bytes.size() + got > kMaxStoreFileBytes) return FileState::Unreadable;
    bytes.append(buffer, qsizetype(got));
  }
  // An empty file holds nothing worth keeping.
  if (bytes.trimmed().isEmpty()) return FileState::Missing;
  // Uses the default LastWins reading, so a key repeated in a store file keeps its last value.
  Result<Json> parsed = readJsonText(std::string_view(bytes.constData(), size_t(bytes.size())));
  if (!parsed || !parsed.value().is_object()) return FileState::Unreadable;
  *data = std::move(parsed).value();
  return FileState::Read;
}

// Names carry a UTC stamp to the second. If two files are set aside within one second, "-2", "-3",
// … is appended until the name is free.
QString freeSetAsideName(const QString& path) {
  const QString base = path + QStringLiteral(".unreadable-") +
                       QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString candidate = base;
  for (int n = 2; QFileInfo::exists(candidate); ++n) candidate = base + u'-' + QString::number(n);
  return candidate;
}

}  // namespace

// Only the flag is set here. The damaged file stays where it is until a flush is about to write
// over it.
KeyValueStore::KeyValueStore(QString filePath, std::chrono::milliseconds writeDelay)
    : filePath_(std::move(filePath)), writeDelay_(writeDelay) {
  unreadable_ = readStoreFile(filePath_, &data_) == FileState::Unreadable;
  if (unreadable_) qWarning() << "Store file is not a JSON object, starting empty:" << filePath_;
}

// stopping_ is set under the lock so the writer's wait predicates see it. The writer is joined
// before the final flush, so this flush writes whatever the writer had not yet saved.
KeyValueStore::~KeyValueStore() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (writer_.joinable()) writer_.join();
  if (auto flushed = flush(); !flushed) {
    qWarning() << "Store not saved:" << filePath_ << flushed.error();
  }
}

// Returns a copy of the value, so callers never hold a reference into data_ once the lock is
// released.
std::optional<Json> KeyValueStore::get(const std::string& key) const {
  std::lock_guard lock(mutex_);
  const auto found = data_.find(key);
  if (found == data_.end()) return std::nullopt;
  return *found;
}

std::vector<std::string> KeyValueStore::keys() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> result;
  result.reserve(data_.size());
  for (const auto& item : data_.items()) result.push_back(item.key());
  return result;
}

void KeyValueStore::set(const std::string& key, Json value) {
  std::unique_lock lock(mutex_);
  data_[key] = std::move(value);
  markChanged(lock);
}

void KeyValueStore::remove(const std::string& key) {
  std::unique_lock lock(mutex_);
  if (data_.erase(key) == 0) return;
  markChanged(lock);
}

QString KeyValueStore::setAsidePath() const {
  std::lock_guard lock(writeMutex_);
  return setAsidePath_;
}

// The caller must hold mutex_. dirtySince_ is set only when nothing was pending, which is what
// bounds the delay. The lock is released before notifying so the woken writer can take it at once.
// The stopping_ check keeps a change made during destruction from starting a writer that would
// never be joined.
void KeyValueStore::markChanged(std::unique_lock<std::mutex>& lock) {
  if (changeSerial_ == savedSerial_) dirtySince_ = std::chrono::steady_clock::now();
  ++changeSerial_;
  // The writer starts with the first change: stores that are only read never need it.
  if (!writer_.joinable() && !stopping_) writer_ = std::thread([this] { writeBackLoop(); });
  lock.unlock();
  wake_.notify_all();
}

// With a 300 ms delay and changes at 0, 100 and 200 ms, dirtySince_ stays at 0, so one write
// happens at 300 ms. A failed write sets attemptedSerial_ equal to changeSerial_, so the loop
// sleeps until the next change.
void KeyValueStore::writeBackLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || changeSerial_ != attemptedSerial_; });
    if (stopping_) return;
    // Saved at most one delay after the first unsaved change, however busy the changes are.
    const auto due = dirtySince_ + writeDelay_;
    if (wake_.wait_until(lock, due, [this] { return stopping_; })) return;
    if (changeSerial_ == attemptedSerial_) continue;  // flushed meanwhile
    // flush takes writeMutex_ and then mutex_ itself. Calling it while holding the non-recursive
    // mutex_ would deadlock.
    lock.unlock();
    if (auto flushed = flush(); !flushed) {
      qWarning() << "Store not saved:" << filePath_ << flushed.error();
    }
    lock.lock();
  }
}

// The lock order is always writeMutex_ then mutex_. The text is taken under mutex_ and written
// outside it, so get and set are not blocked during disk work. Since writes run one at a time, a
// later snapshot is never overwritten by an earlier one.
Result<void> KeyValueStore::flush() {
  std::lock_guard writeLock(writeMutex_);
  std::string text;
  std::uint64_t serial = 0;
  {
    std::lock_guard lock(mutex_);
    serial = changeSerial_;
    attemptedSerial_ = serial;
    if (serial == savedSerial_) return {};
    // Invalid UTF-8 in a value must not make the whole store unwritable.
    text = data_.dump(2, ' ', false, Json::error_handler_t::replace);
  }
  // The file ends with a newline after the indented dump.
  text.push_back('\n');

  if (unreadable_) {
    if (auto moved = setUnreadableFileAside(); !moved) return moved;
  }
  if (auto created = createFolders(QFileInfo(filePath_).path()); !created) {
    return fail(QStringLiteral("保存失败: ") + created.error());
  }
  if (auto written = writeFileAtomically(filePath_, QByteArrayView(text.data(), text.size()));
      !written) {
    return fail(QStringLiteral("保存失败: ") + written.error());
  }
  std::lock_guard lock(mutex_);
  // max keeps savedSerial_ from ever moving backwards. After a failure it stays behind
  // changeSerial_, so the changes remain pending.
  savedSerial_ = std::max(savedSerial_, serial);
  return {};
}

// Runs under writeMutex_. A file that has already vanished (ENOENT) counts as done; any other
// rename error fails the flush and leaves unreadable_ set, so the next flush tries again.
Result<void> KeyValueStore::setUnreadableFileAside() {
  const QString target = freeSetAsideName(filePath_);
  if (::rename(QFile::encodeName(filePath_).constData(), QFile::encodeName(target).constData()) ==
      0) {
    qWarning() << "Unreadable store file kept as" << target;
    setAsidePath_ = target;
  } else if (errno != ENOENT) {  // a file that vanished meanwhile needs no keeping
    return fail(QStringLiteral("保存失败: ") + systemErrorText(errno));
  }
  unreadable_ = false;
  return {};
}

QString defaultStoreFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

StoreRegistry::StoreRegistry(QString folder, std::chrono::milliseconds writeDelay)
    : folder_(std::move(folder)), writeDelay_(writeDelay) {}

// Each file name gets one shared store, kept alive by the map for the registry's lifetime. Later
// opens return the same object, whatever the store's state.
std::shared_ptr<KeyValueStore> StoreRegistry::open(const QString& fileName) {
  std::lock_guard lock(mutex_);
  auto& store = stores_[fileName];
  if (!store)
    store = std::make_shared<KeyValueStore>(QDir(folder_).filePath(fileName), writeDelay_);
  return store;
}

// Every store is flushed even after a failure; the first failure is the one reported.
Result<void> StoreRegistry::flushAll() {
  std::lock_guard lock(mutex_);
  Result<void> outcome;
  for (const auto& [name, store] : stores_) {
    if (auto flushed = store->flush(); !flushed && outcome.ok()) outcome = flushed;
  }
  return outcome;
}

}  // namespace kestrel::host
