// The template library store: save, read, rename and delete on library.json.
#include "document/template_library.h"

#include "document/identifiers.h"
#include "document/template_codec.h"
#include "document/template_normalise.h"
#include "host/key_value_store.h"

namespace kestrel::document {
namespace {

// Store key of an entry's template; template_pack builds the same "tpl:" prefix inline, so both
// must change together.
std::string templateKey(const QString& id) {
  return "tpl:" + toStd(id);
}

// A file without an index gives an empty list, so the first save into an empty store works.
QList<LibraryEntry> indexOf(const Json& data) {
  const auto index = data.find("index");
  return index != data.end() ? libraryIndexFromJson(*index) : QList<LibraryEntry>{};
}

}  // namespace

QString libraryWriteFailure(const QString& cause) {
  return QStringLiteral("保存失败：") + cause;
}

// Works on a copy, leaving the caller's JSON unchanged; stricter than parseTemplateFile, since
// elements must be an array and label an object, not merely present.
std::optional<LabelTemplate> readStoredTemplate(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  Json record = json;
  record.erase("data");  // the library never keeps data rows
  const auto elements = record.find("elements");
  const auto label = record.find("label");
  if (elements == record.end() || !elements->is_array() || label == record.end() ||
      !label->is_object())
    return std::nullopt;
  return normaliseTemplate(templateFromJson(record));
}

// The copy gets its own id and timestamps so the new document does not share identity with the
// library entry it came from.
LabelTemplate templateForNewDocument(const LabelTemplate& tpl) {
  LabelTemplate opened = tpl;
  opened.id = newLibraryId();
  opened.createdAt = opened.updatedAt = nowTimestamp();
  return opened;
}

TemplateLibrary::TemplateLibrary(std::shared_ptr<host::KeyValueStore> store)
    : store_(std::move(store)) {}

void TemplateLibrary::refresh() {
  store_->reload();
}

// Reads the index as the store currently holds it; entries another program saved appear only after
// refresh.
QList<LibraryEntry> TemplateLibrary::entries() const {
  const auto index = store_->get("index");
  return index ? libraryIndexFromJson(*index) : QList<LibraryEntry>{};
}

QString TemplateLibrary::saveName(const QString& name, const LabelTemplate& tpl) {
  QString chosen = name.trimmed();
  if (chosen.isEmpty()) chosen = tpl.name.trimmed();
  if (chosen.isEmpty()) chosen = QStringLiteral("未命名标签");
  return chosen;
}

// The read, change and write all happen inside one store_->update call, and outcome is filled by
// the lambda through its reference capture.
host::Result<LibrarySaveOutcome> TemplateLibrary::save(const LabelTemplate& tpl,
                                                       const QString& name, const QString& thumb) {
  const QString entryName = saveName(name, tpl);
  LibrarySaveOutcome outcome;
  auto written = store_->update([&](Json& data) {
    QList<LibraryEntry> entries = indexOf(data);
    // Matching is by the exact chosen name; a match keeps its id, so its "tpl:" key is overwritten
    // rather than a second one added.
    const LibraryEntry* same = entryNamed(entries, entryName);
    outcome.replaced = same != nullptr;
    const QString id = same ? same->id : newLibraryId();
    const QString savedAt = nowTimestamp();

    // The stored copy carries the library id, entry name and save time instead of the document's
    // own values.
    LabelTemplate stored = tpl;
    stored.id = id;
    stored.name = entryName;
    stored.updatedAt = savedAt;
    outcome.entry = describeTemplate(stored, id, entryName, thumb, savedAt);
    // Replacing in place keeps the entry's position; new entries go first, which keeps the index
    // newest first.
    if (same)
      entries[entries.indexOf(*same)] = outcome.entry;
    else
      entries.prepend(outcome.entry);
    data[templateKey(id)] = templateToJson(stored);
    data["index"] = libraryIndexToJson(entries);
    return true;
  });
  if (!written) return host::fail(libraryWriteFailure(written.error()));
  return outcome;
}

// An entry must be in the index: a "tpl:" key left without one is never returned.
std::optional<LabelTemplate> TemplateLibrary::readTemplate(const QString& id) const {
  if (!entryWithId(entries(), id)) return std::nullopt;
  const auto stored = store_->get(templateKey(id));
  return stored ? readStoredTemplate(*stored) : std::nullopt;
}

// `found` reports a missing entry separately from a failed write.
host::Result<void> TemplateLibrary::remove(const QString& id) {
  bool found = false;
  auto written = store_->update([&](Json& data) {
    QList<LibraryEntry> entries = indexOf(data);
    const LibraryEntry* entry = entryWithId(entries, id);
    found = entry != nullptr;
    if (!found) return false;
    // The index entry and the stored template go in the same update, so neither is left without
    // the other.
    entries.removeAt(entries.indexOf(*entry));
    data.erase(templateKey(id));
    data["index"] = libraryIndexToJson(entries);
    return true;
  });
  if (!written) return host::fail(libraryWriteFailure(written.error()));
  if (!found) return host::fail(QStringLiteral("模板库里没有这条模板。"));
  return {};
}

host::Result<bool> TemplateLibrary::rename(const QString& id, const QString& name) {
  const QString newName = name.trimmed();
  bool found = false;
  auto written = store_->update([&](Json& data) {
    QList<LibraryEntry> entries = indexOf(data);
    const LibraryEntry* entry = entryWithId(entries, id);
    found = entry != nullptr;
    // A blank name still records `found`, so an unknown id reports its own error while a known one
    // yields false.
    if (!found || newName.isEmpty()) return false;
    entries[entries.indexOf(*entry)].name = newName;
    // The stored template's name changes too, so reads and exports agree with the index; a missing
    // or non-object record is left alone.
    if (auto stored = data.find(templateKey(id)); stored != data.end() && stored->is_object())
      (*stored)["name"] = toStd(newName);
    data["index"] = libraryIndexToJson(entries);
    return true;
  });
  if (!written) return host::fail(libraryWriteFailure(written.error()));
  if (!found) return host::fail(QStringLiteral("模板库里没有这条模板。"));
  return !newName.isEmpty();
}

}  // namespace kestrel::document
