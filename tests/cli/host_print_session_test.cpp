// End to end: `kestrel-cli host` against the private CUPS scheduler, one command per run and a
// whole print session driven line by line through standard input.
#include "host/print_fixture.h"

#include <cups/raster.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

namespace kestrel::host::print::testing {
namespace {

// One kestrel-cli process in stdin mode: each command line gets exactly one answer line.
class HostSession {
 public:
  // Starts `host` with no command argument, so the process keeps reading commands from its
  // standard input until that channel is closed.
  HostSession() {
    process_.setProgram(QStringLiteral(KESTREL_CLI));
    process_.setArguments({QStringLiteral("host")});
    process_.start();
    process_.waitForStarted();
  }
  // Closing the write channel ends the process's input; the wait lets a session the test did not
  // finish itself exit before the QProcess is destroyed.
  ~HostSession() {
    process_.closeWriteChannel();
    process_.waitForFinished();
  }

  // Writes one newline-terminated command, then blocks until a whole answer line is buffered. Each
  // wait may take up to 60 s; a timeout returns the marker "<no answer>", so the test's comparison
  // fails instead of hanging. Trimming drops the line break.
  std::string send(const std::string& line) {
    process_.write(QByteArray::fromStdString(line + "\n"));
    while (!process_.canReadLine()) {
      if (!process_.waitForReadyRead(60000)) return "<no answer>";
    }
    return process_.readLine().trimmed().toStdString();
  }

  // The arguments object is dumped after the command name. An answer starting with "ERROR " is a
  // non-fatal failure. Parsing runs with exceptions off, so an answer that is not JSON becomes a
  // discarded value rather than throwing.
  Json sendOk(const std::string& command, const Json& arguments) {
    const std::string answer = send(command + " " + arguments.dump());
    EXPECT_NE(answer.rfind("ERROR ", 0), 0u) << command << ": " << answer;
    return Json::parse(answer, nullptr, false);
  }

  // Same shutdown as the destructor, but it returns the exit code so a test can check that the
  // session ended cleanly.
  int finish() {
    process_.closeWriteChannel();
    process_.waitForFinished();
    return process_.exitCode();
  }

