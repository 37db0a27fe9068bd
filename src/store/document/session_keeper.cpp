// Session persistence for the document store.
#include "document/session_keeper.h"

#include "document/template_codec.h"
#include "document/template_normalise.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace kestrel::document {

namespace {
// The one key under which the session record lives; writing, discarding and restoring all use it,
// so each write replaces the previous record.
const std::string kCurrentKey = "current";

// Returns nothing both when the file cannot be read and when its text is not a template file, so
// callers treat either case as "no saved file".
std::optional<TemplateFile> readTemplateFile(host::FileAccess& files, const QString& path) {
  auto text = files.readTextFile(path);
  if (!text) return std::nullopt;
  auto parsed = parseTemplateFile(text.value());
  if (!parsed) return std::nullopt;
  return std::move(parsed).value();
}

}  // namespace

// lastPath_ starts at the store's path at construction, so the documentStateChanged handler below
// only schedules a write once the path really differs from it.
SessionKeeper::SessionKeeper(DocumentStore& store, std::shared_ptr<host::KeyValueStore> session,
                             int quietMs, QObject* parent)
    : QObject(parent), store_(store), session_(std::move(session)), lastPath_(store.filePath()) {
  // Single-shot with the quiet delay, and each scheduleWrite restarts it: with 500 ms and changes
  // arriving 100 ms apart, one write happens 500 ms after the last change.
  timer_.setSingleShot(true);
  timer_.setInterval(quietMs);
  connect(&timer_, &QTimer::timeout, this, &SessionKeeper::write);
  connect(&store_, &DocumentStore::templateChanged, this, &SessionKeeper::scheduleWrite);
  connect(&store_, &DocumentStore::datasetChanged, this, &SessionKeeper::scheduleWrite);
  // The record holds only template, dataset and path, and the first two have their own signals, so
  // other state changes are ignored unless the path moved.
  connect(&store_, &DocumentStore::documentStateChanged, this, [this] {
    if (store_.filePath() == lastPath_) return;
    lastPath_ = store_.filePath();
    scheduleWrite();
  });
}

void SessionKeeper::scheduleWrite() {
  timer_.start();
}

// Writes only when a write is pending; because discardUnsavedEdits stops the timer, a flush
// afterwards does not overwrite the record it wrote.
void SessionKeeper::flush() {
  if (!timer_.isActive()) return;
  timer_.stop();
  write();
}

void SessionKeeper::discardUnsavedEdits(host::FileAccess& files) {
  // Stopped first so a pending write cannot replace the record written here with the discarded
  // edits.
  timer_.stop();
  if (!session_) return;
  const auto path = store_.filePath();
  // A document never saved and a file that no longer reads both end in removing the record.
  const auto saved = path ? readTemplateFile(files, *path) : std::nullopt;
  if (!saved) {
    session_->remove(kCurrentKey);
    return;
  }
  // Same layout as sessionRecord, but built from the file on disk, so a later restore loads
  // exactly what the file holds and its comparison finds no difference.
  Json record = Json::object();
  record["template"] = templateToJson(saved->tpl);
  record["dataset"] = saved->dataset ? data::dataSourceToJson(*saved->dataset) : Json(nullptr);
  record["filePath"] = toStd(*path);
  session_->set(kCurrentKey, record);
}

void SessionKeeper::write() {
  if (!session_) return;
  // A failed write is retried by the store on the next change.
  session_->set(kCurrentKey, sessionRecord(store_));
}

// Keys template, dataset and filePath; dataset and filePath are null when absent, and
// documentFromSessionRecord and restoreSession read these same keys.
Json sessionRecord(const DocumentStore& store) {
  Json record = Json::object();
  record["template"] = templateToJson(store.current());
  record["dataset"] = store.dataset() ? data::dataSourceToJson(*store.dataset()) : Json(nullptr);
  record["filePath"] = store.filePath() ? Json(toStd(*store.filePath())) : Json(nullptr);
  return record;
}

// Only the template is validated; a present dataset key, including the null written for no data,
// is handed to dataSourceFromJson as it is.
std::optional<TemplateFile> documentFromSessionRecord(const Json& record) {
  if (!record.is_object()) return std::nullopt;
  auto tpl = record.find("template");
  // Same minimum a template file must meet in parseTemplateFile: both keys present.
  if (tpl == record.end() || !tpl->is_object() || !tpl->contains("elements") ||
      !tpl->contains("label"))
    return std::nullopt;
  TemplateFile file;
  file.tpl = templateFromJson(*tpl);
  if (auto data = record.find("dataset"); data != record.end())
    file.dataset = data::dataSourceFromJson(*data);
  return file;
}

bool sameDocument(const TemplateFile& a, const TemplateFile& b) {
  // Compared as they would be saved, so a data source without rows equals none.
  return serialiseTemplate(normaliseTemplate(a.tpl), a.dataset) ==
         serialiseTemplate(normaliseTemplate(b.tpl), b.dataset);
}

// An empty past() means no recorded edit yet; together with no path this means the store still
// shows its starting document.
bool sessionMayApply(const DocumentStore& store) {
  return store.past().isEmpty() && !store.filePath().has_value();
}

void restoreSession(DocumentStore& store, std::shared_ptr<host::KeyValueStore> session,
                    std::shared_ptr<host::FileAccess> files) {
  // Without a session store there is nothing to read and no watcher is created.
  if (!session) return;
  struct Restored {
    std::optional<TemplateFile> file;
    std::optional<QString> path;
    bool unsaved = false;  // differs from the file at `path`
  };
  // Parented to the store so it is destroyed with it; on normal completion it frees itself with
  // deleteLater in the slot.
  auto* watcher = new QFutureWatcher<Restored>(&store);
  // Becomes null if the store is destroyed while the background read runs, which the slot checks
  // before touching it.
  QPointer<DocumentStore> target(&store);
  QObject::connect(watcher, &QFutureWatcher<Restored>::finished, &store, [watcher, target] {
    watcher->deleteLater();
    if (!target) return;
    Restored restored = watcher->result();
    // Checked on arrival, not at the start: if the user edited or opened a file while the record
    // was being read, the restored session is dropped.
    if (!restored.file || !sessionMayApply(*target)) return;
    target->loadTemplate(restored.file->tpl, restored.path, restored.file->dataset);
    if (restored.unsaved) target->markUnsaved();
  });
  // The lambda holds its own copies of both shared pointers, so the stores stay alive for the
  // background read even if the caller releases theirs.
  watcher->setFuture(QtConcurrent::run([session, files]() {
    Restored restored;
    const auto record = session->get(kCurrentKey);
    if (!record) return restored;
    restored.file = documentFromSessionRecord(*record);
    // A null filePath, written for a never-saved document, leaves path empty, and then no file
    // comparison is made.
    if (auto path = record->find("filePath"); path != record->end() && path->is_string())
      restored.path = toQString(*path);
    // Without `files`, unsaved stays false; with a path whose file was deleted, onDisk is empty
    // and the document is marked unsaved.
    if (restored.file && restored.path && files) {
      const auto onDisk = readTemplateFile(*files, *restored.path);
      restored.unsaved = !onDisk || !sameDocument(*restored.file, *onDisk);
    }
    return restored;
  }));
}

}  // namespace kestrel::document
