// An image element's section: replacing the picture (from the picture library or a file),
// saving it to the library, line colour for recolouring, the preview with its pixel size and
// print sharpness, shrinking to a sharp size, and keeping the picture's proportions.
#pragma once

#include "ui/picture_reading.h"
#include "ui/properties/panel_form.h"
#include "ui/properties/panel_page.h"

class QCheckBox;
class QPushButton;
class QToolButton;

namespace kestrel::ui {

class ImagePart : public ElementPart {
  Q_OBJECT

 public:
  ImagePart(PanelContext& context, const document::LabelElement& element, PanelForm& form,
            QObject* parent);
  bool refresh(const document::LabelElement& element) override;

  // Puts a read picture into the element; a file that could not be used leaves it unchanged
  // and shows why.
  void usePicture(const PictureOutcome& picture);

  QPushButton* libraryButton() const { return library_; }
  QPushButton* fileButton() const { return file_; }
  QPushButton* saveButton() const { return save_; }
  QToolButton* inkButton(const QString& ink) const;
  QLabel* previewLabel() const { return preview_; }
  QLabel* sizeText() const { return sizeText_; }
  QLabel* sharpnessWarning() const { return warning_; }
  QPushButton* shrinkButton() const { return shrink_; }
  QCheckBox* keepAspectBox() const { return keepAspect_; }
  QPushButton* fitHeightButton() const { return fitHeight_; }
  QLabel* message() const { return message_; }

 private:
  void chooseFile();
  void showPicture(const document::LabelElement& element);

  QPushButton* library_;
  QPushButton* file_;
  QPushButton* save_;
  QWidget* saveRow_;
  QLabel* message_;
  QList<QPair<QString, QToolButton*>> inks_;
  QLabel* preview_;
  QLabel* sizeText_;
  QLabel* warning_;
  QLabel* maxSize_;
  QPushButton* shrink_;
  QWidget* shrinkRow_;
  QCheckBox* keepAspect_;
  QPushButton* fitHeight_;
  QWidget* fitHeightRow_;
};

}  // namespace kestrel::ui
