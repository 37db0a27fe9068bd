// The "host" sub-command of kestrel-cli. It runs inside the application object created by
// main, on its event thread, so window-thread commands run right here on the calling thread.
#include "cli/cli_host.h"
#include "cli/cli_registry.h"

#include "host/command_table.h"
#include "host/host_commands.h"

#include <cstdio>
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
  printLine(stderr, QStringLiteral("usage: kestrel-cli host COMMAND [JSON-ARGUMENTS]"));
  return 2;
}

}  // namespace

int runHostCli(const QStringList& args) {
  if (args.isEmpty() || args.size() > 2) return usage();
  const std::string command = args.at(0).toStdString();

  host::Json arguments = host::Json::object();
  if (args.size() == 2) {
    const std::string text = args.at(1).toStdString();
    arguments = host::Json::parse(text, nullptr, false);
    if (arguments.is_discarded() || !arguments.is_object()) {
      printLine(stderr, QStringLiteral("invalid JSON arguments: expected one JSON object"));
      return 2;
    }
  }

  host::CommandTable table;
  host::registerHostCommands(table);
  const host::Result<host::Json> result = table.callSync(command, arguments);
  if (!result) {
    printLine(stderr, result.error());
    return 1;
  }
  const std::string json =
      result.value().dump(-1, ' ', false, host::Json::error_handler_t::replace);
  printLine(stdout, QByteArray::fromStdString(json));
  return 0;
}

namespace {
const CliRegistration registration("host",
                                   "host COMMAND [JSON]                      call one host command",
                                   runHostCli);
}  // namespace

}  // namespace kestrel::cli
