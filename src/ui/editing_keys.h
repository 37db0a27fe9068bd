// Keys that belong to the document everywhere except inside an editing control: while a text
// box, text area, drop-down list or editable text has the focus, undo and redo keys go to the
// control (so Ctrl+Z in a text box undoes typing there, not the document).
#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>

class QWidget;

namespace kestrel::ui {

// A single- or multi-line text box, a drop-down list (editable or not), a spin box, or a
// label whose text can be edited.
bool isEditingControl(const QWidget* widget);

// Commits a value still being typed, as if the field lost focus, and takes the focus away.
void commitPendingEdit();

// Installed on the application: keeps `keys` from firing window shortcuts of `window` while an
// editing control inside that window has the focus; the control receives the key instead.
class EditingKeyGuard : public QObject {
 public:
  EditingKeyGuard(QWidget* window, QList<QKeySequence> keys);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* window_;
  QList<QKeySequence> keys_;
};

}  // namespace kestrel::ui
