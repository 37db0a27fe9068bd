// The resolution a photo or scan declares in its file header, so a label's real size follows
// from its pixels: PNG pHYs, JPEG JFIF density and Exif resolution. Header walks never trust
// the file: every length and offset is checked against the bytes in 64-bit arithmetic.
#pragma once

#include <QByteArray>

#include <optional>

namespace kestrel::import {

// Pixels per millimetre, or nothing when the file declares none or a value that is no real
// scan resolution (under 50 or over 1200 dpi, or the 72 and 96 dpi that programs write by
// default into JPEGs).
std::optional<double> photoPxPerMm(const QByteArray& bytes);

}  // namespace kestrel::import
