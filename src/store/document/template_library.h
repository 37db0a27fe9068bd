// The template library ("模板库"): templates stored on this machine under a name, in the store
// file library.json — key `index` (the entries, newest first) and one "tpl:" key per entry with
// its template. The window and the command-line tool may both change the file, so every change
// reads it again first and is written at once; a failed write changes nothing.
#pragma once

#include "document/label_template.h"
#include "document/library_entry.h"
#include "host/result.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace kestrel::host {
class KeyValueStore;
}

namespace kestrel::document {

inline const QString kLibraryStoreName = QStringLiteral("library.json");

struct LibrarySaveOutcome {
  LibraryEntry entry;
  bool replaced = false;  // an entry of that name was overwritten in place
};

class TemplateLibrary {
 public:
  explicit TemplateLibrary(std::shared_ptr<host::KeyValueStore> store);

  // Reads the file again, so entries another program stored show.
  void refresh();
  QList<LibraryEntry> entries() const;

  // The name a save uses: `name` trimmed, else the template's name, else "未命名标签".
  static QString saveName(const QString& name, const LabelTemplate& tpl);
  // Stores `tpl` under saveName(name): over the first entry of that exact name (which keeps its
  // id and place), else as a new entry put first. The template's data source is never stored.
  host::Result<LibrarySaveOutcome> save(const LabelTemplate& tpl, const QString& name,
                                        const QString& thumb);
  // The stored template of an entry, read and normalised like a template file; nothing when the
  // entry or its template is gone or unreadable.
  std::optional<LabelTemplate> readTemplate(const QString& id) const;
  // Removes the entry and its stored template.
  host::Result<void> remove(const QString& id);
  // A blank name does nothing (false); names are not made unique.
  host::Result<bool> rename(const QString& id, const QString& name);

  // A template pack of the entries with `ids` (every entry when empty), in index order.
  host::Result<QByteArray> exportPack(const QStringList& ids = {}) const;
  // Merges a pack; returns how many templates were added.
  host::Result<int> importPack(const QByteArray& bytes);

 private:
  std::shared_ptr<host::KeyValueStore> store_;
};

// A stored template as it opens as a new document: a fresh library-style id and
// `createdAt` = `updatedAt` = now.
LabelTemplate templateForNewDocument(const LabelTemplate& tpl);

// A stored template record, read like a template file: `data` dropped, `elements` must be an
// array and `label` an object; normalised.
std::optional<LabelTemplate> readStoredTemplate(const Json& json);

// "保存失败：" and the cause.
QString libraryWriteFailure(const QString& cause);

}  // namespace kestrel::document
