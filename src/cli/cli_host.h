// `kestrel-cli host COMMAND [JSON]`: calls one host command with a JSON argument object and
// prints its JSON result, for scripts and end-to-end tests.
#pragma once

#include <QStringList>

namespace kestrel::cli {

// `args` are the words after "host". Returns the exit code: 0 with the result on standard
// output, 1 with the failure message on standard error, 2 for a malformed command line.
int runHostCli(const QStringList& args);

}  // namespace kestrel::cli
