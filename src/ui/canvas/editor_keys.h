// The editor's window-wide keys: select all, copy, paste, duplicate, delete, clear the
// selection and nudge with the arrows (Shift for bigger steps), plus Ctrl+P for printing.
// All but Ctrl+P leave the key to an editing control (text box, drop-down list, spin box)
// that has the focus. Undo, redo and New belong to the main window's own actions.
#pragma once

#include "document/document_store.h"

#include <QKeySequence>
#include <QObject>

#include <functional>

class QWidget;

namespace kestrel::ui {

class EditorKeys : public QObject {
  Q_OBJECT

 public:
  static constexpr double kNudgeMm = 0.2;
  static constexpr double kBigNudgeMm = 1;

  // Installs the keys on `window` (a top-level window); they act while it is active. A window
  // whose own print command already carries Ctrl+P passes `withPrintKey` false (two shortcuts
  // on one key would cancel each other out).
  EditorKeys(QWidget* window, document::DocumentStore& store, bool withPrintKey = true);

 signals:
  // Ctrl+P: the window opens the print and export dialog.
  void printRequested();

 private:
  void addKey(QWidget* window, const QKeySequence& key, bool autoRepeat,
              std::function<void()> action);

  document::DocumentStore& store_;
};

}  // namespace kestrel::ui
