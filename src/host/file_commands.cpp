// `save_user_file`: decode, create the folder chain, replace the file. The replacement goes
// through a temporary file so a failed save never destroys what the user already had there.
#include "host/file_commands.h"

#include "host/atomic_file.h"
#include "host/base64.h"

#include <QFileInfo>

namespace kestrel::host {

Result<void> saveUserFile(const QString& path, const QByteArray& bytes) {
  // Checked before any folder is made: the system would cut the path at the NUL.
  if (path.contains(QChar(u'\0'))) return fail(QStringLiteral("保存失败: 路径含有空字符"));
  // A bare file name has the parent "." and needs no folder.
  const QString parent = QFileInfo(path).path();
  if (!parent.isEmpty() && parent != QStringLiteral(".")) {
    if (auto created = createFolders(parent); !created) {
      return fail(QStringLiteral("无法创建目录: ") + created.error());
    }
  }
  if (auto written = writeFileAtomically(path, bytes); !written) {
    return fail(QStringLiteral("保存失败: ") + written.error());
  }
  return {};
}

void registerFileCommands(CommandTable& table) {
  table.add("save_user_file", {{"path", ArgType::String}, {"dataBase64", ArgType::String}},
            CommandThread::WindowThread, [](const CommandArgs& args) -> Result<Json> {
              auto bytes = decodeBase64(args.string("dataBase64"));
              if (!bytes) return fail(QStringLiteral("文件数据解码失败: ") + bytes.error());
              if (auto saved = saveUserFile(args.string("path"), bytes.value()); !saved) {
                return Failure{saved.error()};
              }
              return Json(nullptr);
            });
}

}  // namespace kestrel::host
