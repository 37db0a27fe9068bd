// The side panel and the footer both import dialogs share: what the conversion found, its
// options, the inferred variables and the page's warnings; and the buttons that put the result
// into the document.
#pragma once

#include "document/document_store.h"
#include "import/import_conversion.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kestrel::ui {

class ImportSidePanel : public QWidget {
  Q_OBJECT

 public:
  // `pdf` shows the page word "页面" and the crop option; a photo dialog says "标签".
  ImportSidePanel(bool pdf, const QString& hint, QWidget* parent = nullptr);

  import::ConversionOptions options() const;
  void setCropToContent(bool on);
  // Where a dialog puts its own controls, after the check boxes.
  QVBoxLayout* extraArea() const { return extra_; }

  // Shows the page's size and warnings and the result's counts and notes; nothing for no page.
  void showResult(const import::ImportPage* page, const import::ImportResult* result);

 signals:
  void optionsChanged();

 private:
  bool pdf_;
  QLabel* size_;
  QLabel* counts_;
  QCheckBox* crop_;
  QCheckBox* infer_;
  QCheckBox* merge_;
  QVBoxLayout* extra_;
  QLabel* notesTitle_;
  QLabel* notes_;
  QLabel* warnings_;
  QLabel* hint_;
};

class ImportFooter : public QWidget {
  Q_OBJECT

 public:
  explicit ImportFooter(QWidget* parent = nullptr);

  // Enables the commit buttons for a result with elements and shows the size note when the
  // result's size differs from the open label's.
  void showResult(const import::ImportResult* result, const document::LabelTemplate& current);
  // Where a dialog may put one button of its own, left of "取消".
  void addButton(QPushButton* button);

  QPushButton* appendButton() const { return append_; }
  QPushButton* newTemplateButton() const { return create_; }

 signals:
  void cancelRequested();
  void appendRequested();
  void newTemplateRequested();

 private:
  QLabel* note_;
  QWidget* extra_;
  QPushButton* cancel_;
  QPushButton* append_;
  QPushButton* create_;
};

// The two commits, with the confirmations and status lines they need; `status` shows a short
// confirmation in the main window. Returns true when the document took the result.
bool commitImportAsNewTemplate(QWidget* parent, document::DocumentStore& store,
                               const import::ImportResult& result, const QString& name,
                               const QString& sourceWord,
                               const std::function<void(const QString&)>& status);
void commitImportByAppending(document::DocumentStore& store, const import::ImportResult& result,
                             const std::function<void(const QString&)>& status);

}  // namespace kestrel::ui
