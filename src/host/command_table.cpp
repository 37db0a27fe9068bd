// Dispatch of named commands: lookup, argument conversion with messages that name the key and
// the command, and placement on the worker pool or the window's event thread.
#include "host/command_table.h"

#include "host/json_fields.h"

#include <QCoreApplication>
#include <QPromise>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <exception>
#include <limits>

namespace kestrel::host {
namespace {

QString fromUtf8(const std::string& text) {
  return QString::fromStdString(text);
}

QString describe(const Json& value) {
  return describeJsonValue(value);
}

// Returns bare text, not a Failure, so callers can embed it in longer messages.
QString invalidType(const Json& value, const char* expected) {
  return invalidTypeText(value, expected);
}

// Converts one present argument; the failure is the fault alone, without key or command.
Result<CommandArgs::Value> convertValue(const Json& value, ArgType type) {
  switch (type) {
    case ArgType::String:
      if (!value.is_string()) return fail(invalidType(value, "a string"));
      return CommandArgs::Value(fromUtf8(value.get<std::string>()));
    case ArgType::UInt32:
      // Values built in code are signed integers even when non-negative.
      if (value.is_number_unsigned() ||
          (value.is_number_integer() && value.get<std::int64_t>() >= 0)) {
        const auto number = value.get<std::uint64_t>();
        if (number <= std::numeric_limits<quint32>::max()) {
          return CommandArgs::Value(static_cast<quint32>(number));
        }
      }
      if (value.is_number_integer()) {
        return fail(QStringLiteral("invalid value: %1, expected u32").arg(describe(value)));
      }
      return fail(invalidType(value, "u32"));
    case ArgType::StringArray: {
      if (!value.is_array()) return fail(invalidType(value, "a sequence"));
      QStringList items;
      items.reserve(static_cast<qsizetype>(value.size()));
      for (size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_string()) {
          return fail(QStringLiteral("item %1: %2").arg(i).arg(invalidType(value[i], "a string")));
        }
        items.append(fromUtf8(value[i].get<std::string>()));
      }
      return CommandArgs::Value(std::move(items));
    }
    case ArgType::Object:
      if (!value.is_object()) return fail(invalidType(value, "a map"));
      return CommandArgs::Value(value);
    case ArgType::Any:
      return CommandArgs::Value(value);
  }
  // Reached only for an ArgType value outside the declared enumerators.
  return fail(QStringLiteral("unknown argument type"));
}

// Declared keys are checked in declaration order, and every one is required. Extra keys are
// ignored. A null argument object passes only for a command that declares no arguments; otherwise
// it fails on the first key as missing.
Result<CommandArgs> convertArgs(const CommandSpec& spec, const Json& args) {
  const QString command = fromUtf8(spec.name);
  // A call without arguments may pass null instead of an empty object.
  if (!args.is_object() && !args.is_null()) {
    return fail(QStringLiteral("invalid args for command `%1`: %2")
                    .arg(command, invalidType(args, "a map")));
  }
  CommandArgs converted;
  for (const ArgSpec& arg : spec.args) {
    const QString key = fromUtf8(arg.key);
    const auto found = args.is_object() ? args.find(arg.key) : args.end();
    if (found == args.end()) {
      return fail(QStringLiteral("missing required key `%1` for command `%2`").arg(key, command));
    }
    auto value = convertValue(*found, arg.type);
    if (!value) {
      return fail(QStringLiteral("invalid args `%1` for command `%2`: %3")
                      .arg(key, command, value.error()));
    }
    converted.insert(arg.key, std::move(value).value());
  }
  return converted;
}

// Guarantees that every started call ends with exactly one result, even when a posted task is
// dropped unrun (the event loop ended first) or a handler throws.
class Completion {
 public:
  // The promise is started here, so every future handed out is already running.
  explicit Completion(QString command) : command_(std::move(command)) { promise_.start(); }
  // When a queued task is destroyed without running, the last shared_ptr to this object goes away.
  // The destructor then still finishes the future, so waiters never hang.
  ~Completion() {
    if (!delivered_) deliver(fail(QStringLiteral("command `%1` did not run").arg(command_)));
  }
  Completion(const Completion&) = delete;
  Completion& operator=(const Completion&) = delete;

  QFuture<Result<Json>> future() { return promise_.future(); }

  // Adds the single result and finishes the promise. delivered_ stops the destructor from adding a
  // second one.
  void deliver(Result<Json> result) {
    promise_.addResult(std::move(result));
    promise_.finish();
    delivered_ = true;
  }

