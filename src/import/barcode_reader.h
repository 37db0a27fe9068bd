// Reading a code from a bitmap, shared by PDF and photo import: which symbology, what it says,
// and where in the bitmap it was found.
#pragma once

#include <QImage>
#include <QRectF>
#include <QString>

#include <optional>

namespace kestrel::import {

struct BarcodeReading {
  QString kind;     // a code kind of the label model: "code128", "gs1-128", "qrcode", …
  QString value;    // the decoded text; GS1 in the bracketed form "(01)…(10)…"
  QRectF coverage;  // the code's box as fractions 0 … 1 of the searched bitmap
};

// Nothing when the bitmap is under 8 px either way or no supported code is found. Tries scales
// 1, 0.5 and 0.3, each with the normal and the inverted luminance (light codes on dark ground)
// and two binarisations; the first decode wins.
std::optional<BarcodeReading> readBarcode(const QImage& bitmap);

// The kind and value a decoded symbol stands for (the mapping step on its own, for the tests):
// `format` is the reader's format name ("Code128", "ITF", "QRCode", …), `symbologyId` its
// symbology identifier ("]C1" for GS1-128). Nothing for an empty text or an unmapped format.
std::optional<std::pair<QString, QString>> mapDecodedSymbol(const QString& format,
                                                            const QString& text,
                                                            const QString& symbologyId);

}  // namespace kestrel::import
