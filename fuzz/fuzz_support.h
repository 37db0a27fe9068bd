// What every fuzz target shares. A target is one file, <reader>_fuzz.cpp, defining
// LLVMFuzzerTestOneInput; it is listed in fuzz/CMakeLists.txt and gets a seed folder
// fuzz/corpus/<reader>/ (real files from the tests) and, where the format has keywords, a
// dictionary fuzz/dict/<reader>.dict. `make fuzz` runs them all (scripts/fuzz.sh).
//
// A target feeds the bytes to the reader exactly as the program would and checks nothing but
// that the reader returns: a crash, a hang (timeout), a leak, undefined behaviour or an
// allocation past the memory limit is the finding.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace kestrel::fuzz {

// Starts the Qt application object once (offscreen, fonts available), for targets that render.
void ensureGuiApplication();

// The input as bytes, and as text decoded the way files are read (invalid UTF-8 replaced).
inline QByteArray bytesOf(const uint8_t* data, size_t size) {
  return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}
inline QString textOf(const uint8_t* data, size_t size) {
  return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// A private folder for targets that write files; removed when the process ends.
QString scratchFolder();

}  // namespace kestrel::fuzz
