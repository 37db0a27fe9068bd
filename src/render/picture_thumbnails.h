// Small renderings of library pictures for the picker's tiles: decoded straight to tile size
// (JPEG decodes scaled, so a 2400 px photo never sits in memory whole) and kept in a bounded,
// thread-safe cache keyed by the caller's id, so hundreds of tiles repaint without decoding or
// hashing megabytes of picture text again.
#pragma once

#include "host/result.h"

#include <QImage>
#include <QString>

#include <optional>

namespace kestrel::render {

// The picture of data URL `src` scaled to fit `side` × `side` (never enlarged), premultiplied
// ARGB; "图片加载失败" when it cannot be decoded. `key` names the picture (a saved picture's
// id); a key is assumed to name one picture for the life of the process. Safe from any thread.
host::Result<QImage> pictureThumbnail(const QString& key, const QString& src, int side);
// Only when already made; never decodes (for painting while thumbnails load in the background).
std::optional<QImage> findPictureThumbnail(const QString& key, int side);
// A built-in picture drawn at tile size (its vector drawing, cached like the others).
QImage builtinPictureThumbnail(const QString& id, int side);

void clearPictureThumbnails();

}  // namespace kestrel::render
