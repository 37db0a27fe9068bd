// JSON key-value stores: one file per store (settings.json, session.json, library.json,
// history.json) in the per-user data folder, holding one JSON object whose members are the keys.
// Changes are written back shortly after they are made, atomically, from a background thread.
#pragma once

#include "host/json.h"
#include "host/result.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kestrel::host {

inline constexpr std::chrono::milliseconds kDefaultStoreWriteDelay{300};

// Thread-safe: any thread may get, set, remove and flush.
class KeyValueStore {
 public:
  // Reads `filePath` now. A missing file is an empty store. A file that exists but does not
  // hold a JSON object is an empty store too; before anything is written over it, it is
  // renamed aside to "<name>.unreadable-<time>", so what it held is never lost silently.
  explicit KeyValueStore(QString filePath,
                         std::chrono::milliseconds writeDelay = kDefaultStoreWriteDelay);
  ~KeyValueStore();  // writes pending changes
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  QString filePath() const { return filePath_; }

  // Nothing for a missing key; callers apply their own default.
  std::optional<Json> get(const std::string& key) const;
  std::vector<std::string> keys() const;
  void set(const std::string& key, Json value);
  void remove(const std::string& key);

  // Writes pending changes now. Fails with "保存失败: " and the system's text; the changes
  // stay pending and the next change or flush tries again.
  Result<void> flush();

  // For a file that another program writes too (the command-line tool beside the window):
  // reads the file again, lets `change` edit what it holds, and writes the result at once.
  // `change` returns false when it changed nothing; then nothing is written. Changes still
  // pending are written first. Fails with the system's text for the error; after a failure
  // the store holds what the file holds, without the change.
  Result<void> update(const std::function<bool(Json& data)>& change);
  // Reads the file again when no change is pending, so values another program wrote show.
  void reload();

  // Where an unreadable file was moved; empty when none was (yet).
  QString setAsidePath() const;

 private:
  void markChanged(std::unique_lock<std::mutex>& lock);
  void writeBackLoop();
  Result<void> setUnreadableFileAside();

  const QString filePath_;
  const std::chrono::milliseconds writeDelay_;

  mutable std::mutex mutex_;  // guards everything below up to writeMutex_
  Json data_ = Json::object();
  std::uint64_t changeSerial_ = 0;     // bumped by every change
  std::uint64_t attemptedSerial_ = 0;  // last state the writer tried to save
  std::uint64_t savedSerial_ = 0;      // last state known to be on disk
  std::chrono::steady_clock::time_point dirtySince_;
  bool stopping_ = false;
  std::condition_variable wake_;
  std::thread writer_;

  mutable std::mutex writeMutex_;  // one file write at a time, in change order; guards below
  bool unreadable_ = false;
  QString setAsidePath_;
};

// The per-user data folder (QStandardPaths::AppDataLocation; the application name is set at
// start-up).
QString defaultStoreFolder();

// Hands out one store per file name, so every part of the program sees the same values.
class StoreRegistry {
 public:
  explicit StoreRegistry(QString folder = defaultStoreFolder(),
                         std::chrono::milliseconds writeDelay = kDefaultStoreWriteDelay);

  QString folder() const { return folder_; }
  std::shared_ptr<KeyValueStore> open(const QString& fileName);
  Result<void> flushAll();

 private:
  const QString folder_;
  const std::chrono::milliseconds writeDelay_;
  std::mutex mutex_;
  std::map<QString, std::shared_ptr<KeyValueStore>> stores_;
};

}  // namespace kestrel::host
