// The section every element page starts with: the kind as its title with the stacking-order
// buttons, name, position, size (with each kind's size rule), rotation, lock, visibility and
// the display condition with its status for the preview row.
#pragma once

#include "ui/properties/panel_form.h"
#include "ui/properties/panel_page.h"

class QCheckBox;
class QToolButton;

namespace kestrel::ui {

class LineField;
class NumberField;

class ElementCommonPart : public ElementPart {
  Q_OBJECT

 public:
  ElementCommonPart(PanelContext& context, const document::LabelElement& element, PanelForm& form,
                    QObject* parent);
  bool refresh(const document::LabelElement& element) override;

  QLabel* titleLabel() const { return title_; }
  LineField* nameField() const { return name_; }
  NumberField* xField() const { return x_; }
  NumberField* yField() const { return y_; }
  NumberField* widthField() const { return w_; }
  NumberField* heightField() const { return h_; }
  NumberField* rotationField() const { return rotation_; }
  QCheckBox* lockedBox() const { return locked_; }
  QCheckBox* visibleBox() const { return visible_; }
  LineField* conditionField() const { return showIf_; }
  QLabel* conditionStatus() const { return status_; }
  QToolButton* reorderButton(document::ReorderDirection direction) const;

  // "文本", "条码", "二维码", "DataMatrix", "圆" ...: the title of an element's page.
  static QString kindTitle(const document::LabelElement& element, const PanelContext& context);

 private:
  std::optional<double> symbolAspect(const document::LabelElement& element) const;
  void showCondition(const document::LabelElement& element);

  QLabel* title_;
  QList<QPair<document::ReorderDirection, QToolButton*>> reorder_;
  LineField* name_;
  NumberField* x_;
  NumberField* y_;
  NumberField* w_;
  NumberField* h_;
  NumberField* rotation_;
  QList<QPair<int, QToolButton*>> quarterTurns_;
  QCheckBox* locked_;
  QCheckBox* visible_;
  LineField* showIf_;
  QLabel* status_;
};

}  // namespace kestrel::ui
