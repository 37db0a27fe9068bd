// Through libdeflate, a third of zlib's time on label bitmaps for the same size. Compressors
// are kept per thread and level: allocating one costs as much as compressing a small label.
#include "print/zlib_compress.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <memory>

namespace kestrel::print {

namespace {

struct FreeCompressor {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

libdeflate_compressor* compressorFor(int level) {
  thread_local std::array<std::unique_ptr<libdeflate_compressor, FreeCompressor>, 13> kept;
  auto& slot = kept[static_cast<size_t>(level)];
  if (!slot) slot.reset(libdeflate_alloc_compressor(level));
  return slot.get();
}

}  // namespace

QByteArray zlibCompress(const char* data, qsizetype size, int level) {
  libdeflate_compressor* compressor = compressorFor(std::clamp(level, 1, 12));
  if (compressor == nullptr || size < 0) return {};
  const size_t bound = libdeflate_zlib_compress_bound(compressor, static_cast<size_t>(size));
  QByteArray out(static_cast<qsizetype>(bound), Qt::Uninitialized);
  const size_t written =
      libdeflate_zlib_compress(compressor, data, static_cast<size_t>(size), out.data(), bound);
  if (written == 0) return {};
  out.truncate(static_cast<qsizetype>(written));
  return out;
}

}  // namespace kestrel::print