 private:
  QProcess process_;
};

class HostCliPrintTest : public ::testing::Test {
 protected:
  void SetUp() override { KESTREL_REQUIRE_TEST_SERVICES(); }
};

// One-shot mode: the command is a program argument and the whole printer list is one JSON array on
// standard output after exit. The raw printer must come first and be the default; the virtual file
// printer must come last.
TEST_F(HostCliPrintTest, ListPrintersAsOneCommand) {
  QProcess cli;
  cli.start(QStringLiteral(KESTREL_CLI), {QStringLiteral("host"), QStringLiteral("list_printers")});
  ASSERT_TRUE(cli.waitForFinished(60000));
  EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
  const Json list = Json::parse(cli.readAllStandardOutput().toStdString(), nullptr, false);
  ASSERT_TRUE(list.is_array());
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list.front()["name"], "kestrel-raw");
  EXPECT_EQ(list.front()["is_default"], true);
  EXPECT_EQ(list.back()["name"], "kestrel-file");
  EXPECT_EQ(list.back()["is_virtual"], true);
  for (const Json& printer : list) {
    if (printer["name"] == "kestrel-paused") {
      EXPECT_EQ(printer["status_text"], "已暂停");
    }
  }
}

// The first five lines are each answered with one ERROR line naming the command and the field. A
// string "7" where a u32 is expected is refused, not converted.
TEST_F(HostCliPrintTest, RawSessionThroughStandardInput) {
  HostSession host;
  // Malformed lines are answered in place and leave the process serving.
  EXPECT_EQ(host.send(R"(job_status {"printer":"kestrel-raw","jobId":"7"})"),
            "ERROR invalid args `jobId` for command `job_status`: invalid type: string \"7\", "
            "expected u32");
  // A repeated key inside `spec` is an error rather than letting the last value win.
  EXPECT_EQ(host.send(R"(print_begin {"spec":{"kind":"raw","printer":"kestrel-raw",)"
                      R"("job_name":"a","printer":"kestrel-paused"}})"),
            "ERROR invalid args `spec` for command `print_begin`: duplicate field `printer`");
  // 300 lies outside the u8 range 0–255, so `threshold` is refused before any job begins.
  EXPECT_EQ(host.send(R"(print_begin {"spec":{"printer":"kestrel-label","job_name":"a",)"
                      R"("threshold":300}})"),
            "ERROR invalid args `spec` for command `print_begin`: invalid value: integer `300`, "
            "expected u8");
  EXPECT_EQ(host.send("print_end {not json"),
            "ERROR invalid JSON arguments: expected one JSON object");
  EXPECT_EQ(host.send("no_such_command {}"), "ERROR unknown command `no_such_command`");

  // The answer carries the session handle used by later calls and the scheduler's job id used in
  // the summary and the sink file name.
  const Json begun = host.sendOk(
      "print_begin",
      {{"spec", {{"kind", "raw"}, {"printer", "kestrel-raw"}, {"job_name", "命令行"}}}});
  const quint32 session = begun["session"];
  const quint32 job = begun["job_id"];
  QByteArray expected;
  // Two print_write calls of 20 chunks of 1000 bytes each, 40 chunks and 40000 bytes in all, which
  // is the count print_end must report. The fill letter is 'A' + (call*20+i) % 26: call 1, i 5
  // gives 25, 'Z', and i 6 wraps to 0, 'A'. Each write is answered with JSON null.
  for (int call = 0; call < 2; ++call) {
    Json items = Json::array();
    for (int i = 0; i < 20; ++i) {
      const QByteArray chunk(1000, char('A' + (call * 20 + i) % 26));
      expected += chunk;
      items.push_back(u8(encodeBase64(chunk)));
    }
    EXPECT_EQ(host.send("print_write " + Json{{"session", session}, {"items", items}}.dump()),
              "null");
  }
  EXPECT_EQ(host.send("print_end " + Json{{"session", session}}.dump()),
            "\"raw job=" + std::to_string(job) + " chunks=40 bytes=40000\"");
  // The first print_end closes the session, so a second one on the same handle is an error.
  EXPECT_EQ(host.send("print_end " + Json{{"session", session}}.dump()),
            "ERROR 打印会话不存在或已结束");
  // The ERROR answers earlier in the session do not change the exit code.
  EXPECT_EQ(host.finish(), 0);

  QFile sink(QDir(qEnvironmentVariable("KESTREL_TEST_RAW_SINK"))
                 .filePath(QStringLiteral("job-%1.bin").arg(job)));
  // Polls up to 1200 × 50 ms = 60 s, because the scheduler writes the sink file after the job has
  // been handed to it.
  for (int i = 0; i < 1200 && !sink.exists(); ++i) QThread::msleep(50);
  ASSERT_TRUE(sink.open(QIODevice::ReadOnly));
  EXPECT_EQ(sink.readAll(), expected);
}

TEST_F(HostCliPrintTest, DriverSessionToAFile) {
  QTemporaryDir folder;
  const QString output = folder.filePath(QStringLiteral("labels.pwg"));
  HostSession host;
  const Json begun = host.sendOk("print_begin", {{"spec",
                                                  {{"printer", "kestrel-label"},
                                                   {"job_name", "文件"},
                                                   {"width_mm", 50.8},
                                                   {"height_mm", 25.4},
                                                   {"output_file", u8(output)}}}});
  // 50.8 mm at 203 dpi is 406 dots and 25.4 mm is 203 dots, so the 406 × 203 page image fits the
  // label exactly.
  EXPECT_EQ(begun["dpi_x"], 203);
  EXPECT_EQ(begun["size_ok"], true);
  QImage page(406, 203, QImage::Format_RGBA8888);
  page.fill(QColor(0, 0, 0));
  EXPECT_EQ(host.send("print_write " + Json{{"session", begun["session"]},
                                            {"items", {pngBase64(page), pngBase64(page)}}}
                                           .dump()),
            "null");
  // The output file must not exist before print_end, even after both pages are written.
  EXPECT_FALSE(QFile::exists(output));  // nothing half-written while the job runs
  // The answer is a JSON string literal, hence the escaped quotes around the summary.
  EXPECT_EQ(host.send("print_end " + Json{{"session", begun["session"]}}.dump()), "\" | pages=2\"");

  const int fd = ::open(QFile::encodeName(output).constData(), O_RDONLY);
  ASSERT_GE(fd, 0);
  cups_raster_t* raster = cupsRasterOpen(fd, CUPS_RASTER_READ);
  cups_page_header2_t header;
  int pages = 0;
  // Reads page headers until none is left. A null raster reads no pages, so the check on `pages`
  // below fails.
  while (raster && cupsRasterReadHeader2(raster, &header)) {
    ++pages;
    EXPECT_EQ(header.HWResolution[0], 203u);
    EXPECT_EQ(header.cupsWidth, 406u);
    std::vector<unsigned char> row(header.cupsBytesPerLine);
    for (unsigned y = 0; y < header.cupsHeight; ++y) {
      cupsRasterReadPixels(raster, row.data(), header.cupsBytesPerLine);
      // Checks the byte at index cupsWidth / 2 of the middle row of each page.
      if (y == header.cupsHeight / 2) {
        EXPECT_EQ(row[header.cupsWidth / 2], 0);  // black
      }
    }
  }
  if (raster) cupsRasterClose(raster);
  ::close(fd);
  EXPECT_EQ(pages, 2);
}

// Starts a driver job, writes one white page, then aborts: the abort is answered with null and no
// output file may appear.
TEST_F(HostCliPrintTest, AbortedDriverSessionLeavesNoFile) {
  QTemporaryDir folder;
  const QString output = folder.filePath(QStringLiteral("aborted.pwg"));
  HostSession host;
  const Json begun = host.sendOk("print_begin", {{"spec",
                                                  {{"printer", "kestrel-label"},
                                                   {"job_name", "作废"},
                                                   {"width_mm", 50.8},
                                                   {"height_mm", 25.4},
                                                   {"output_file", u8(output)}}}});
  QImage page(406, 203, QImage::Format_RGBA8888);
  page.fill(Qt::white);
  host.send("print_write " +
            Json{{"session", begun["session"]}, {"items", {pngBase64(page)}}}.dump());
  EXPECT_EQ(host.send("print_abort " + Json{{"session", begun["session"]}}.dump()), "null");
  EXPECT_FALSE(QFile::exists(output));
}

}  // namespace
}  // namespace kestrel::host::print::testing
