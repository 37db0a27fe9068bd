// Deflate in the zlib container (RFC 1950) for Z64 graphics and PDF streams.
#pragma once

#include <QByteArray>

namespace kestrel::print {

// The compressed bytes at `level` (1 fastest … 12 smallest), or empty when compression is not
// possible (no memory). Deterministic: the same input and level give the same bytes.
QByteArray zlibCompress(const char* data, qsizetype size, int level);

}  // namespace kestrel::print
