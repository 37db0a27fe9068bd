// A picture file made into what an image element stores: its data URL and pixel size. The
// picture is decoded once to be sure it can be drawn; a file that cannot be decoded is
// refused, so an element never receives a picture it cannot show.
#pragma once

#include "host/result.h"

#include <QByteArray>
#include <QSize>
#include <QString>

namespace kestrel::render {

struct PictureSource {
  QString dataUrl;  // "data:image/png;base64,..."
  QSize naturalSize;
};

// PNG, JPEG, WebP, GIF, BMP or SVG bytes; anything else, or a picture too large for an
// element, fails with "图片加载失败".
host::Result<PictureSource> pictureFromBytes(const QByteArray& bytes);

}  // namespace kestrel::render
