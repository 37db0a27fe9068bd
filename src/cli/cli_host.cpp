// The "host" sub-command of kestrel-cli. It runs inside the application object created by
// main, on its event thread, so window-thread commands run right here on the calling thread.
// Without a command it reads "COMMAND JSON" lines from standard input and runs them in order
// in this one process, which is how scripts drive a print session from begin to end.
#include "cli/cli_host.h"
#include "cli/cli_registry.h"

#include "host/command_table.h"
#include "host/host_commands.h"
#include "host/json_text.h"

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

namespace kestrel::cli {
namespace {

void printLine(std::FILE* stream, const QByteArray& utf8) {
  std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}

void printLine(std::FILE* stream, const QString& text) {
  printLine(stream, text.toUtf8());
}

int usage() {
  printLine(stderr, QStringLiteral("usage: kestrel-cli host COMMAND [JSON-ARGUMENTS]\n"
                                   "       kestrel-cli host < lines of COMMAND [JSON-ARGUMENTS]"));
  return 2;
}

const QString kInvalidArguments =
    QStringLiteral("invalid JSON arguments: expected one JSON object");

// Repeated keys are kept so that record arguments can reject them.
std::optional<host::Json> parseArguments(const std::string& text) {
  std::optional<host::Json> arguments = host::parseJsonKeepingDuplicates(text);
  if (!arguments || !arguments->is_object()) return std::nullopt;
  return arguments;
}

QByteArray resultLine(const host::Json& value) {
  return QByteArray::fromStdString(
      value.dump(-1, ' ', false, host::Json::error_handler_t::replace));
}

// The longest command line accepted on standard input: room for a batch of page images, while
// endless input without line breaks (/dev/zero) ends with a message instead of filling memory.
constexpr std::size_t kMaxSessionLineBytes = 64 * 1024 * 1024;

enum class LineRead { Line, End, TooLong };

LineRead readSessionLine(std::istream& in, std::string& line) {
  line.clear();
  std::streambuf* buffer = in.rdbuf();
  for (;;) {
    const int c = buffer->sbumpc();
    if (c == std::char_traits<char>::eof()) return line.empty() ? LineRead::End : LineRead::Line;
    if (c == '\n') return LineRead::Line;
    if (line.size() >= kMaxSessionLineBytes) return LineRead::TooLong;
    line.push_back(static_cast<char>(c));
  }
}

// One command per line; each answer is one line, so a reader can pair them up in order.
int runSession(const host::CommandTable& table) {
  std::string line;
  for (;;) {
    const LineRead read = readSessionLine(std::cin, line);
    if (read == LineRead::End) break;
    if (read == LineRead::TooLong) {
      // The rest of the line cannot be skipped safely (it may never end): stop here.
      printLine(stdout,
                QStringLiteral("ERROR 输入行超过 %1 MB，会话结束").arg(kMaxSessionLineBytes >> 20));
      return 1;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto start = line.find_first_not_of(" \t");
    if (start == std::string::npos) continue;
    const auto end = line.find_first_of(" \t", start);
    const std::string command = line.substr(start, end == std::string::npos ? end : end - start);
    const std::string rest = end == std::string::npos ? std::string() : line.substr(end);
    host::Json arguments = host::Json::object();
    if (rest.find_first_not_of(" \t") != std::string::npos) {
      std::optional<host::Json> parsed = parseArguments(rest);
      if (!parsed) {
        printLine(stdout, QStringLiteral("ERROR ") + kInvalidArguments);
        continue;
      }
      arguments = std::move(*parsed);
    }
    const host::Result<host::Json> result = table.callSync(command, arguments);
    if (result) {
      printLine(stdout, resultLine(result.value()));
    } else {
      // A message never spans lines: the answer to each command stays one line.
      QString message = result.error();
      message.replace(u'\n', u' ');
      printLine(stdout, QStringLiteral("ERROR ") + message);
    }
  }
  return 0;
}

}  // namespace

int runHostCli(const QStringList& args) {
  if (args.size() > 2) return usage();
  host::CommandTable table;
  host::registerHostCommands(table);
  if (args.isEmpty()) return runSession(table);
  const std::string command = args.at(0).toStdString();

  host::Json arguments = host::Json::object();
  if (args.size() == 2) {
    std::optional<host::Json> parsed = parseArguments(args.at(1).toStdString());
    if (!parsed) {
      printLine(stderr, kInvalidArguments);
      return 2;
    }
    arguments = std::move(*parsed);
  }

  const host::Result<host::Json> result = table.callSync(command, arguments);
  if (!result) {
    printLine(stderr, result.error());
    return 1;
  }
  printLine(stdout, resultLine(result.value()));
  return 0;
}

namespace {
const CliRegistration registration(
    "host",
    "host [COMMAND [JSON]]                    call one host command (or read\n"
    "                                         COMMAND JSON lines from stdin)",
    runHostCli);
}  // namespace

}  // namespace kestrel::cli
