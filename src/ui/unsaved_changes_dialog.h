// The question asked before a modified document is replaced or the window closed: cancel,
// continue without saving, or save first. Saving happens while the dialog is open, so a
// cancelled or failed save leaves the question on screen.
#pragma once

#include <QDialog>

#include <functional>

class QPushButton;

namespace kestrel::ui {

enum class UnsavedChoice {
  Cancel,   // nothing happens
  Discard,  // go on without saving
  Saved,    // the save completed; go on
};

class UnsavedChangesDialog : public QDialog {
  Q_OBJECT

 public:
  struct Texts {
    QString title;
    QString body;
    QString cancel;
    QString discard;
    QString save;
  };

  // `save` runs the save command and tells whether it completed.
  UnsavedChangesDialog(const Texts& texts, std::function<bool()> save, QWidget* parent = nullptr);

  UnsavedChoice choice() const { return choice_; }
  QPushButton* button(UnsavedChoice choice) const;

  // Shows the dialog modally and returns the answer.
  static UnsavedChoice ask(const Texts& texts, std::function<bool()> save, QWidget* parent);

 private:
  void finish(UnsavedChoice choice);
  void trySave();

  std::function<bool()> save_;
  UnsavedChoice choice_ = UnsavedChoice::Cancel;
  QPushButton* cancelButton_;
  QPushButton* discardButton_;
  QPushButton* saveButton_;
  bool saving_ = false;
};

}  // namespace kestrel::ui
