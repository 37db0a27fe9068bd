// The table of named commands the engine calls on the host. A command declares its arguments
// (key and type) and the thread it runs on; the table converts the JSON argument object before
// the command's own code runs, so a handler only ever sees well-typed values.
#pragma once

#include "host/json.h"
#include "host/result.h"

#include <QFuture>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

class QThreadPool;

namespace kestrel::host {

enum class ArgType {
  String,       // JSON string -> QString
  UInt32,       // non-negative JSON integer that fits 32 bits -> quint32
  StringArray,  // JSON array of strings -> QStringList
  Object,       // JSON object (a record passed as one argument) -> Json
  Any,          // any JSON value, null included -> Json
};

struct ArgSpec {
  std::string key;
  ArgType type;
};

enum class CommandThread {
  Worker,        // a pool thread; the window stays responsive
  WindowThread,  // the application's event thread, to completion
};

// The converted arguments of one call. Asking for a key the command did not declare, or with
// another accessor than its declared type, is a programming error (asserts; yields empty).
class CommandArgs {
 public:
  using Value = std::variant<QString, quint32, QStringList, Json>;

  QString string(const std::string& key) const;
  quint32 uint32(const std::string& key) const;
  QStringList stringList(const std::string& key) const;
  // Object and Any arguments.
  const Json& json(const std::string& key) const;

  void insert(const std::string& key, Value value) { values_[key] = std::move(value); }

 private:
  template <typename T>
  const T* find(const std::string& key) const;

  std::map<std::string, Value> values_;
};

using CommandHandler = std::function<Result<Json>(const CommandArgs&)>;

struct CommandSpec {
  std::string name;
  std::vector<ArgSpec> args;
  CommandThread thread = CommandThread::Worker;
  CommandHandler handler;
};

class CommandTable {
 public:
  CommandTable();
  ~CommandTable();  // waits for running worker commands
  CommandTable(const CommandTable&) = delete;
  CommandTable& operator=(const CommandTable&) = delete;

  // A later registration under the same name replaces the earlier one (tests swap in fakes).
  // Register everything at start-up, before the first call: registration is not locked.
  void add(CommandSpec spec);
  void add(std::string name, std::vector<ArgSpec> args, CommandThread thread,
           CommandHandler handler);
  bool contains(const std::string& name) const;

  // Starts a call. Unknown names and unconvertible arguments fail at once (the future is
  // already finished); worker commands finish on a pool thread; window-thread commands run
  // immediately when called on the event thread, otherwise they are posted to it. Safe to call
  // from any thread. The future always carries exactly one result.
  QFuture<Result<Json>> call(const std::string& name, const Json& args) const;

  // Blocks until the call has finished. For the command line and for worker code; on the
  // event thread it blocks the window for the duration of a worker command.
  Result<Json> callSync(const std::string& name, const Json& args) const;

 private:
  std::map<std::string, std::shared_ptr<const CommandSpec>> commands_;
  std::unique_ptr<QThreadPool> pool_;
};

}  // namespace kestrel::host
