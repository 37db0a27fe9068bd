// The session machinery shared by raw and driver jobs. A handler never talks to a printer: it
// takes the session out of the table, passes messages to the worker and waits for answers, so
// the lock is never held while a printer is slow.
#include "host/print/print_session.h"

#include "host/print/print_messages.h"
#include "host/system_error.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

#include <system_error>

namespace kestrel::host::print {
namespace {

// The worker's name as the system shows it (debuggers, process monitors, crash reports).
void nameCurrentThread(const QByteArray& name) {
#ifdef _WIN32
  // Looked up at run time: older MinGW headers do not declare it, and Windows before 10 (1607)
  // does not have it; there the thread keeps no name.
  using Describe = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  const auto describe = reinterpret_cast<Describe>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
  if (describe) describe(GetCurrentThread(), QString::fromLatin1(name).toStdWString().c_str());
#else
  pthread_setname_np(pthread_self(), name.constData());
#endif
}

std::atomic<quint32> nextSessionId{1};

// What the worker ended with; read only after the thread was joined.
struct WorkerOutcome {
  std::optional<Result<QString>> result;
  bool abnormal = false;
};

}  // namespace

class PrintSession {
 public:
  PrintSession() = default;
  PrintSession(const PrintSession&) = delete;
  PrintSession& operator=(const PrintSession&) = delete;

  // A session dropped while its worker runs closes the command channel: the worker discards
  // the document and ends.
  ~PrintSession() {
    if (commands) commands->close();
    if (thread.joinable()) thread.join();
  }

  // Joins the worker and tells how it ended.
  Result<QString> finish() {
    commands->close();
    if (thread.joinable()) thread.join();
    if (outcome->abnormal) return fail(QStringLiteral("打印线程异常退出"));
    if (!outcome->result) return fail(QStringLiteral("打印线程已退出"));
    return *outcome->result;
  }

  std::shared_ptr<Channel<SessionCommand>> commands;
  std::shared_ptr<Channel<Result<Json>>> replies;
  std::shared_ptr<WorkerOutcome> outcome;
  std::thread thread;
};

SessionTable::SessionTable() = default;

SessionTable::~SessionTable() {
  std::map<quint32, std::unique_ptr<PrintSession>> open;
  {
    std::lock_guard lock(mutex_);
    open.swap(sessions_);
  }
}

Result<Json> SessionTable::begin(SessionWorker worker) {
  const quint32 id = nextSessionId.fetch_add(1);
  auto session = std::make_unique<PrintSession>();
  session->commands = std::make_shared<Channel<SessionCommand>>();
  session->replies = std::make_shared<Channel<Result<Json>>>();
  session->outcome = std::make_shared<WorkerOutcome>();
  try {
    session->thread = std::thread([id, worker = std::move(worker), commands = session->commands,
                                   replies = session->replies, outcome = session->outcome] {
      const QByteArray name = "print-" + QByteArray::number(id);
      nameCurrentThread(name);
      SessionPort port(commands, replies);
      try {
        outcome->result = worker(port, id);
      } catch (...) {
        outcome->abnormal = true;
      }
      // Whoever still waits for an answer learns that the worker is gone.
      replies->close();
    });
  } catch (const std::system_error& error) {
    return fail(QStringLiteral("无法启动打印线程: ") + systemErrorText(error.code().value()));
  }

  std::optional<Result<Json>> first = session->replies->receive();
  if (!first) {
    (void)session->finish();
    return fail(QStringLiteral("打印线程未能启动"));
  }
  if (!first->ok()) {
    (void)session->finish();
    return Failure{first->error()};
  }
  Json info = std::move(*first).value();
  put(id, std::move(session));
  return info;
}

Result<void> SessionTable::write(quint32 sessionId, const QList<QByteArray>& items) {
  std::unique_ptr<PrintSession> session = take(sessionId);
  if (!session) return fail(sessionNotFound());
  for (const QByteArray& item : items) {
    session->commands->send({SessionCommand::Kind::Write, item});
    std::optional<Result<Json>> answer = session->replies->receive();
    if (!answer || !answer->ok()) {
      // The session is not put back: its worker is ending or gone.
      Result<QString> ended = session->finish();
      if (answer && !answer->ok()) return Failure{answer->error()};
      if (!ended) return Failure{ended.error()};
      return fail(QStringLiteral("打印线程已退出"));
    }
  }
  put(sessionId, std::move(session));
  return {};
}

Result<QString> SessionTable::end(quint32 sessionId) {
  std::unique_ptr<PrintSession> session = take(sessionId);
  if (!session) return fail(sessionNotFound());
  session->commands->send({SessionCommand::Kind::End, {}});
  return session->finish();
}

Result<void> SessionTable::abort(quint32 sessionId) {
  std::unique_ptr<PrintSession> session = take(sessionId);
  if (!session) return fail(sessionNotFound());
  session->commands->send({SessionCommand::Kind::Abort, {}});
  (void)session->finish();
  return {};
}

bool SessionTable::contains(quint32 sessionId) const {
  std::lock_guard lock(mutex_);
  return sessions_.count(sessionId) != 0;
}

std::unique_ptr<PrintSession> SessionTable::take(quint32 sessionId) {
  std::lock_guard lock(mutex_);
  auto found = sessions_.find(sessionId);
  if (found == sessions_.end()) return nullptr;
  std::unique_ptr<PrintSession> session = std::move(found->second);
  sessions_.erase(found);
  return session;
}

void SessionTable::put(quint32 sessionId, std::unique_ptr<PrintSession> session) {
  std::lock_guard lock(mutex_);
  sessions_[sessionId] = std::move(session);
}

}  // namespace kestrel::host::print
