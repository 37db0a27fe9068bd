// The content of a text or barcode element: fixed text or a variable from the spreadsheet,
// the variable's name, who else uses it, the content box, the insert list of variables,
// calculated fields, counters, system variables and inline examples, and the content as it
// resolves for the preview row with any placeholder errors.
#pragma once

#include "ui/properties/panel_form.h"
#include "ui/properties/panel_page.h"

#include <QComboBox>
#include <functional>

class QToolButton;

namespace kestrel::ui {

class AreaField;
class LineField;

// A drop-down list whose entries are made when it opens, so they are never stale.
class InsertBox : public QComboBox {
  Q_OBJECT

 public:
  explicit InsertBox(std::function<void(InsertBox&)> fill, QWidget* parent = nullptr);
  // Rebuilds the entries now (opening the list does it too).
  void fill() { fill_(*this); }
  void showPopup() override;

 private:
  std::function<void(InsertBox&)> fill_;
};

class ContentBlock : public ElementPart {
  Q_OBJECT

 public:
  // Roles of the insert list's entries.
  static constexpr int kInsertRole = Qt::UserRole;      // text appended to the content
  static constexpr int kActionRole = Qt::UserRole + 1;  // "formula" or "counter"

  ContentBlock(PanelContext& context, const document::LabelElement& element, PanelForm& form,
               QObject* parent);
  bool refresh(const document::LabelElement& element) override;

  // Takes the keyboard focus and selects the whole content.
  void focusContent();

  AreaField* contentBox() const { return content_; }
  QToolButton* fixedButton() const { return fixed_; }
  QToolButton* variableButton() const { return variable_; }
  LineField* variableField() const { return variableName_; }
  InsertBox* insertBox() const { return insert_; }
  QLabel* previewText() const { return previewValue_; }
  QLabel* previewErrors() const { return previewErrors_; }
  QLabel* sharedNote() const { return shared_; }

 private:
  const std::string& key() const { return key_; }
  void writeContent(const QString& content);
  void makeFixed();
  void makeVariable();
  void syncSegments();
  void renameVariable(const QString& typed);
  void fillInsertList(InsertBox& box);
  void insertChosen(int index);
  void showVariableInfo(const document::LabelElement& element, const QString& content);
  void showPreview(const QString& content);

  std::string key_;  // "text" or "value"
  QToolButton* fixed_;
  QToolButton* variable_;
  QWidget* variableRow_;
  QLabel* variableLabel_;
  LineField* variableName_;
  QString variableShown_;  // the placeholder name the field stands for
  QLabel* variables_;
  QLabel* shared_;
  AreaField* content_;
  InsertBox* insert_;
  QWidget* preview_;
  QLabel* previewHeading_;
  QLabel* previewValue_;
  QLabel* previewErrors_;
};

}  // namespace kestrel::ui