 private:
  QString command_;
  QPromise<Result<Json>> promise_;
  bool delivered_ = false;
};

// Both conversion faults and unknown names go through here. The returned future is already
// finished.
QFuture<Result<Json>> finishedCall(const std::string& command, Result<Json> result) {
  Completion completion(fromUtf8(command));
  completion.deliver(std::move(result));
  return completion.future();
}

// Exception text is read in the local 8-bit encoding.
Result<Json> runHandler(const CommandSpec& spec, const CommandArgs& args) {
  // Exceptions never cross the boundary: a throwing handler is a failed call.
  try {
    return spec.handler(args);
  } catch (const std::exception& error) {
    return fail(QStringLiteral("command `%1` failed: %2")
                    .arg(fromUtf8(spec.name), QString::fromLocal8Bit(error.what())));
  } catch (...) {
    return fail(QStringLiteral("command `%1` failed").arg(fromUtf8(spec.name)));
  }
}

}  // namespace

// A missing key or a type other than the declared one asserts in debug builds. In release builds
// it returns null, and the accessors below turn that into an empty value.
template <typename T>
const T* CommandArgs::find(const std::string& key) const {
  const auto found = values_.find(key);
  const T* value = found == values_.end() ? nullptr : std::get_if<T>(&found->second);
  Q_ASSERT_X(value, "CommandArgs", "argument not declared with this type");
  return value;
}

QString CommandArgs::string(const std::string& key) const {
  const auto* value = find<QString>(key);
  return value ? *value : QString();
}

quint32 CommandArgs::uint32(const std::string& key) const {
  const auto* value = find<quint32>(key);
  return value ? *value : 0;
}

QStringList CommandArgs::stringList(const std::string& key) const {
  const auto* value = find<QStringList>(key);
  return value ? *value : QStringList();
}

// kNull is static so the returned reference stays valid after the call.
const Json& CommandArgs::json(const std::string& key) const {
  static const Json kNull;
  const auto* value = find<Json>(key);
  return value ? *value : kNull;
}

CommandTable::CommandTable() : pool_(std::make_unique<QThreadPool>()) {
  // Worker commands mostly wait (printers, the network); a long model call must not starve
  // status polls, so the pool is wider than the core count.
  pool_->setMaxThreadCount(std::max(8, QThread::idealThreadCount()));
  pool_->setObjectName(QStringLiteral("kestrel-commands"));
}

// Waits only for pool tasks. Window-thread tasks still queued are not waited for; if dropped,
// their Completion reports that they did not run.
CommandTable::~CommandTable() {
  pool_->waitForDone();
}

// The name is copied first because spec is moved into make_shared in the same statement.
void CommandTable::add(CommandSpec spec) {
  std::string name = spec.name;
  commands_[name] = std::make_shared<const CommandSpec>(std::move(spec));
}

void CommandTable::add(std::string name, std::vector<ArgSpec> args, CommandThread thread,
                       CommandHandler handler) {
  add(CommandSpec{std::move(name), std::move(args), thread, std::move(handler)});
}

bool CommandTable::contains(const std::string& name) const {
  return commands_.count(name) != 0;
}

QFuture<Result<Json>> CommandTable::call(const std::string& name, const Json& args) const {
  const auto found = commands_.find(name);
  if (found == commands_.end()) {
    return finishedCall(name, fail(QStringLiteral("unknown command `%1`").arg(fromUtf8(name))));
  }
  // The task holds its own reference to the spec, so re-registering the name does not destroy a
  // spec a running call still uses.
  std::shared_ptr<const CommandSpec> spec = found->second;
  auto converted = convertArgs(*spec, args);
  if (!converted) return finishedCall(name, Failure{converted.error()});

  auto completion = std::make_shared<Completion>(fromUtf8(name));
  QFuture<Result<Json>> future = completion->future();
  // The future is taken before the completion is captured; after return, only the task keeps the
  // Completion alive.
  auto task = [spec, completion, args = std::move(converted).value()] {
    completion->deliver(runHandler(*spec, args));
  };

  if (spec->thread == CommandThread::Worker) {
    pool_->start(std::move(task));
    return future;
  }
  QCoreApplication* app = QCoreApplication::instance();
  // Without an application, or when already on its thread, the task runs inline and the future is
  // finished on return.
  if (!app || QThread::currentThread() == app->thread()) {
    task();
  } else {
    // If the event loop ends before running the task, destroying it makes Completion deliver the
    // "did not run" failure.
    QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
  }
  return future;
}

// On the event thread, a window-thread command runs inline before the wait. From another thread it
// waits for the event loop to run it.
Result<Json> CommandTable::callSync(const std::string& name, const Json& args) const {
  QFuture<Result<Json>> future = call(name, args);
  future.waitForFinished();
  return future.result();
}

}  // namespace kestrel::host
