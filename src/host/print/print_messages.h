// The print service's failure sentences that more than one command or backend composes.
#pragma once

#include <QString>

namespace kestrel::host::print {

inline QString openPrinterFailed(const QString& systemText) {
  return QStringLiteral("打开打印机失败: ") + systemText;
}

inline QString shortWrite(qint64 written, qint64 length) {
  return QStringLiteral("写入打印机失败（已写 %1/%2 字节）").arg(written).arg(length);
}

inline QString printCancelled() {
  return QStringLiteral("打印已取消");
}

inline QString sessionNotFound() {
  return QStringLiteral("打印会话不存在或已结束");
}

}  // namespace kestrel::host::print
