// Insert flows of the top bar.
#include "ui/insert_commands.h"

#include "import/picture_file.h"
#include "ui/editing_keys.h"
#include "ui/picture_reading.h"
#include "ui/symbol_picker/symbol_picker.h"

#include <QMessageBox>

namespace kestrel::ui {

InsertCommands::InsertCommands(document::DocumentStore& store, host::HostServices services,
                               const text::Messages& messages, QWidget* window)
    : QObject(window),
      store_(store),
      services_(std::move(services)),
      messages_(messages),
      window_(window) {}

void InsertCommands::insertElement(document::ToolbarElement kind) {
  // A value half typed into the properties panel belongs to the element it was typed for,
  // before the new element takes over the selection.
  commitPendingEdit();
  document::insertToolbarElement(store_, kind);
}

void InsertCommands::insertImage() {
  commitPendingEdit();
  if (readingPicture_ || !services_.dialogs) return;
  const auto path =
      services_.dialogs->openFile({{messages_(u"pictureFilter"), import::pictureFileExtensions()}});
  if (!path) return;
  // The picture lands in the label that was open when it was chosen, or nowhere.
  const quint64 document = store_.documentGeneration();
  readingPicture_ = true;
  readPictureFile(this, services_.files, *path, [this, document](const PictureOutcome& picture) {
    readingPicture_ = false;
    if (store_.documentGeneration() != document) return;
    if (!picture) {
      alert(picture.error());
      return;
    }
    document::insertImageElement(store_, picture.value());
    emit imageInserted();
  });
}

bool InsertCommands::insertSymbol() {
  commitPendingEdit();
  return SymbolPicker::insertInto(store_, messages_, window_);
}

void InsertCommands::alert(const QString& message) {
  // The picture reader speaks Chinese; its two sentences have English versions here.
  QString shown = message;
  const auto& table = text::mainWindowMessages();
  for (const char16_t* key : {u"pictureUnreadable", u"pictureTooLarge"})
    if (message == table.lookup(text::Language::Zh, key)) shown = messages_(key);
  QMessageBox box(QMessageBox::Warning, messages_(u"insertImageFailed"), shown, QMessageBox::Ok,
                  window_);
  box.setObjectName(QStringLiteral("insertAlert"));
  box.exec();
}

}  // namespace kestrel::ui
