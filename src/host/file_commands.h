// The host's file command: `save_user_file`, which writes bytes the interface produced (PDF,
// printer programs, spreadsheets, packs) to a path the user chose in a save dialog.
#pragma once

#include "host/command_table.h"
#include "host/result.h"

#include <QByteArray>
#include <QString>

namespace kestrel::host {

void registerFileCommands(CommandTable& table);

// The work of `save_user_file` without the command layer: creates missing parent folders and
// replaces the file atomically. Fails with "无法创建目录: …" or "保存失败: …".
Result<void> saveUserFile(const QString& path, const QByteArray& bytes);

}  // namespace kestrel::host
