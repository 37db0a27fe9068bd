// Insert flows of the top bar.
#include "ui/insert_commands.h"

#include "ui/editing_keys.h"
#include "ui/pictures/picture_picker.h"
#include "ui/symbol_picker/symbol_picker.h"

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
  const auto picked = pictures::PicturePicker::choose(pictures::PicturePicker::Mode::Insert,
                                                      pictureLibrary(), services_, window_);
  if (!picked) return;
  document::insertImageElement(
      store_, {picked->src, picked->name, picked->heightMm, picked->naturalW, picked->naturalH});
  emit imageInserted();
}

std::shared_ptr<document::PictureLibrary> InsertCommands::pictureLibrary() {
  // Loaded on first use: a window that never opens the picker never reads the pictures.
  if (!pictures_) pictures_ = pictures::openPictureLibrary(services_.stores);
  return pictures_;
}

bool InsertCommands::insertSymbol() {
  commitPendingEdit();
  return SymbolPicker::insertInto(store_, messages_, window_);
}

}  // namespace kestrel::ui
