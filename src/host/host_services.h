// The generic services the host offers the engine besides the command table: file dialogs,
// file access, the key-value stores and opening an address in the browser. Each sits behind an
// interface or a function so tests and the command line can replace it.
#pragma once

#include "host/result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace kestrel::host {

class StoreRegistry;

// One entry of a dialog's file-type list, e.g. {"表格数据", {"xlsx", "xls", "csv"}}.
// Extensions are given without the dot.
struct FileFilter {
  QString name;
  QStringList extensions;
};

// Open and save dialogs. The window's implementation lives with the widgets; the host only
// states what is asked and what comes back. Both return nothing when the user cancels.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Single selection.
  virtual std::optional<QString> openFile(const QList<FileFilter>& filters) = 0;
  virtual std::optional<QString> saveFile(const QString& defaultName, const FileFilter& filter) = 0;
};

// Reading and writing whole files. The default implementation uses the disk; writes replace
// the file atomically. Failures read "读取失败: …" / "保存失败: …" with the system's text.
class FileAccess {
 public:
  virtual ~FileAccess() = default;
  virtual Result<QByteArray> readFile(const QString& path);
  // Strict UTF-8 (a leading byte-order mark is dropped); other bytes fail the read.
  virtual Result<QString> readTextFile(const QString& path);
  virtual Result<void> writeFile(const QString& path, const QByteArray& bytes);
  virtual Result<void> writeTextFile(const QString& path, const QString& text);
};

// Everything the engine may ask of the host apart from commands.
struct HostServices {
  std::shared_ptr<Dialogs> dialogs;
  std::shared_ptr<FileAccess> files;
  std::shared_ptr<StoreRegistry> stores;
  // True when the system accepted the address.
  std::function<bool(const QUrl&)> openUrl;
};

// Opens `url` in the system's default browser (QDesktopServices).
bool openUrlInBrowser(const QUrl& url);

// The real services: disk files, stores in the per-user data folder, the system browser, and
// the given dialogs (the window's own, or a fake).
HostServices makeHostServices(std::shared_ptr<Dialogs> dialogs);

}  // namespace kestrel::host
