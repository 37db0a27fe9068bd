// The subcommands of kestrel-cli. Each command file registers itself with one static
// CliRegistration, so adding a command never touches main().
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace kestrel::cli {

using CliHandler = std::function<int(const QStringList& args)>;

struct CliCommand {
  QString name;
  QString usage;  // one or more lines shown by `kestrel-cli` without arguments
  CliHandler run;
};

QList<CliCommand>& cliCommands();

struct CliRegistration {
  CliRegistration(const char* name, const char* usage, CliHandler run) {
    cliCommands().append({QString::fromUtf8(name), QString::fromUtf8(usage), std::move(run)});
  }
};

}  // namespace kestrel::cli
