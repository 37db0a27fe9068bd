// The main window's document commands: New, Open, Save, Save as, and the question asked before
// a modified document is replaced or the window closes. The work itself (reading, writing,
// naming files) is the document layer's; this class asks the user and shows the outcome.
#pragma once

#include "document/document_store.h"
#include "host/host_services.h"
#include "ui/text/messages.h"
#include "ui/unsaved_changes_dialog.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace kestrel::ui {

class DocumentCommands : public QObject {
  Q_OBJECT

 public:
  // `window` parents the dialogs and alert boxes; `messages` is the window's language.
  DocumentCommands(document::DocumentStore& store, host::HostServices services,
                   const text::Messages& messages, QWidget* window);

  // Each returns whether it did its work (false after a cancel or a failure).
  bool newDocument();
  bool openDocument();
  // Opens the file at `path` without a dialog (a file named on the command line or opened
  // from the desktop); a failure shows the open alert.
  bool openPath(const QString& path);
  bool save();
  bool saveAs();
  // Whether the window may close now; asks when the document is modified.
  bool confirmClose();
  // True once the user closed the window choosing "不保存": the session must not bring the
  // discarded edits back.
  bool discardedAtClose() const { return discardedAtClose_; }

 signals:
  // A short confirmation for the top bar ("已打开模板", "已保存").
  void transientMessage(const QString& text);

 private:
  // True when the caller may go on replacing the document.
  bool askToContinue(QStringView titleKey, QStringView bodyKey);
  std::optional<UnsavedChoice> ask(QStringView titleKey, QStringView bodyKey);
  bool saveDocument(bool askForPath);
  void alert(QStringView titleKey, const QString& message);
  // The document layer speaks Chinese; the one message the English table has is translated.
  QString shownError(const QString& message) const;

  document::DocumentStore& store_;
  host::HostServices services_;
  const text::Messages& messages_;
  QPointer<QWidget> window_;
  bool discardedAtClose_ = false;
};

}  // namespace kestrel::ui
