// Template file open and save on top of the store.
#include "document/document_files.h"

#include "document/template_file.h"

namespace kestrel::document {

host::FileFilter templateFileFilter() {
  return {QStringLiteral("标签模板"), {QStringLiteral("json")}};
}

// Each step returns on its first failure, so the store is reset only after the file has been both
// read and parsed. The reset then clears history and selection and leaves the document clean.
host::Result<void> openTemplateFile(DocumentStore& store, host::FileAccess& files,
                                    const QString& path) {
  auto text = files.readTextFile(path);
  if (!text) return host::fail(text.error());
  auto file = parseTemplateFile(text.value());
  if (!file) return host::fail(file.error());
  store.loadTemplate(file.value().tpl, path, file.value().dataset);
  return {};
}

host::Result<QString> saveTemplateFile(DocumentStore& store, host::FileAccess& files,
                                       const QString& path) {
  // The path and the saved flag change only after the write succeeds, so a failed write leaves
  // both as they were.
  const QString text = serialiseTemplate(store.current(), store.dataset());
  if (auto written = files.writeTextFile(path, text); !written) return host::fail(written.error());
  store.setFilePath(path);
  store.markSaved();
  return path;
}

// Returns the stored path unchanged; a template that was created new or never saved has none, and
// the caller must ask for one.
std::optional<QString> savePathWithoutDialog(const DocumentStore& store) {
  return store.filePath();
}

}  // namespace kestrel::document
