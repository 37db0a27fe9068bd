// Command dispatch: lookup, argument conversion before the handler, thread placement.
#include "host/command_table.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QThread>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace kestrel::host {
namespace {

// Waits for a call while the event loop runs, so commands posted to this thread can run.
// (QFuture::waitForFinished would block the very loop they need.)
Result<Json> waitFor(QFuture<Result<Json>> future) {
  // The watcher's finished signal quits the local loop. The future is attached only after the
  // connection is made, so its finish can always reach the loop.
  QFutureWatcher<Result<Json>> watcher;
  QEventLoop loop;
  QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
  watcher.setFuture(future);
  // The loop is skipped when the call has already completed: a WindowThread command called from
  // this thread runs before call() returns. A finish after this check arrives as the watcher's
  // finished signal once the loop runs.
  if (!future.isFinished()) loop.exec();
  // Failures come back as a failed Result value rather than an exception, so every test reads ok()
  // and error() the same way.
  return future.result();
}

// Arguments written as JSON text are parsed, so their numbers carry the kind JSON text gives them,
// unlike Json built in code.
Json parse(const char* text) {
  return Json::parse(text);
}

// Each test gets a fresh table holding three Worker commands. Their handlers echo the converted
// arguments and set `ran`, so a test can tell whether dispatch ever reached a handler.
class CommandTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A String and a UInt32 argument; the handler returns them under the same keys, so the caller
    // sees the converted values.
    table.add("job_status", {{"printer", ArgType::String}, {"jobId", ArgType::UInt32}},
              CommandThread::Worker, [this](const CommandArgs& args) -> Result<Json> {
                ran = true;
                return Json{{"printer", args.string("printer").toStdString()},
                            {"jobId", args.uint32("jobId")}};
              });
    // The handler returns the StringArray items as a JSON array, in the order given.
    table.add("print_write", {{"session", ArgType::UInt32}, {"items", ArgType::StringArray}},
              CommandThread::Worker, [this](const CommandArgs& args) -> Result<Json> {
                ran = true;
                Json items = Json::array();
                for (const QString& item : args.stringList("items"))
                  items.push_back(item.toStdString());
                return items;
              });
    // The Any argument is still required: a missing `extra` fails, while `"extra":null` passes.
    table.add("print_begin", {{"spec", ArgType::Object}, {"extra", ArgType::Any}},
              CommandThread::Worker, [this](const CommandArgs& args) -> Result<Json> {
                ran = true;
                return Json{{"spec", args.json("spec")}, {"extra", args.json("extra")}};
              });
  }

  CommandTable table;
  // Atomic because Worker handlers write it off the thread that runs the test body.
  std::atomic<bool> ran = false;
};

TEST_F(CommandTableTest, UnknownCommandFails) {
  const auto result = waitFor(table.call("no_such_command", Json::object()));
  ASSERT_FALSE(result.ok());
  // The error names the command in backticks.
  EXPECT_EQ(result.error(), QStringLiteral("unknown command `no_such_command`"));
  EXPECT_FALSE(table.contains("no_such_command"));
}

TEST_F(CommandTableTest, ArgumentFaultsNameKeyAndCommandAndStopTheHandler) {
  struct Case {
    const char* command;
    const char* args;
    const char* message;
  };
  // Messages read "invalid args `key` for command `name`: detail" or "missing required key `key`
  // for command `name`". When the arguments are not an object at all, as in the last case, no key
  // is named. There is no coercion: "5" is refused, and so is 5.0, though it is whole. Both -1 and
  // 4294967296 (2^32) are outside u32. Array items are counted from zero: "item 1" is the 5.
  const Case cases[] = {
      {"job_status", R"({"printer":"P","jobId":"5"})",
       R"(invalid args `jobId` for command `job_status`: invalid type: string "5", expected u32)"},
      {"job_status", R"({"printer":"P"})", "missing required key `jobId` for command `job_status`"},
      {"job_status", R"({"jobId":1})", "missing required key `printer` for command `job_status`"},
      {"job_status", R"({"printer":"P","jobId":-1})",
       "invalid args `jobId` for command `job_status`: invalid value: integer `-1`, expected u32"},
      {"job_status", R"({"printer":"P","jobId":4294967296})",
       "invalid args `jobId` for command `job_status`: invalid value: integer `4294967296`, "
       "expected u32"},
      {"job_status", R"({"printer":"P","jobId":5.0})",
       "invalid args `jobId` for command `job_status`: invalid type: floating point `5.0`, "
       "expected u32"},
      {"job_status", R"({"printer":null,"jobId":5})",
       "invalid args `printer` for command `job_status`: invalid type: null, expected a string"},
      {"job_status", R"({"printer":true,"jobId":5})",
       "invalid args `printer` for command `job_status`: invalid type: boolean `true`, expected a "
       "string"},
      {"print_write", R"({"session":1,"items":"QUJD"})",
       R"(invalid args `items` for command `print_write`: invalid type: string "QUJD", expected a sequence)"},
      {"print_write", R"({"session":1,"items":["QUJD",5]})",
       "invalid args `items` for command `print_write`: item 1: invalid type: integer `5`, "
       "expected "
       "a string"},
      {"print_begin", R"({"spec":[1],"extra":1})",
       "invalid args `spec` for command `print_begin`: invalid type: sequence, expected a map"},
      {"print_begin", R"({"spec":{}})", "missing required key `extra` for command `print_begin`"},
      {"job_status", R"([1,2])",
       "invalid args for command `job_status`: invalid type: sequence, expected a map"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const auto result = waitFor(table.call(c.command, parse(c.args)));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), QString::fromUtf8(c.message));
    // `ran` is never reset, so a handler run in any case would also fail every later one.
    // Conversion must fail before dispatch.
    EXPECT_FALSE(ran);
  }
}

