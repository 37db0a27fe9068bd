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
int createTemporaryFile(const QString& folder, const QString& fileName, QByteArray* tempPath,
                        mode_t mode) {
  for (int attempt = 0; attempt < 32; ++attempt) {
    const QString suffix = QString::number(QRandomGenerator::global()->generate(), 36);
    *tempPath = QFile::encodeName(folder + QStringLiteral("/.") + fileName +
                                  QStringLiteral(".tmp-") + suffix);
    const int fd = ::open(tempPath->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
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

Result<void> replaceFile(const QString& path, QByteArrayView bytes, bool ownerOnly) {
  // Replace what a symbolic link points to, not the link itself.
  QFileInfo info(path);
  if (info.isSymLink() && info.exists()) info = QFileInfo(info.canonicalFilePath());
  const QString folder = info.path();
  const QByteArray target = QFile::encodeName(info.filePath());

  QByteArray tempPath;
  const int fd = createTemporaryFile(folder, info.fileName(), &tempPath, ownerOnly ? 0600 : 0666);
  if (fd < 0) return systemFailure(errno);

  // A replaced file keeps the permissions it had; a private file is always 0600.
  struct stat existing {};
  if (ownerOnly) {
    ::fchmod(fd, 0600);
  } else if (::stat(target.constData(), &existing) == 0 && S_ISREG(existing.st_mode)) {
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

}  // namespace

Result<void> writeFileAtomically(const QString& path, QByteArrayView bytes) {
  return replaceFile(path, bytes, false);
}

Result<void> writePrivateFileAtomically(const QString& path, QByteArrayView bytes) {
  return replaceFile(path, bytes, true);
}

Result<void> createFolders(const QString& folder) {
  std::error_code error;
  std::filesystem::create_directories(
      std::filesystem::path(QFile::encodeName(folder).toStdString()), error);
  if (error) return systemFailure(error.value());
  return {};
}

}  // namespace kestrel::host
