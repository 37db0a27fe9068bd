// The top bar's insert buttons: texts, codes and shapes go straight onto the label; a picture
// is picked in the picture picker and placed at its preferred height; a symbol is chosen in
// the symbol picker. Each insert is one undo step and selects what it added.
#pragma once

#include "document/document_store.h"
#include "document/toolbar_inserts.h"
#include "host/host_services.h"
#include "ui/pictures/picture_engine.h"
#include "ui/text/messages.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace kestrel::ui {

class InsertCommands : public QObject {
  Q_OBJECT

 public:
  // `window` parents the pickers and alert boxes.
  InsertCommands(document::DocumentStore& store, host::HostServices services,
                 const text::Messages& messages, QWidget* window);

  void insertElement(document::ToolbarElement kind);
  // The picture picker chooses the picture; `imageInserted` follows once it is on the label.
  void insertImage();
  // Whether a symbol was added (false after a cancel).
  bool insertSymbol();
  // The picture library shared by the picker, the image panel and its save step.
  std::shared_ptr<document::PictureLibrary> pictureLibrary();

 signals:
  void imageInserted();

 private:
  document::DocumentStore& store_;
  host::HostServices services_;
  const text::Messages& messages_;
  QPointer<QWidget> window_;
  std::shared_ptr<document::PictureLibrary> pictures_;
};

}  // namespace kestrel::ui
