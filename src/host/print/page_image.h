// Page images of driver jobs: PNG decoding to 8-bit RGBA, the clockwise turn for rotated pages,
// and the 32-bit bitmap laid over white (optionally thresholded to black and white).
#pragma once

#include "host/result.h"

#include <QByteArray>
#include <QImage>

#include <optional>

namespace kestrel::host::print {

// RGBA8888 (not premultiplied); the failure is the decoder's description.
Result<QImage> decodePagePng(const QByteArray& bytes);

// Turns an image 90° clockwise: column x, row y of an image of height h goes to column
// h - 1 - y, row x.
QImage turnClockwise(const QImage& rgba);

// RGB32 (bytes blue, green, red, 255): every pixel over white, then, with a threshold, white
// where the luminance is at least the threshold and black elsewhere.
QImage toDeviceBitmap(const QImage& rgba, std::optional<quint8> threshold);

}  // namespace kestrel::host::print
