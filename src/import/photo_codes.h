// Finding barcodes in a straightened photo: the code reader run over the whole picture and then
// over overlapping bands, and the reader's rough box fitted to the code's ink in the binary image.
#pragma once

#include "import/barcode_reader.h"
#include "import/photo_binary.h"

#include <QImage>
#include <QRect>

#include <optional>

namespace kestrel::import {

struct PhotoCode {
  QRect box;  // pixels of the straightened photo
  BarcodeReading reading;
  bool twoD = false;
};

bool isTwoDKind(const QString& kind);

// Fits a linear code: nothing when the centre row crosses fewer than 12 bars or the code is
// under 2 mm tall. `pxPerMm` is the picture's scale.
std::optional<QRect> fitLinearCode(const BinaryImage& binary, const QRect& rough, double pxPerMm);

// Grows the reader's box of a 2D code over the rows and columns that still hold its modules.
QRect fitTwoDCode(const BinaryImage& binary, const QRect& rough, double pxPerMm);

// One code found in `picture` (the working copy), or nothing.
std::optional<PhotoCode> findOneCode(const QImage& picture, const BinaryImage& binary,
                                     double pxPerMm);

}  // namespace kestrel::import
