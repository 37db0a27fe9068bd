// The complete command table of the host, as the window and the command line offer it.
#pragma once

#include "host/command_table.h"

namespace kestrel::host {

// Registers every host command. New command groups add their register call here.
void registerHostCommands(CommandTable& table);

}  // namespace kestrel::host
