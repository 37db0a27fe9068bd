// The unsaved-changes question as a small modal dialog.
#include "ui/unsaved_changes_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrel::ui {

UnsavedChangesDialog::UnsavedChangesDialog(const Texts& texts, std::function<bool()> save,
                                           QWidget* parent)
    : QDialog(parent), save_(std::move(save)) {
  setObjectName(QStringLiteral("unsavedChanges"));
  setWindowTitle(texts.title);
  setModal(true);

  auto* body = new QLabel(texts.body, this);
  body->setWordWrap(true);
  body->setMinimumWidth(360);

  auto* buttons = new QDialogButtonBox(this);
  cancelButton_ = buttons->addButton(texts.cancel, QDialogButtonBox::RejectRole);
  discardButton_ = buttons->addButton(texts.discard, QDialogButtonBox::DestructiveRole);
  saveButton_ = buttons->addButton(texts.save, QDialogButtonBox::AcceptRole);
  saveButton_->setDefault(true);
  // Roles only place the buttons; every button is wired by hand so Save can keep the dialog.
  connect(cancelButton_, &QPushButton::clicked, this, [this] { finish(UnsavedChoice::Cancel); });
  connect(discardButton_, &QPushButton::clicked, this, [this] { finish(UnsavedChoice::Discard); });
  connect(saveButton_, &QPushButton::clicked, this, &UnsavedChangesDialog::trySave);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 16);
  layout->setSpacing(20);
  layout->addWidget(body);
  layout->addWidget(buttons);
}

QPushButton* UnsavedChangesDialog::button(UnsavedChoice choice) const {
  switch (choice) {
    case UnsavedChoice::Cancel:
      return cancelButton_;
    case UnsavedChoice::Discard:
      return discardButton_;
    case UnsavedChoice::Saved:
      return saveButton_;
  }
  return nullptr;
}

UnsavedChoice UnsavedChangesDialog::ask(const Texts& texts, std::function<bool()> save,
                                        QWidget* parent) {
  UnsavedChangesDialog dialog(texts, std::move(save), parent);
  dialog.exec();
  return dialog.choice();
}

void UnsavedChangesDialog::finish(UnsavedChoice choice) {
  choice_ = choice;
  if (choice == UnsavedChoice::Cancel) {
    reject();
  } else {
    accept();
  }
}

void UnsavedChangesDialog::trySave() {
  // The save dialog or an alert opened by the save is modal too; a second click meanwhile
  // must not start a second save.
  if (saving_) return;
  saving_ = true;
  const bool saved = save_ && save_();
  saving_ = false;
  if (saved) finish(UnsavedChoice::Saved);
}

}  // namespace kestrel::ui
