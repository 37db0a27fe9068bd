// Template packs (".templates.json"): the library carried to another computer as one file.
// A pack comes from outside, so it is read like any template file and bounded in size.
#pragma once

#include <QDate>
#include <QString>

namespace kestrel::document {

inline constexpr char kPackKind[] = "quillmark-templates";
// Packs carry their pictures inline; a library of a few hundred labels with logos fits well
// within this, and anything larger is refused before it is read.
inline constexpr qint64 kMaxPackBytes = 64LL * 1024 * 1024;

// "这不是模板包文件（应为本软件导出的 .templates.json）"
QString notAPackMessage();
// The refusal for a file over kMaxPackBytes.
QString packTooLargeMessage();
// "已合并模板包：新增 N 个模板。"
QString packImportedMessage(int added);
// "已导出模板包：" + path
QString packExportedMessage(const QString& path);
// "模板库-YYYY-MM-DD.templates.json" for the given UTC date.
QString defaultPackFileName(const QDate& utcDate);

}  // namespace kestrel::document
