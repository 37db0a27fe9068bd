// The system's text for an error code, as host messages end with it: the operating system's
// message followed by the code, e.g. "Permission denied (os error 13)".
#pragma once

#include <QString>

namespace kestrel::host {

QString systemErrorText(int code);

}  // namespace kestrel::host
