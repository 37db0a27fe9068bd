// Host command arguments: "COMMAND JSON" through the command table, as `kestrel-cli host` reads
// them. Every registered command is reachable; printing goes to an in-memory spooler and every
// path a file command is given is moved into a private temporary folder.
#include "fuzz_support.h"

#include "host/command_table.h"
#include "host/file_commands.h"
#include "host/json_text.h"
#include "host/print/fake_spooler.h"
#include "host/print/print_commands.h"

#include <QDir>
#include <QFileInfo>

namespace {

void confinePaths(kestrel::host::Json& value) {
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (it.key() == "path" && it.value().is_string()) {
        const QString name =
            QFileInfo(QString::fromStdString(it.value().get<std::string>())).fileName().left(64);
        it.value() = QDir(kestrel::fuzz::scratchFolder())
                         .filePath(name.isEmpty() ? QStringLiteral("out") : name)
                         .toStdString();
      } else {
        confinePaths(it.value());
      }
    }
  } else if (value.is_array()) {
    for (auto& item : value) confinePaths(item);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrel;
  // Lives as long as the process: worker commands may still hold it at exit.
  static host::CommandTable* const table = [] {
    auto* t = new host::CommandTable;
    host::registerFileCommands(*t);
    auto spooler = std::make_shared<host::print::FakeSpooler>();
    spooler->addPrinter(QStringLiteral("Fuzz"), {});
    host::print::registerPrintCommands(*t, spooler);
    return t;
  }();
  const std::string input(reinterpret_cast<const char*>(data), size);
  const auto space = input.find(' ');
  const std::string command = input.substr(0, space);
  host::Json arguments = host::Json::object();
  if (space != std::string::npos) {
    auto parsed = host::parseJsonKeepingDuplicates(std::string_view(input).substr(space + 1));
    if (!parsed || !parsed->is_object()) return 0;
    arguments = std::move(*parsed);
  }
  confinePaths(arguments);
  (void)table->callSync(command, arguments);
  return 0;
}
