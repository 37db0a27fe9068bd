// The saved editing session: the open template, its data and its path come back after a
// restart.
#pragma once

#include "document/document_store.h"
#include "document/template_file.h"
#include "host/host_services.h"
#include "host/key_value_store.h"

#include <QObject>
#include <QTimer>

#include <memory>

namespace kestrel::document {

// Watches the store and writes session.json's `current` record once changes have been
// quiet for the delay (500 ms), so typing does not write on every key.
class SessionKeeper : public QObject {
  Q_OBJECT

 public:
  SessionKeeper(DocumentStore& store, std::shared_ptr<host::KeyValueStore> session,
                int quietMs = 500, QObject* parent = nullptr);
  // Writes a pending record now (on exit).
  void flush();
  // The user closed with "不保存": the session keeps the document as its file holds it, or
  // nothing when it was never saved (or the file cannot be read any more).
  void discardUnsavedEdits(host::FileAccess& files);

 private:
  void scheduleWrite();
  void write();

  DocumentStore& store_;
  std::shared_ptr<host::KeyValueStore> session_;
  QTimer timer_;
  std::optional<QString> lastPath_;
};

// The session record for a store.
Json sessionRecord(const DocumentStore& store);
// The document a session record holds, or nothing when it has no template with both
// `elements` and `label`.
std::optional<TemplateFile> documentFromSessionRecord(const Json& record);
// Whether a restored session may replace the store's document: only while the user has made
// no recorded change and no file has been opened or saved.
bool sessionMayApply(const DocumentStore& store);

// Whether a document is what its file holds: both normalised, the data source included.
bool sameDocument(const TemplateFile& a, const TemplateFile& b);

// Reads the session in the background and applies it on the store's thread when it arrives,
// checking the store's state at that moment. A restored document with a file path is compared
// with that file (through `files`): when they differ, or the file is gone, the document is
// marked as having unsaved changes.
void restoreSession(DocumentStore& store, std::shared_ptr<host::KeyValueStore> session,
                    std::shared_ptr<host::FileAccess> files = nullptr);

}  // namespace kestrel::document
