// The real file access and address opener, and the assembly of the services at start-up.
#include "host/host_services.h"

#include "host/atomic_file.h"
#include "host/key_value_store.h"
#include "host/system_error.h"

#include <QDesktopServices>
#include <QFile>
#include <QStringDecoder>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace kestrel::host {
namespace {

// The most one file read returns: a device such as /dev/zero, or a file far beyond what a
// template, a picture or a spreadsheet can be, ends with a message instead of filling memory.
constexpr qint64 kMaxReadFileBytes = 256LL * 1024 * 1024;

Failure readFailure(int code) {
  return fail(QStringLiteral("读取失败: ") + systemErrorText(code));
}

}  // namespace

Result<QByteArray> FileAccess::readFile(const QString& path) {
  // System calls rather than QFile, so the message carries the errno of the failure.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return readFailure(errno);
  QByteArray bytes;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return readFailure(error);
    }
    if (bytes.size() + got > kMaxReadFileBytes) {
      ::close(fd);
      return fail(QStringLiteral("读取失败: 文件超过 %1 MB").arg(kMaxReadFileBytes >> 20));
    }
    bytes.append(buffer, got);
  }
  ::close(fd);
  return bytes;
}

Result<QString> FileAccess::readTextFile(const QString& path) {
  auto bytes = readFile(path);
  if (!bytes) return Failure{bytes.error()};
  QStringDecoder decoder(QStringDecoder::Utf8);
  QString text = decoder(bytes.value());
  if (decoder.hasError()) return fail(QStringLiteral("读取失败: 文件不是有效的 UTF-8 文本"));
  return text;
}

Result<void> FileAccess::writeFile(const QString& path, const QByteArray& bytes) {
  if (auto written = writeFileAtomically(path, bytes); !written) {
    return fail(QStringLiteral("保存失败: ") + written.error());
  }
  return {};
}

Result<void> FileAccess::writeTextFile(const QString& path, const QString& text) {
  return writeFile(path, text.toUtf8());
}

bool openUrlInBrowser(const QUrl& url) {
  return QDesktopServices::openUrl(url);
}

HostServices makeHostServices(std::shared_ptr<Dialogs> dialogs) {
  return HostServices{std::move(dialogs), std::make_shared<FileAccess>(),
                      std::make_shared<StoreRegistry>(), &openUrlInBrowser};
}

}  // namespace kestrel::host
