// The print service's host commands: printers, job status, probing, raw jobs, driver jobs and
// print sessions, over one spooler backend.
#pragma once

#include "host/command_table.h"
#include "host/print/spooler.h"

#include <memory>

namespace kestrel::host::print {

// The platform's spooler: CUPS on Linux and macOS.
std::shared_ptr<Spooler> makeSystemSpooler();

// Registers the commands over `spooler` (tests pass a fake). The session table lives as long
// as the command table keeps the commands.
void registerPrintCommands(CommandTable& table, std::shared_ptr<Spooler> spooler);

}  // namespace kestrel::host::print
