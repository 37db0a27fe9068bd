// The top bar's insert buttons: texts, codes and shapes go straight onto the label; a picture
// is picked with the file dialog and placed at its natural proportions; a symbol is chosen in
// the symbol picker. Each insert is one undo step and selects what it added.
#pragma once

#include "document/document_store.h"
#include "document/toolbar_inserts.h"
#include "host/host_services.h"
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
  // The picture file is read and decoded in the background; `imageInserted` follows once it
  // is on the label, an alert when it cannot be used.
  void insertImage();
  // Whether a symbol was added (false after a cancel).
  bool insertSymbol();
  bool readingPicture() const { return readingPicture_; }

 signals:
  void imageInserted();

 private:
  void alert(const QString& message);

  document::DocumentStore& store_;
  host::HostServices services_;
  const text::Messages& messages_;
  QPointer<QWidget> window_;
  bool readingPicture_ = false;
};

}  // namespace kestrel::ui
