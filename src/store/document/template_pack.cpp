// Template packs: export of library entries and the import that merges a pack as new entries.
#include "document/template_pack.h"

#include "document/identifiers.h"
#include "document/template_codec.h"
#include "document/template_library.h"
#include "host/json_text.h"
#include "host/key_value_store.h"

namespace kestrel::document {
namespace {

// Empty for a non-object, a missing key or a non-string value; otherwise the trimmed string.
QString trimmedString(const Json& object, const char* key) {
  if (!object.is_object()) return {};
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? toQString(*it).trimmed() : QString();
}

}  // namespace

QString notAPackMessage() {
  return QStringLiteral("这不是模板包文件（应为本软件导出的 .templates.json）");
}

QString packTooLargeMessage() {
  // The limit is shown in whole megabytes of kMaxPackBytes, 64 with the current constant.
  return QStringLiteral("模板包文件太大（超过 %1 MB），没有导入。")
      .arg(kMaxPackBytes / (1024 * 1024));
}

QString packImportedMessage(int added) {
  return QStringLiteral("已合并模板包：新增 %1 个模板。").arg(added);
}

QString packExportedMessage(const QString& path) {
  return QStringLiteral("已导出模板包：") + path;
}

// The caller picks the date; it is formatted as yyyy-MM-dd between the fixed prefix and the pack
// suffix.
QString defaultPackFileName(const QDate& utcDate) {
  return QStringLiteral("模板库-") + utcDate.toString(QStringLiteral("yyyy-MM-dd")) +
         QStringLiteral(".templates.json");
}

host::Result<QByteArray> TemplateLibrary::exportPack(const QStringList& ids) const {
  const QList<LibraryEntry> all = entries();
  // Any unknown id fails the whole export before anything is built.
  for (const QString& id : ids)
    if (!entryWithId(all, id)) return host::fail(QStringLiteral("模板库里没有「") + id + u'」');
  Json items = Json::array();
  // Walking the index rather than `ids` keeps index order and includes each entry at most once,
  // even if an id is repeated.
  for (const LibraryEntry& entry : all) {
    if (!ids.isEmpty() && !ids.contains(entry.id)) continue;
    const auto stored = store_->get("tpl:" + toStd(entry.id));
    // Entries whose template is missing or not an object are skipped without failing the export.
    if (!stored || !stored->is_object()) continue;  // only templates that can be read travel
    items.push_back(Json{{"entry", libraryEntryToJson(entry)}, {"template", *stored}});
  }
  const Json pack{{"kind", kPackKind},
                  {"version", 1},
                  {"exportedAt", toStd(nowTimestamp())},
                  {"items", std::move(items)}};
  // Compact output with non-ASCII kept as is; with the replace handler, invalid UTF-8 in a string
  // is replaced instead of making dump throw.
  const std::string text = pack.dump(-1, ' ', false, Json::error_handler_t::replace);
  return QByteArray(text.data(), qsizetype(text.size()));
}

host::Result<int> TemplateLibrary::importPack(const QByteArray& bytes) {
  // Refused by size before any parsing, so an oversized file is never read as JSON.
  if (bytes.size() > kMaxPackBytes) return host::fail(packTooLargeMessage());
  // Packs come from other machines: nesting and numbers are bounded like any outside JSON.
  host::Result<Json> parsed =
      host::readJsonText(std::string_view(bytes.constData(), size_t(bytes.size())));
  if (!parsed) return host::fail(parsed.error());
  const Json pack = std::move(parsed).value();
  if (!pack.is_object() || pack.value("kind", Json()) != kPackKind)
    return host::fail(notAPackMessage());
  const auto items = pack.find("items");
  if (items == pack.end() || !items->is_array()) return host::fail(notAPackMessage());

  int added = 0;
  auto written = store_->update([&](Json& data) {
    const auto index = data.find("index");
    QList<LibraryEntry> entries =
        index != data.end() ? libraryIndexFromJson(*index) : QList<LibraryEntry>{};
    // Starts from the names already in the library, so imported entries never take an existing
    // name.
    QSet<QString> taken;
    for (const auto& entry : entries) taken.insert(entry.name);
    for (const Json& item : *items) {
      // Items that are not objects, lack a template or fail readStoredTemplate are skipped; the
      // rest still merge.
      if (!item.is_object()) continue;
      const auto stored = item.find("template");
      if (stored == item.end()) continue;
      auto tpl = readStoredTemplate(*stored);
      if (!tpl) continue;
      const Json entryJson = item.value("entry", Json());
      // Entry name, else template name, else a fixed fallback; then made unique and added to
      // `taken`, so two pack items with one name both get distinct names.
      QString name = trimmedString(entryJson, "name");
      if (name.isEmpty()) name = tpl->name.trimmed();
      if (name.isEmpty()) name = QStringLiteral("模板");
      name = uniqueLibraryName(name, taken);
      taken.insert(name);

      // Every item gets a fresh id, so an import never overwrites an existing entry even when the
      // pack came from this library.
      const QString id = newLibraryId();
      tpl->id = id;
      tpl->name = name;
      // A thumbnail is taken only when it is a string and passes acceptedThumbnail; otherwise the
      // entry has none.
      const QString thumb = entryJson.is_object() && entryJson.value("thumb", Json()).is_string()
                                ? acceptedThumbnail(toQString(entryJson["thumb"]))
                                : QString();
      // Each item is put first, so later pack items end up above earlier ones in the index.
      entries.prepend(describeTemplate(*tpl, id, name, thumb, nowTimestamp()));
      data["tpl:" + toStd(id)] = templateToJson(*tpl);
      ++added;
    }
    // When no item qualified, the lambda returns false and the file is left unwritten.
    if (added == 0) return false;  // nothing to merge: the file stays as it is
    data["index"] = libraryIndexToJson(entries);
    return true;
  });
  if (!written) return host::fail(libraryWriteFailure(written.error()));
  return added;
}

}  // namespace kestrel::document
