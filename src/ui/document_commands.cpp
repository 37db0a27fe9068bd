// New, Open and Save flows of the main window.
#include "ui/document_commands.h"

#include "document/document_files.h"
#include "document/element_factory.h"
#include "document/template_file.h"
#include "ui/editing_keys.h"

#include <QMessageBox>

namespace kestrel::ui {

// Each public command calls commitPendingEdit before anything reads isDirty or writes, then, where
// the document would be replaced or the window closed, asks through ask, which opens
// UnsavedChangesDialog only when the store is dirty and hands it saveDocument(false) for its save
// choice. Saving takes the path from savePathWithoutDialog unless Save as forces the dialog,
// writes with saveTemplateFile, and reports through transientMessage or a modal alert whose text
// goes through shownError first.
DocumentCommands::DocumentCommands(document::DocumentStore& store, host::HostServices services,
                                   const text::Messages& messages, QWidget* window)
    : QObject(window),
      store_(store),
      services_(std::move(services)),
      messages_(messages),
      window_(window) {}

bool DocumentCommands::newDocument() {
  commitPendingEdit();
  if (!askToContinue(u"unsavedTitle", u"unsavedBody")) return false;
  // A new label keeps the size of the one it replaces.
  const auto& size = store_.current().label;
  store_.newTemplate(document::newTemplate(size.widthMm, size.heightMm));
  return true;
}

bool DocumentCommands::openDocument() {
  commitPendingEdit();
  if (!askToContinue(u"unsavedTitle", u"unsavedBody")) return false;
  const auto path = services_.dialogs->openFile({document::templateFileFilter()});
  if (!path) return false;
  return openPath(*path);
}

bool DocumentCommands::openPath(const QString& path) {
  if (auto opened = document::openTemplateFile(store_, *services_.files, path); !opened) {
    alert(u"openFailed", shownError(opened.error()));
    return false;
  }
  emit transientMessage(messages_(u"opened"));
  return true;
}

bool DocumentCommands::save() {
  commitPendingEdit();
  return saveDocument(false);
}

bool DocumentCommands::saveAs() {
  commitPendingEdit();
  return saveDocument(true);
}

bool DocumentCommands::confirmClose() {
  commitPendingEdit();
  const auto choice = ask(u"closeTitle", u"closeBody");
  // A clean document, where nothing is asked, leaves this false, as do Save and Cancel.
  discardedAtClose_ = choice == UnsavedChoice::Discard;
  return choice != UnsavedChoice::Cancel;
}

bool DocumentCommands::askToContinue(QStringView titleKey, QStringView bodyKey) {
  // A clean document gives nullopt, which differs from Cancel, so the caller goes on.
  return ask(titleKey, bodyKey) != UnsavedChoice::Cancel;
}

// Nothing when the document has no unsaved changes (nothing to ask).
std::optional<UnsavedChoice> DocumentCommands::ask(QStringView titleKey, QStringView bodyKey) {
  if (!store_.isDirty()) return std::nullopt;
  const UnsavedChangesDialog::Texts texts{messages_(titleKey), messages_(bodyKey),
                                          messages_(u"cancel"), messages_(u"dontSave"),
                                          messages_(u"save")};
  return UnsavedChangesDialog::ask(
      texts, [this] { return saveDocument(false); }, window_);
}

bool DocumentCommands::saveDocument(bool askForPath) {
  std::optional<QString> path;
  // Save as leaves path empty, so the dialog below always opens for it.
  if (!askForPath) path = document::savePathWithoutDialog(store_);
  if (!path) {
    const auto chosen = services_.dialogs->saveFile(
        document::defaultFileName(store_.current().name), document::templateFileFilter());
    if (!chosen) return false;  // a cancelled dialog ends the command quietly
    path = document::fixChosenPath(*chosen);
  }
  if (auto saved = document::saveTemplateFile(store_, *services_.files, *path); !saved) {
    alert(u"saveFailed", shownError(saved.error()));
    return false;
  }
  emit transientMessage(messages_(u"saved"));
  return true;
}

void DocumentCommands::alert(QStringView titleKey, const QString& message) {
  // window_ is a QPointer: once the window is gone, the box opens without a parent.
  QMessageBox box(QMessageBox::Warning, messages_(titleKey), message, QMessageBox::Ok, window_);
  box.setObjectName(QStringLiteral("fileAlert"));
  box.exec();
}

QString DocumentCommands::shownError(const QString& message) const {
  const auto& table = text::mainWindowMessages();
  // This one message is recognized by comparing it with the Chinese table's text; any other error
  // is shown as the document layer wrote it.
  if (message == table.lookup(text::Language::Zh, u"invalidTemplate"))
    return messages_(u"invalidTemplate");
  return message;
}

}  // namespace kestrel::ui
