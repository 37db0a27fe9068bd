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

// What a finished file may hold when it goes to a device instead of being renamed into place.
constexpr qint64 kMaxInPlaceBytes = 1LL << 30;

// Devices and pipes cannot be replaced by renaming (that would put a plain file where the device
// was): their bytes go straight in, and the device's own error (a full disk) is the result.
Result<void> writeInPlace(const QByteArray& target, QByteArrayView bytes) {
  // Non-blocking open, so a pipe that nobody reads fails at once instead of hanging the save.
  const int fd = ::open(target.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return systemFailure(errno);
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  int error = 0;
  if (!writeAll(fd, bytes)) error = errno;
  if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  if (error != 0) return systemFailure(error);
  return {};
}

Result<void> replaceFile(const QString& path, QByteArrayView bytes, bool ownerOnly) {
  // The system would stop at the first NUL and write to a different, shorter path.
  if (path.contains(QChar(u'\0'))) return fail(QStringLiteral("路径含有空字符"));
  if (path.isEmpty()) return systemFailure(ENOENT);

  // Replace what a symbolic link points to, not the link itself.
  QFileInfo info(path);
  if (info.isSymLink() && info.exists()) info = QFileInfo(info.canonicalFilePath());
  const QString folder = info.path();
  const QByteArray target = QFile::encodeName(info.filePath());

  struct stat existing {};
  const bool exists = ::stat(target.constData(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) {
    if (S_ISCHR(existing.st_mode) || S_ISBLK(existing.st_mode) || S_ISFIFO(existing.st_mode))
      return writeInPlace(target, bytes);
    if (S_ISDIR(existing.st_mode)) return systemFailure(EISDIR);
    return fail(QStringLiteral("目标不是普通文件"));
  }

  QByteArray tempPath;
  const int fd = createTemporaryFile(folder, info.fileName(), &tempPath, ownerOnly ? 0600 : 0666);
  if (fd < 0) return systemFailure(errno);

  // A replaced file keeps its permissions and, where the system allows it, its owner; a private
  // file is always 0600.
  if (ownerOnly) {
    ::fchmod(fd, 0600);
  } else if (exists) {
    ::fchmod(fd, existing.st_mode & 07777);
    if (::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
      // Only the superuser may give a file away; anyone else keeps owning what they write.
    }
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

Result<void> replaceFileWith(const QString& finished, const QString& path) {
  if (path.contains(QChar(u'\0'))) return fail(QStringLiteral("路径含有空字符"));
  const QByteArray source = QFile::encodeName(finished);
  // Replace what a symbolic link points to, not the link itself.
  QFileInfo info(path);
  if (info.isSymLink() && info.exists()) info = QFileInfo(info.canonicalFilePath());
  const QByteArray target = QFile::encodeName(info.filePath());
  struct stat existing {};
  const bool exists = ::stat(target.constData(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) {
    // A device or a pipe gets the bytes in place; renaming would put a plain file there.
    Result<void> copied = fail(QStringLiteral("目标不是普通文件"));
    if (S_ISDIR(existing.st_mode)) {
      copied = systemFailure(EISDIR);
    } else if (S_ISCHR(existing.st_mode) || S_ISBLK(existing.st_mode) ||
               S_ISFIFO(existing.st_mode)) {
      QFile file(finished);
      if (!file.open(QIODevice::ReadOnly))
        copied = fail(file.errorString());
      else if (file.size() > kMaxInPlaceBytes)
        copied = systemFailure(EFBIG);
      else
        copied = writeInPlace(target, file.readAll());
    }
    ::unlink(source.constData());
    return copied;
  }
  const int fd = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return systemFailure(errno);
  const mode_t mode = exists ? existing.st_mode & 07777 : 0666 & ~processUmask();
  int error = 0;
  if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) error = errno;
  ::close(fd);
  if (error == 0 && ::rename(source.constData(), target.constData()) != 0) error = errno;
  if (error != 0) return systemFailure(error);
  syncFolder(QFile::encodeName(info.absolutePath()));
  return {};
}

Result<void> checkReplaceableTarget(const QString& path) {
  if (path.contains(QChar(u'\0'))) return fail(QStringLiteral("路径含有空字符"));
  struct stat existing {};
  if (::stat(QFile::encodeName(path).constData(), &existing) != 0) return {};
  if (S_ISDIR(existing.st_mode)) return systemFailure(EISDIR);
  if (!S_ISREG(existing.st_mode)) return fail(QStringLiteral("目标不是普通文件"));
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
