// A picture file the user picked, made ready to place on a label: embedded as a data URL,
// decoded once to learn its pixel size, and given the height it is placed at.
#pragma once

#include "document/toolbar_inserts.h"
#include "host/result.h"

#include <QByteArray>
#include <QString>

namespace kestrel::import {

// The extensions the picture dialogs offer.
QStringList pictureFileExtensions();

// The height a picture of this pixel size is placed at: wide pictures come out 36 mm wide
// (height rounded to 0.1 mm), tall ones 32 mm high, the rest 12 mm.
double preferredPictureHeight(double naturalW, double naturalH);

// The picture in `bytes` as a placed picture named `name`; "这张图打不开。" when the bytes are
// not a picture this program can draw, "图片太大，请先把图缩小再导入。" when it is too large to
// embed.
host::Result<document::PlacedPicture> pictureFromBytes(const QByteArray& bytes,
                                                       const QString& name);

}  // namespace kestrel::import
