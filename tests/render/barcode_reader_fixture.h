// Reads codes back from our bitmaps with ZXing-C++, a decoder independent of our encoder.
#pragma once

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <QImage>
#include <QPainter>
#include <QString>

#include <string>

namespace kestrel::render::testing {

// The code bitmap on white paper with `margin` pixels of quiet zone around it. The code bitmap
// itself carries no quiet zone: on a label the space around the element's box provides it.
inline QImage onWhite(const QImage& code, int margin) {
  QImage label(code.width() + 2 * margin, code.height() + 2 * margin,
               QImage::Format_ARGB32_Premultiplied);
  label.fill(Qt::white);
  QPainter painter(&label);
  painter.drawImage(margin, margin, code);
  return label;
}

struct Decoded {
  bool found = false;
  QString text;
  QString symbology;  // e.g. "]C1" for GS1-128
};

inline Decoded decodeImage(const QImage& image, ZXing::BarcodeFormats formats) {
  const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
  const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(),
                              ZXing::ImageFormat::Lum, int(grey.bytesPerLine()));
  ZXing::DecodeHints hints;
  hints.setFormats(formats);
  hints.setTryHarder(true);
  hints.setTryCode39ExtendedMode(false);
  const ZXing::Result result = ZXing::ReadBarcode(view, hints);
  if (!result.isValid()) return {};
  return {true, QString::fromStdString(result.text()),
          QString::fromStdString(result.symbologyIdentifier())};
}

}  // namespace kestrel::render::testing
