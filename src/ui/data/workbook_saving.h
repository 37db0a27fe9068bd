// Saving a workbook the panel produced (data export, column-header template): the host's save
// dialog, then the host's user-file writer, which replaces the file atomically.
#pragma once

#include "host/host_services.h"
#include "host/result.h"

#include <QByteArray>

#include <optional>

namespace kestrel::ui {

// The written path; nothing when the user cancelled the dialog; a failure with the writer's
// message. A workbook that could not be produced is reported without asking for a path.
host::Result<std::optional<QString>> saveWorkbook(const host::HostServices& services,
                                                  const host::Result<QByteArray>& workbook,
                                                  const QString& defaultName);

}  // namespace kestrel::ui
