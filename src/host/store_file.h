// Store files changed by more than one process at a time. The application and kestrel-cli both
// add print history records, so a change never starts from a copy read earlier: it takes the
// store's lock, reads what is on disk now, changes it and writes it back atomically. Readers
// need no lock (writes replace the file whole).
#pragma once

#include "host/json.h"
#include "host/result.h"

#include <QString>

#include <functional>

namespace kestrel::host {

enum class StoreFileState { Missing, Read, Unreadable };

// Reads a store file's JSON object into `data`. An empty file counts as missing; a file that
// cannot be read or does not hold a JSON object is unreadable (`data` is left alone).
StoreFileState readStoreObject(const QString& path, Json* data);

// "<path>.unreadable-<UTC time>", with "-2", "-3"... when that name is taken.
QString freeSetAsideName(const QString& path);

struct StoreUpdate {
  bool written = false;  // false when `change` left nothing to write
  QString setAsidePath;  // where an unreadable file was moved, or ""
};

// Runs `change` on the store's object as it is on disk now (empty when the file is missing or
// unreadable) and writes the result, all under the store's lock (threads of this process and
// other processes alike). `change` returns false to write nothing. An unreadable file is renamed
// aside before anything is written in its place. Fails with "保存失败: " and the cause.
Result<StoreUpdate> updateStoreFile(const QString& path, const std::function<bool(Json&)>& change);

}  // namespace kestrel::host
