// Library entries: what the template library lists for each stored template, how an entry is
// read back from a store that may have been edited by hand, and the library's naming rule.
#pragma once

#include "document/label_template.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace kestrel::document {

struct LibraryEntry {
  QString id;
  QString name;
  double widthMm = 0;
  double heightMm = 0;
  int elementCount = 0;
  QStringList variables;
  QString thumb;  // a JPEG data URL, or empty
  QString savedAt;

  friend bool operator==(const LibraryEntry&, const LibraryEntry&) = default;
};

Json libraryEntryToJson(const LibraryEntry& entry);
// Nothing unless the record is an object with a string `id` and `name`; other fields that are
// missing or of the wrong type read as empty.
std::optional<LibraryEntry> libraryEntryFromJson(const Json& json);

// The stored `index`: an array of entries, newest first. Anything but an array reads as an
// empty library; unreadable entries are skipped and a repeated id keeps its first entry.
QList<LibraryEntry> libraryIndexFromJson(const Json& index);
Json libraryIndexToJson(const QList<LibraryEntry>& entries);

// The names a template's text and code contents use, in element order, without duplicates
// and without system variables; calculated fields and counters used there are included.
QStringList libraryVariables(const LabelTemplate& tpl);

// An entry describing `tpl` (sizes, element count, variables) with the given identity.
LibraryEntry describeTemplate(const LabelTemplate& tpl, const QString& id, const QString& name,
                              const QString& thumb, const QString& savedAt);

// `name` when no entry has it, else `name` followed by the smallest integer from 2 upwards
// that no entry has (价签 → 价签2 → 价签3).
QString uniqueLibraryName(const QString& name, const QSet<QString>& taken);

// The first entry of that exact name, in index order (renaming may leave two of one name).
const LibraryEntry* entryNamed(const QList<LibraryEntry>& entries, const QString& name);
const LibraryEntry* entryWithId(const QList<LibraryEntry>& entries, const QString& id);

// Thumbnails arrive from packs and hand-edited files; only an inline JPEG or PNG picture is
// kept. Anything else — an address, a file path, text too long to be a thumbnail — is never
// looked at again and becomes "".
inline constexpr qsizetype kMaxThumbnailBytes = 512 * 1024;
QString acceptedThumbnail(const QString& thumb);
// The picture bytes of an accepted thumbnail; nothing for any other text.
std::optional<QByteArray> thumbnailBytes(const QString& thumb);

}  // namespace kestrel::document
