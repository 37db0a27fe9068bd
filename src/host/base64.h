// Standard Base64 (RFC 4648 alphabet, "=" padding) for every byte payload that crosses the
// command boundary. The decoder is strict: only canonical text is accepted, so two different
// texts never decode to the same bytes and a truncated payload is caught.
#pragma once

#include "host/result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <string_view>

namespace kestrel::host {

QString encodeBase64(QByteArrayView bytes);

// Fails with a short English description of the first fault, e.g. "Invalid padding" or
// "Invalid symbol 42, offset 3." (offsets count bytes of the UTF-8 text).
Result<QByteArray> decodeBase64(std::string_view text);
Result<QByteArray> decodeBase64(const QString& text);

}  // namespace kestrel::host
