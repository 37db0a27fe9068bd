// Library entries: reading tolerant of damage, describing a template, naming.
#include "document/library_entry.h"

#include "data/placeholder.h"
#include "document/json_number.h"
#include "document/template_codec.h"
#include "host/base64.h"

#include <cmath>

namespace kestrel::document {
namespace {

// A missing key or a value of any other type reads as an empty string, so a hand-edited record
// with, say, a number in `thumb` still loads with that field blank.
QString stringField(const Json& json, const char* key) {
  const auto it = json.find(key);
  return it != json.end() && it->is_string() ? toQString(*it) : QString();
}

// A missing key, or a value that readNumber turns down, reads as 0, so an unreadable size shows as
// 0 mm instead of rejecting the entry.
double numberField(const Json& json, const char* key) {
  const auto it = json.find(key);
  return it != json.end() ? readNumber(*it).value_or(0) : 0;
}

}  // namespace

Json libraryEntryToJson(const LibraryEntry& entry) {
  Json variables = Json::array();
  for (const QString& name : entry.variables) variables.push_back(toStd(name));
  return Json{{"id", toStd(entry.id)},
              {"name", toStd(entry.name)},
              {"widthMm", numberJson(entry.widthMm)},
              {"heightMm", numberJson(entry.heightMm)},
              {"elementCount", entry.elementCount},
              {"variables", std::move(variables)},
              {"thumb", toStd(entry.thumb)},
              {"savedAt", toStd(entry.savedAt)}};
}

std::optional<LibraryEntry> libraryEntryFromJson(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  const auto id = json.find("id");
  const auto name = json.find("name");
  if (id == json.end() || !id->is_string() || name == json.end() || !name->is_string())
    return std::nullopt;
  LibraryEntry entry;
  entry.id = toQString(*id);
  entry.name = toQString(*name);
  // An empty id rejects the entry as well, because the index removes duplicates by id and
  // entryWithId looks entries up by it.
  if (entry.id.isEmpty()) return std::nullopt;
  entry.widthMm = numberField(json, "widthMm");
  entry.heightMm = numberField(json, "heightMm");
  const double count = numberField(json, "elementCount");
  // The bounds keep the int conversion in range, and NaN fails both comparisons; 7.9 truncates to
  // 7, while -1 or 2e9 read as 0.
  entry.elementCount = count >= 0 && count < 1e9 ? int(count) : 0;
  if (const auto variables = json.find("variables");
      variables != json.end() && variables->is_array())
    for (const Json& v : *variables)
      if (v.is_string()) entry.variables.append(toQString(v));
  entry.thumb = stringField(json, "thumb");
  entry.savedAt = stringField(json, "savedAt");
  return entry;
}

QList<LibraryEntry> libraryIndexFromJson(const Json& index) {
  QList<LibraryEntry> entries;
  if (!index.is_array()) return entries;
  QSet<QString> seen;
  for (const Json& item : index) {
    auto entry = libraryEntryFromJson(item);
    // `seen` lets the first record of an id win: [A, B, A'] reads as [A, B], and entries whose own
    // fields are unreadable are dropped without stopping the loop.
    if (!entry || seen.contains(entry->id)) continue;
    seen.insert(entry->id);
    entries.append(std::move(*entry));
  }
  return entries;
}

Json libraryIndexToJson(const QList<LibraryEntry>& entries) {
  Json index = Json::array();
  for (const auto& entry : entries) index.push_back(libraryEntryToJson(entry));
  return index;
}

QStringList libraryVariables(const LabelTemplate& tpl) {
  QStringList names;
  // Elements whose content() is empty add nothing; the linear contains() check keeps each name at
  // the place of its first use.
  for (const auto& element : tpl.elements)
    if (const auto content = element.content())
      for (const QString& name : data::namesUsed(*content))
        if (!names.contains(name)) names.append(name);
  return names;
}

LibraryEntry describeTemplate(const LabelTemplate& tpl, const QString& id, const QString& name,
                              const QString& thumb, const QString& savedAt) {
  LibraryEntry entry;
  entry.id = id;
  entry.name = name;
  entry.widthMm = tpl.label.widthMm;
  entry.heightMm = tpl.label.heightMm;
  // Counts every element, whether or not it has content.
  entry.elementCount = int(tpl.elements.size());
  entry.variables = libraryVariables(tpl);
  entry.thumb = thumb;
  entry.savedAt = savedAt;
  return entry;
}

QString uniqueLibraryName(const QString& name, const QSet<QString>& taken) {
  if (!taken.contains(name)) return name;
  // The loop ends because `taken` is finite. With taken {价签, 价签2}, n = 2 is taken and n = 3
  // returns 价签3; no separator is added, so "A1" becomes "A12".
  for (int n = 2;; ++n) {
    const QString candidate = name + QString::number(n);
    if (!taken.contains(candidate)) return candidate;
  }
}

// The returned pointer points into `entries` and is only good while that list is neither changed
// nor destroyed.
const LibraryEntry* entryNamed(const QList<LibraryEntry>& entries, const QString& name) {
  for (const auto& entry : entries)
    if (entry.name == name) return &entry;
  return nullptr;
}

const LibraryEntry* entryWithId(const QList<LibraryEntry>& entries, const QString& id) {
  for (const auto& entry : entries)
    if (entry.id == id) return &entry;
  return nullptr;
}

std::optional<QByteArray> thumbnailBytes(const QString& thumb) {
  // Base64 grows by a third; anything longer cannot hold an acceptable picture.
  if (thumb.size() > kMaxThumbnailBytes / 3 * 4 + 64) return std::nullopt;
  // The prefix match is case-sensitive and only the first matching prefix is decoded. A decode
  // failure, an empty result or bytes over the limit reject the thumbnail outright.
  for (const QLatin1String prefix :
       {QLatin1String("data:image/jpeg;base64,"), QLatin1String("data:image/png;base64,")}) {
    if (!thumb.startsWith(prefix)) continue;
    auto bytes = host::decodeBase64(thumb.mid(prefix.size()));
    if (!bytes || bytes.value().isEmpty() || bytes.value().size() > kMaxThumbnailBytes)
      return std::nullopt;
    return bytes.value();
  }
  return std::nullopt;
}

QString acceptedThumbnail(const QString& thumb) {
  // An accepted thumbnail comes back unchanged, as the whole data URL, not as its decoded bytes.
  return thumbnailBytes(thumb) ? thumb : QString();
}

}  // namespace kestrel::document
