// `kestrel-cli template ...`: create and check template files.
#pragma once

#include <QStringList>

namespace kestrel::cli {

int runTemplateCli(const QStringList& args);

}  // namespace kestrel::cli
