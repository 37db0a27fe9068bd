// A photo or scan opened for photo import: the picture, bounded in size and flattened onto white,
// with the resolution its file declares.
#pragma once

#include "host/result.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace kestrel::import {

struct PhotoSource {
  QString name;
  QImage image;                   // RGB32, the longer side at most 3200 px
  std::optional<double> pxPerMm;  // of `image`, when the file declared a resolution
};

inline constexpr int kMaxPhotoSide = 3200;
inline constexpr qint64 kMaxPhotoPixels = 40'000'000;

// "图片无法解码" (with the cause) for bytes that are no picture, or that declare more than 40
// megapixels; the picture is scaled down (never up) to 3200 px on its longer side.
host::Result<PhotoSource> loadPhoto(const QByteArray& bytes, const QString& name);

// A picture already in memory (a rendered PDF page) as a source.
PhotoSource photoFromImage(const QImage& image, const QString& name, std::optional<double> pxPerMm);

}  // namespace kestrel::import
