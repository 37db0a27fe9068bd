// How a print job reaches the host: one call per host command, JSON in and out. The window and
// the command line use the command table; tests may wrap it to inject failures.
#pragma once

#include "host/command_table.h"
#include "host/json.h"
#include "host/result.h"

#include <string>

namespace kestrel::print {

class PrintHost {
 public:
  virtual ~PrintHost() = default;
  // Blocks until the command has finished; called from the job's own thread.
  virtual host::Result<host::Json> call(const std::string& command, const host::Json& args) = 0;
};

// Calls through a command table that outlives the host object.
class CommandTablePrintHost final : public PrintHost {
 public:
  explicit CommandTablePrintHost(const host::CommandTable& table) : table_(table) {}
  host::Result<host::Json> call(const std::string& command, const host::Json& args) override {
    return table_.callSync(command, args);
  }

 private:
  const host::CommandTable& table_;
};

}  // namespace kestrel::print
