/*
 * Reads a photo's pixel density from its file header and gives it in pixels per millimetre, or
 * nothing. PNG files are read from the pHYs chunk, and JPEG files from a JFIF APP0 segment or the
 * x resolution in an Exif APP1 segment. Every read goes through Bytes, so a short or malformed
 * file yields nothing instead of reading past the end. JPEG values outside 50–1200 dpi, and values
 * at 72 or 96 dpi, are discarded.
 */
#include "import/photo_resolution.h"

#include <cmath>
#include <cstdint>

namespace kestrel::import {

namespace {

// Bounds-checked big- and little-endian reads; nothing when the bytes are not there.
class Bytes {
 public:
  // A view of [from, to) in data, with to < 0 meaning the end; it holds a reference, so data must
  // outlive it.
  explicit Bytes(const QByteArray& data, int64_t from = 0, int64_t to = -1)
      : data_(data), from_(from), to_(to < 0 ? int64_t(data.size()) : to) {}

  int64_t size() const { return to_ - from_; }
  bool has(int64_t at, int64_t count) const {
    // Comparing count with size() − at keeps a large count from overflowing at + count.
    return at >= 0 && count >= 0 && at <= size() && count <= size() - at;
  }
  std::optional<uint32_t> u8(int64_t at) const {
    if (!has(at, 1)) return std::nullopt;
    return uint8_t(data_[qsizetype(from_ + at)]);
  }
  std::optional<uint32_t> u16(int64_t at, bool little = false) const {
    if (!has(at, 2)) return std::nullopt;
    const uint32_t a = *u8(at), b = *u8(at + 1);
    // Bytes 0x12 0x34 give 0x1234 big-endian and 0x3412 little-endian.
    return little ? a | (b << 8) : (a << 8) | b;
  }
  std::optional<uint32_t> u32(int64_t at, bool little = false) const {
    if (!has(at, 4)) return std::nullopt;
    const uint32_t a = *u16(at, little), b = *u16(at + 2, little);
    return little ? a | (b << 16) : (a << 16) | b;
  }
  bool startsWith(int64_t at, const char* text, int64_t count) const {
    if (!has(at, count)) return false;
    for (int64_t i = 0; i < count; ++i)
      if (data_[qsizetype(from_ + at + i)] != text[i]) return false;
    return true;
  }
  // Not checked here; jpegDpi checks the range with has before slicing.
  Bytes slice(int64_t at, int64_t count) const {
    return Bytes(data_, from_ + at, from_ + at + count);
  }

