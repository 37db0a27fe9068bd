// A text element's sections: "内容" (the content block) and "字体" (family, size, line
// pitch, styles, alignment, spacing, colour, wrapping and shrinking).
#pragma once

#include "ui/properties/panel_form.h"
#include "ui/properties/panel_page.h"

class QCheckBox;
class QComboBox;
class QToolButton;

namespace kestrel::ui {

class ColourField;
class ContentBlock;
class NumberField;

// The text sections are built once into a PanelForm. refresh re-shows an element's values, and
// each control writes a single JSON key through write.
class TextPart : public ElementPart {
  Q_OBJECT

 public:
  TextPart(PanelContext& context, const document::LabelElement& element, PanelForm& form,
           QObject* parent);
  // Returns false when the element has no text properties.
  bool refresh(const document::LabelElement& element) override;

  ContentBlock* content() const { return content_; }
  QComboBox* fontBox() const { return font_; }
  NumberField* fontSizeField() const { return size_; }
  NumberField* lineHeightField() const { return lineHeight_; }
  NumberField* letterSpacingField() const { return spacing_; }
  QToolButton* boldButton() const { return bold_; }
  // Returns nullptr for any value other than "left", "center" or "right".
  QToolButton* alignButton(const QString& align) const;
  QComboBox* vAlignBox() const { return vAlign_; }
  QCheckBox* wrapBox() const { return wrap_; }

 private:
  ContentBlock* content_;
  QComboBox* font_;
  NumberField* size_;
  NumberField* lineHeight_;
  QToolButton* bold_;
  QToolButton* italic_;
  QToolButton* underline_;
  // Each entry pairs an align value with its toggle button, in left, center, right order.
  QList<QPair<QString, QToolButton*>> aligns_;
  QComboBox* vAlign_;
  NumberField* spacing_;
  ColourField* colour_;
  QCheckBox* wrap_;
  QCheckBox* shrink_;
};

}  // namespace kestrel::ui
