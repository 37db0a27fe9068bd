// Picture packs (".pictures.json"): the picture library carried to another computer as one
// file. A pack comes from outside: each entry goes through the same checks as an imported
// picture (a raster data URL under the size limit that decodes within the pixel limit; its
// natural size taken from the decode; a bounded name; a known category) and the rest are
// counted and reported, never saved.
#pragma once

#include "document/picture_library.h"
#include "host/result.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace kestrel::import {

// The pack's `kind`, kept from the first version of the format so older packs still read.
inline constexpr char kPicturePackKind[] = "quillmark-pictures";
// A pack holds at most as many pictures as this many bytes of text; larger files are refused
// before they are read.
inline constexpr qint64 kMaxPicturePackBytes = 256LL * 1024 * 1024;
// Names from packs are cut to this many characters.
inline constexpr int kMaxPictureNameLength = 200;

// The pack of `pictures` as UTF-8 JSON text: kind, version 1, exportedAt, pictures.
QByteArray picturePackText(const QList<document::SavedPicture>& pictures);
// Writes the pack of the whole library to `path` atomically; returns the status text
// "已导出图库包：" + path, or fails with "保存失败：" and the cause (nothing is written then).
host::Result<QString> exportPicturePackFile(const document::PictureLibrary& library,
                                            const QString& path);

struct PackCheckOutcome {
  QList<document::SavedPicture> usable;  // checked entries, ids empty
  int rejected = 0;                      // entries that are not usable pictures
};
// Reads and checks a pack. "这不是图库包文件（应为本软件导出的 .pictures.json）" for another kind
// or a missing `pictures` list; the JSON reader's message for text that is not JSON.
host::Result<PackCheckOutcome> readPicturePack(const QByteArray& bytes);

struct PackImportOutcome {
  int added = 0;
  int skipped = 0;   // already in the library
  int rejected = 0;  // unusable entries
};
// Reads, checks and merges a pack into the library (one write).
host::Result<PackImportOutcome> importPicturePack(document::PictureLibrary& library,
                                                  const QByteArray& bytes);
// Reads the file and imports it; the file's read error as the message when it cannot be read.
host::Result<PackImportOutcome> importPicturePackFile(document::PictureLibrary& library,
                                                      const QString& path);

// Status texts.
QString notAPicturePackMessage();
QString picturePackTooLargeMessage();
// "已合并图库包：新增 A 张" + "，跳过已有的 S 张" (S > 0) + "，忽略无法使用的 K 张" (K > 0) + "。"
QString picturePackImportedStatus(const PackImportOutcome& outcome);
// "已导出图库包：" + path, or "已导出图库包" without a path.
QString picturePackExportedStatus(const QString& path);

}  // namespace kestrel::import