 private:
  const QByteArray& data_;
  int64_t from_;
  int64_t to_;
};

std::optional<double> pngPxPerMm(const Bytes& b) {
  // Chunks follow the 8-byte signature; a huge length jumps past the end, and has then ends the
  // loop.
  for (int64_t at = 8; b.has(at, 8);) {
    const int64_t length = *b.u32(at);
    if (b.startsWith(at + 4, "pHYs", 4)) {
      if (length < 9 || !b.has(at + 8, 9)) return std::nullopt;
      const uint32_t x = *b.u32(at + 8);
      const uint32_t unit = *b.u8(at + 16);
      if (unit != 1 || x == 0) return std::nullopt;
      // Unit 1 is per metre, so 11811 px/m gives 11.811 px/mm; only 2–50 px/mm is accepted.
      const double perMm = x / 1000.0;
      if (perMm < 2 || perMm > 50) return std::nullopt;
      return perMm;
    }
    // The search stops at image data or the end, so a pHYs chunk after them is not read.
    if (b.startsWith(at + 4, "IDAT", 4) || b.startsWith(at + 4, "IEND", 4)) return std::nullopt;
    at += 12 + length;  // length, type, data, CRC
  }
  return std::nullopt;
}

// The x resolution in the first directory of Exif's TIFF data, in dpi.
std::optional<double> exifDpi(const Bytes& tiff) {
  bool little;
  if (tiff.startsWith(0, "II", 2))
    little = true;
  else if (tiff.startsWith(0, "MM", 2))
    little = false;
  else
    return std::nullopt;
  if (tiff.u16(2, little) != 42u) return std::nullopt;
  const auto ifd = tiff.u32(4, little);
  if (!ifd) return std::nullopt;
  const auto count = tiff.u16(*ifd, little);
  if (!count) return std::nullopt;
  std::optional<double> resolution;
  // Without a unit tag the value is taken as dots per inch.
  uint32_t unit = 2;
  for (uint32_t i = 0; i < *count; ++i) {
    // Directory entries are 12 bytes, after the 2-byte entry count.
    const int64_t entry = int64_t(*ifd) + 2 + int64_t(i) * 12;
    const auto tag = tiff.u16(entry, little);
    const auto type = tiff.u16(entry + 2, little);
    if (!tag || !type) break;
    if (*tag == 282 && *type == 5) {  // a rational at an offset
      const auto offset = tiff.u32(entry + 8, little);
      if (!offset) continue;
      const auto num = tiff.u32(*offset, little);
      const auto den = tiff.u32(int64_t(*offset) + 4, little);
      if (num && den && *den != 0) resolution = double(*num) / double(*den);
    } else if (*tag == 296 && *type == 3) {
      // A short-typed unit lies inline in the entry's value field.
      if (const auto u = tiff.u16(entry + 8, little)) unit = *u;
    }
  }
  if (!resolution) return std::nullopt;
  // Unit 3 gives a per-centimetre value; 118.11 × 2.54 ≈ 300 dpi.
  if (unit == 3) return *resolution * 2.54;
  if (unit == 2) return *resolution;
  return std::nullopt;  // no absolute unit
}

std::optional<double> jpegDpi(const Bytes& b) {
  // Starts after the 2-byte start marker and walks segments while each begins with 0xFF.
  for (int64_t at = 2; b.has(at, 2) && *b.u8(at) == 0xFF;) {
    const uint32_t marker = *b.u8(at + 1);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    // Start of scan or end of image: no header segments follow.
    if (marker == 0xDA || marker == 0xD9) return std::nullopt;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // markers without a length
      at += 2;
      continue;
    }
    const auto length = b.u16(at + 2);
    if (!length || *length < 2 || !b.has(at + 2, *length)) return std::nullopt;
    // The length counts its own two bytes, so the data starts at at + 4 and has length − 2 bytes.
    const Bytes segment = b.slice(at + 4, int64_t(*length) - 2);
    if (marker == 0xE0 && *length >= 16 && segment.startsWith(0, "JFIF\0", 5)) {
      const uint32_t unit = *segment.u8(7);
      const uint32_t x = *segment.u16(8);
      // Unit 1 is dots per inch and unit 2 per centimetre.
      if (unit == 1 && x > 1) return double(x);
      if (unit == 2 && x > 0) return x * 2.54;
    } else if (marker == 0xE1 && segment.startsWith(0, "Exif\0\0", 6)) {
      if (const auto dpi = exifDpi(segment.slice(6, segment.size() - 6))) return dpi;
    }
    // A segment without a usable value does not end the search.
    at += 2 + int64_t(*length);
  }
  return std::nullopt;
}

}  // namespace

std::optional<double> photoPxPerMm(const QByteArray& bytes) {
  const Bytes b(bytes);
  if (bytes.size() > 24 && b.startsWith(0, "\x89PNG", 4)) return pngPxPerMm(b);
  if (b.u8(0) == 0xFFu && b.u8(1) == 0xD8u) {
    const auto dpi = jpegDpi(b);
    if (!dpi || !std::isfinite(*dpi) || *dpi < 50 || *dpi > 1200 || std::abs(*dpi - 72) <= 0.5 ||
        std::abs(*dpi - 96) <= 0.5)
      return std::nullopt;
    // 300 dpi gives about 11.81 px/mm.
    return *dpi / 25.4;
  }
  return std::nullopt;
}

}  // namespace kestrel::import
