// "保存到图库": the preparation step for the picture of an image element on the label, opened
// from the image panel. A picture the library already holds is not stored twice.
#pragma once

#include "ui/pictures/picture_engine.h"
#include "ui/pictures/preparation_view.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace kestrel::ui::pictures {

class SaveToLibraryDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kWidth = 760;

  // `name` is the element's name; `report` receives the outcome text.
  SaveToLibraryDialog(const QString& src, const QString& name,
                      std::shared_ptr<document::PictureLibrary> library,
                      std::function<void(const QString&)> report, QWidget* parent = nullptr);

  PreparationView* preparation() const { return view_; }
  // What saving said ("已存入图库「…」" or "图库里已有「…」"); empty until then.
  const QString& outcome() const { return outcome_; }

 private:
  QString original_;
  std::shared_ptr<document::PictureLibrary> library_;
  std::function<void(const QString&)> report_;
  PreparationView* view_;
  QString outcome_;
};

}  // namespace kestrel::ui::pictures
