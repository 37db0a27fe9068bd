// Opening and saving the store's document through the host's file access. The window asks
// the questions (dialogs, confirmations); these functions do the work and report failures
// with the message to show.
#pragma once

#include "document/document_store.h"
#include "host/host_services.h"

namespace kestrel::document {

// The open dialog's filter for template files.
host::FileFilter templateFileFilter();

// Reads and parses the file, then loads it into the store with its path and data. On
// failure the store is untouched and the message is returned.
host::Result<void> openTemplateFile(DocumentStore& store, host::FileAccess& files,
                                    const QString& path);

// Writes the store's template (and data) to `path` exactly (dialog answers go through
// fixChosenPath first); on success the store takes the written path and is marked saved. On failure
// the store keeps its old path and stays dirty. Returns the written path.
host::Result<QString> saveTemplateFile(DocumentStore& store, host::FileAccess& files,
                                       const QString& path);

// The document's own path for "Save", or nothing when a dialog must ask ("Save as").
std::optional<QString> savePathWithoutDialog(const DocumentStore& store);

}  // namespace kestrel::document
