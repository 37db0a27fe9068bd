// The template library window ("模板库"): store the current template under a name, browse
// "我的模板" and "内置示例" with a search, open a card as a new document (asking first when
// the document is modified), rename and delete entries, and import and export template packs.
// The rules and texts are the document layer's (template_library, library_view); this window
// asks and shows. Thumbnails are drawn and decoded off the window thread.
//
// Use from the top bar:   if (auto name = LibraryWindow::run(store, services, window)) ...
#pragma once

#include "document/document_store.h"
#include "document/library_view.h"
#include "document/template_library.h"
#include "host/host_services.h"

#include <QDialog>

#include <optional>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kestrel::ui {

class LibraryCard;

class LibraryWindow : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kWidth = 920;

  LibraryWindow(document::DocumentStore& store, host::HostServices services,
                QWidget* parent = nullptr);

  // Runs the window modally; the name of the template opened as the new document, if any.
  static std::optional<QString> run(document::DocumentStore& store,
                                    const host::HostServices& services, QWidget* parent);

  document::LibraryTab tab() const { return tab_; }
  void showTab(document::LibraryTab tab);
  void setSearch(const QString& text);
  QList<LibraryCard*> cards() const;
  QString hintText() const;
  QString messageText() const;
  QLineEdit* nameField() const { return nameField_; }
  QPushButton* saveButton() const { return saveButton_; }
  QPushButton* exportButton() const { return exportButton_; }
  QPushButton* tabButton(document::LibraryTab tab) const;
  const std::optional<QString>& openedName() const { return openedName_; }

  // The card actions, as the cards call them.
  void openEntry(const QString& entryId);
  void openExample(const QString& exampleId);
  void renameEntry(const QString& entryId, const QString& name);
  void deleteEntry(const QString& entryId);
  void saveCurrent();
  void importPack();
  void exportPack();

 signals:
  // Raised after a save to the library completed (or failed); tests wait for it.
  void saveFinished();
  void importFinished();

 private:
  void buildTop();
  void buildBody();
  void buildFooter();
  void reloadEntries();
  void showCards();
  void showMessage(const QString& text);
  void updateSaveButton();
  void finishSave(const document::LabelTemplate& tpl, const QString& name, const QString& thumb);
  bool confirm(const QString& question);
  void openAsNewDocument(const document::LabelTemplate& tpl);

  document::DocumentStore& store_;
  host::HostServices services_;
  document::TemplateLibrary library_;
  QList<document::LibraryEntry> entries_;
  document::LibraryTab tab_ = document::LibraryTab::Mine;
  bool saving_ = false;
  bool importing_ = false;
  std::optional<QString> openedName_;

  QLineEdit* nameField_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  QLabel* info_ = nullptr;
  QLabel* message_ = nullptr;
  QPushButton* mineTab_ = nullptr;
  QPushButton* builtinTab_ = nullptr;
  QLineEdit* search_ = nullptr;
  QLabel* hint_ = nullptr;
  QWidget* grid_ = nullptr;
  QGridLayout* gridLayout_ = nullptr;
  QPushButton* importButton_ = nullptr;
  QPushButton* exportButton_ = nullptr;
};

}  // namespace kestrel::ui