// 4294967295, the largest u32, converts. The unused key is dropped from what the handler sees, and
// the non-ASCII name comes back unchanged.
TEST_F(CommandTableTest, HandlersReceiveConvertedArgumentsAndExtraKeysAreIgnored) {
  auto status = waitFor(
      table.call("job_status", parse(R"({"printer":"标签机","jobId":4294967295,"unused":[1]})")));
  ASSERT_TRUE(status.ok()) << status.error().toStdString();
  EXPECT_EQ(status.value(), parse(R"({"printer":"标签机","jobId":4294967295})"));

  // Arguments built in code hold signed integers.
  auto built = waitFor(table.call("job_status", Json{{"printer", "p"}, {"jobId", 7}}));
  ASSERT_TRUE(built.ok()) << built.error().toStdString();
  // The same signed kind as the 7 above, but negative, so it is refused.
  auto negative = waitFor(table.call("job_status", Json{{"printer", "p"}, {"jobId", -7}}));
  EXPECT_FALSE(negative.ok());

  // An empty string is a valid item and is kept in place.
  auto items = waitFor(table.call("print_write", parse(R"({"session":0,"items":["QQ==",""]})")));
  ASSERT_TRUE(items.ok());
  EXPECT_EQ(items.value(), parse(R"(["QQ==",""])"));

  // The Object argument passes through with its nested keys unchanged, and null is accepted for
  // Any.
  auto begin = waitFor(
      table.call("print_begin", parse(R"({"spec":{"job_name":"x","copies":2},"extra":null})")));
  ASSERT_TRUE(begin.ok());
  EXPECT_EQ(begin.value(), parse(R"({"spec":{"job_name":"x","copies":2},"extra":null})"));
}

TEST_F(CommandTableTest, HandlerFailureAndExceptionReachTheCallerAsMessages) {
  // A failed Result reaches the caller with its message unchanged and no prefix.
  table.add("fails", {}, CommandThread::Worker, [](const CommandArgs&) -> Result<Json> {
    return fail(QStringLiteral("打印机不可用"));
  });
  // An exception is caught and turned into "command `name` failed: " followed by what().
  table.add("throws", {}, CommandThread::WindowThread,
            [](const CommandArgs&) -> Result<Json> { throw std::runtime_error("boom"); });
  // Null arguments are accepted for a command that declares no arguments.
  EXPECT_EQ(waitFor(table.call("fails", nullptr)).error(), QStringLiteral("打印机不可用"));
  EXPECT_EQ(table.callSync("throws", Json::object()).error(),
            QStringLiteral("command `throws` failed: boom"));
}

TEST_F(CommandTableTest, WorkerCommandsRunOffTheEventThread) {
  // Atomic since the Worker handler writes it from another thread.
  std::atomic<QThread*> where = nullptr;
  table.add("where", {}, CommandThread::Worker, [&](const CommandArgs&) -> Result<Json> {
    where = QThread::currentThread();
    return Json(nullptr);
  });
  ASSERT_TRUE(waitFor(table.call("where", Json::object())).ok());
  ASSERT_NE(where.load(), nullptr);
  // qApp->thread() is the event thread that runs the test body.
  EXPECT_NE(where.load(), qApp->thread());
}

TEST_F(CommandTableTest, WindowThreadCommandsRunOnTheEventThread) {
  std::atomic<QThread*> where = nullptr;
  table.add("where", {}, CommandThread::WindowThread, [&](const CommandArgs&) -> Result<Json> {
    where = QThread::currentThread();
    return Json("done");
  });

  // Called on the event thread: runs before call() returns.
  auto direct = table.call("where", Json::object());
  // No waiting is needed: a call from the event thread has run synchronously.
  EXPECT_TRUE(direct.isFinished());
  EXPECT_EQ(where.load(), qApp->thread());

  // Called from another thread: posted to the event thread.
  where = nullptr;
  QFuture<Result<Json>> posted;
  // Called from a plain std::thread, the command is only posted. It runs when waitFor spins the
  // event loop here.
  std::thread caller([&] { posted = table.call("where", Json::object()); });
  caller.join();
  const auto result = waitFor(posted);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.value(), Json("done"));
  EXPECT_EQ(where.load(), qApp->thread());

  // A blocking call from another thread completes once the event loop runs it.
  where = nullptr;
  // callSync from another thread blocks until the event thread runs the command. This thread must
  // therefore run `loop`, or the caller would never return.
  QEventLoop loop;
  // Starts failed so that an assignment that never happened would fail the ok() check.
  Result<Json> synced = fail(QString());
  std::thread syncCaller([&] {
    synced = table.callSync("where", Json::object());
    // Queued, so the quit is delivered by the loop even if exec() had not started yet.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec();
  // Joined only after the loop ends; joining first would block the event thread that callSync
  // waits on.
  syncCaller.join();
  ASSERT_TRUE(synced.ok());
  EXPECT_EQ(where.load(), qApp->thread());
}

}  // namespace
}  // namespace kestrel::host
