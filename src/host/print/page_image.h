// Page images of driver jobs: PNG decoding to 8-bit RGBA, the clockwise turn for rotated pages,
// and the 32-bit bitmap laid over white (optionally thresholded to black and white).
#pragma once

#include "host/result.h"

#include <QByteArray>
#include <QImage>

#include <optional>

namespace kestrel::host::print {

// The largest page a driver session decodes, in pixels, for a page drawn at `pagePixels`:
// twice the page's own area (a page is rendered at the device's resolution, so more means a
// wrong page), and never less than 32 megapixels (128 MB of 32-bit pixels, Qt's own default).
qint64 pageDecodeLimit(qint64 pagePixels);

// RGBA8888 (not premultiplied); the failure is the decoder's description. Pages of up to
// `maxPixels` decode whatever their size in bytes (an A4 sheet at 600 dpi is 4961 × 7016
// pixels, 139 MB); a larger image is refused before it is decoded.
Result<QImage> decodePagePng(const QByteArray& bytes, qint64 maxPixels);

// Turns an image 90° clockwise: column x, row y of an image of height h goes to column
// h - 1 - y, row x.
QImage turnClockwise(const QImage& rgba);

// RGB32 (bytes blue, green, red, 255): every pixel over white, then, with a threshold, white
// where the luminance is at least the threshold and black elsewhere.
// Converts in place when given the only copy of the page.
QImage toDeviceBitmap(QImage rgba, std::optional<quint8> threshold);

}  // namespace kestrel::host::print
