// POSIX implementation of atomic file replacement. Plain system calls rather than QSaveFile,
// because the failure messages must carry the errno of the step that failed.
#include "host/atomic_file.h"

#include "host/system_error.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel::host {
namespace {

Failure systemFailure(int code) {
  return fail(systemErrorText(code));
}

// A fresh temporary file in the target's folder, so the final rename never crosses devices.
int createTemporaryFile(const QString& folder, const QString& fileName, QByteArray* tempPath) {
  for (int attempt = 0; attempt < 32; ++attempt) {
    const QString suffix = QString::number(QRandomGenerator::global()->generate(), 36);
    *tempPath = QFile::encodeName(folder + QStringLiteral("/.") + fileName +
                                  QStringLiteral(".tmp-") + suffix);
    const int fd = ::open(tempPath->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

bool writeAll(int fd, QByteArrayView bytes) {
  const char* data = bytes.data();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    left -= written;
  }
  return true;
}

// Makes the rename itself durable; a folder that cannot be synced is no reason to fail.
void syncFolder(const QByteArray& folder) {
  const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The file-creation mask, read without umask(2), which would change it for other threads for a
// moment; 022 when the kernel does not report it.
mode_t processUmask() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (status.open(QIODevice::ReadOnly))
    for (const QByteArray& line : status.readAll().split('\n'))
      if (line.startsWith("Umask:")) {
        bool ok = false;
        const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
        if (ok) return static_cast<mode_t>(mask & 0777);
      }
  return 022;
}

}  // namespace

Result<void> writeFileAtomically(const QString& path, QByteArrayView bytes) {
  // Replace what a symbolic link points to, not the link itself.
  QFileInfo info(path);
  if (info.isSymLink() && info.exists()) info = QFileInfo(info.canonicalFilePath());
  const QString folder = info.path();
  const QByteArray target = QFile::encodeName(info.filePath());

  QByteArray tempPath;
  const int fd = createTemporaryFile(folder, info.fileName(), &tempPath);
  if (fd < 0) return systemFailure(errno);

  // A replaced file keeps the permissions it had.
  struct stat existing {};
  if (::stat(target.constData(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    ::fchmod(fd, existing.st_mode & 07777);
  }

  int error = 0;
  if (!writeAll(fd, bytes) || ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(tempPath.constData(), target.constData()) != 0) error = errno;
  if (error != 0) {
    ::unlink(tempPath.constData());
    return systemFailure(error);
  }
  syncFolder(QFile::encodeName(folder));
  return {};
}

Result<void> replaceFileWith(const QString& finished, const QString& path) {
  const QByteArray source = QFile::encodeName(finished);
  const QByteArray target = QFile::encodeName(path);
  const int fd = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return systemFailure(errno);
  struct stat existing {};
  mode_t mode = 0;
  if (::stat(target.constData(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    mode = existing.st_mode & 07777;
  } else {
    mode = 0666 & ~processUmask();
  }
  int error = 0;
  if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) error = errno;
  ::close(fd);
  if (error == 0 && ::rename(source.constData(), target.constData()) != 0) error = errno;
  if (error != 0) return systemFailure(error);
  syncFolder(QFile::encodeName(QFileInfo(path).absolutePath()));
  return {};
}

Result<void> createFolders(const QString& folder) {
  std::error_code error;
  std::filesystem::create_directories(
      std::filesystem::path(QFile::encodeName(folder).toStdString()), error);
  if (error) return systemFailure(error.value());
  return {};
}

}  // namespace kestrel::host
