// Formats an errno value the way every host failure message reports its cause.
#include "host/system_error.h"

#include <system_error>

namespace kestrel::host {

QString systemErrorText(int code) {
  // std::generic_category is thread-safe where strerror is not; worker commands fail too.
  const std::string message = std::generic_category().message(code);
  return QStringLiteral("%1 (os error %2)")
      .arg(QString::fromLocal8Bit(message), QString::number(code));
}

}  // namespace kestrel::host
