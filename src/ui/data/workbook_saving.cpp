// Workbook save flow.
#include "ui/data/workbook_saving.h"

#include "host/file_commands.h"

namespace kestrel::ui {

host::Result<std::optional<QString>> saveWorkbook(const host::HostServices& services,
                                                  const host::Result<QByteArray>& workbook,
                                                  const QString& defaultName) {
  if (!workbook) return host::fail(workbook.error());
  auto chosen = services.dialogs->saveFile(
      defaultName, host::FileFilter{QStringLiteral("Excel"), {QStringLiteral("xlsx")}});
  if (!chosen) return std::optional<QString>();
  // The dialog does not add the extension itself (see QtDialogs::saveFile).
  QString path = *chosen;
  if (!path.endsWith(u".xlsx", Qt::CaseInsensitive)) path += QStringLiteral(".xlsx");
  if (auto saved = host::saveUserFile(path, workbook.value()); !saved)
    return host::fail(saved.error());
  return std::optional<QString>(path);
}

}  // namespace kestrel::ui
