// Pictures embedded in templates as data URLs, decoded once into a bounded process-wide
// cache shared by the rasterizer, the canvas, the properties panel and the picture library.
#pragma once

#include "host/result.h"

#include <QImage>
#include <QString>

#include <optional>

namespace kestrel::render {

// Limits for untrusted pictures: a data URL longer than this, or a picture with more pixels,
// is refused rather than decoded.
inline constexpr qsizetype kMaxDataUrlLength = 64 * 1024 * 1024;
inline constexpr qint64 kMaxImagePixels = 40'000'000;

// The decoded picture (premultiplied ARGB), or "图片加载失败". Failures are not remembered, so a
// later call tries again. Safe from any thread.
host::Result<QImage> loadImage(const QString& src);

// The picture with every pixel painted `ink` and its own alpha kept; cached per colour.
host::Result<QImage> loadInkedImage(const QString& src, const QString& ink);

// The picture (recoloured when `ink` is a hex colour) only if it has already been decoded;
// never decodes. The canvas draws from here while it decodes pictures in the background.
std::optional<QImage> findDecodedImage(const QString& src,
                                       const std::optional<QString>& ink = std::nullopt);

// The bytes a data URL carries (base64 or percent-encoded); nothing when `src` is not a data
// URL, is longer than kMaxDataUrlLength or does not decode.
std::optional<QByteArray> dataUrlBytes(const QString& src);

// True for "#" followed by six hexadecimal digits.
bool isHexColour(const QString& text);

// Drops every cached picture (tests, memory pressure).
void clearImageCache();

}  // namespace kestrel::render
