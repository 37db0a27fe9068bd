// Print sessions: one worker thread per open job, reached only through its command channel and
// answering on its reply channel, and the process's table of open sessions behind one lock that
// is held only to insert, look up and remove.
#pragma once

#include "host/json.h"
#include "host/print/channel.h"
#include "host/result.h"

#include <QByteArray>
#include <QList>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace kestrel::host::print {

// A message to a session worker: one item to write (a page image or a block of command
// bytes), the end of the document, or its abort.
struct SessionCommand {
  enum class Kind { Write, End, Abort };
  Kind kind = Kind::Abort;
  QByteArray bytes;
};

// What a worker body uses to talk to its handlers.
class SessionPort {
 public:
  SessionPort(std::shared_ptr<Channel<SessionCommand>> commands,
              std::shared_ptr<Channel<Result<Json>>> replies)
      : commands_(std::move(commands)), replies_(std::move(replies)) {}

  // Nothing when the command channel was closed (the session was dropped).
  std::optional<SessionCommand> next() { return commands_->receive(); }
  void reply(Result<Json> answer) { replies_->send(std::move(answer)); }

 private:
  std::shared_ptr<Channel<SessionCommand>> commands_;
  std::shared_ptr<Channel<Result<Json>>> replies_;
};

// A worker body: replies once to the begin (success with the session record, or a failure and
// return), then serves commands; its return value is the session's final result.
using SessionWorker = std::function<Result<QString>(SessionPort& port, quint32 sessionId)>;

class PrintSession;

class SessionTable {
 public:
  SessionTable();
  ~SessionTable();  // drops every open session: their documents are discarded

  // Starts a worker thread "print-<id>" and waits for its begin reply. On success the session
  // is in the table and the begin record (with `session` set first) is returned.
  Result<Json> begin(SessionWorker worker);
  // Sends every item as one Write, each acknowledged before the next.
  Result<void> write(quint32 sessionId, const QList<QByteArray>& items);
  Result<QString> end(quint32 sessionId);
  Result<void> abort(quint32 sessionId);

  // For tests: whether a session id is currently in the table.
  bool contains(quint32 sessionId) const;

 private:
  std::unique_ptr<PrintSession> take(quint32 sessionId);
  void put(quint32 sessionId, std::unique_ptr<PrintSession> session);

  mutable std::mutex mutex_;
  std::map<quint32, std::unique_ptr<PrintSession>> sessions_;
};

}  // namespace kestrel::host::print
