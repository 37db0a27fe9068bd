// The panel's page for several selected elements: equal-size commands and one text style
// written to every selected text element at once.
#pragma once

#include "ui/properties/panel_page.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace kestrel::ui {

class NumberField;

class MultiSelectionPage : public PanelPage {
  Q_OBJECT

 public:
  MultiSelectionPage(PanelContext& context, const QStringList& ids, QWidget* parent = nullptr);
  bool refresh() override;

  QPushButton* sameWidthButton() const { return sameW_; }
  QComboBox* fontBox() const { return font_; }
  NumberField* fontSizeField() const { return size_; }
  QCheckBox* boldBox() const { return bold_; }
  QCheckBox* autoShrinkBox() const { return shrink_; }

 private:
  // The selected text elements in document order.
  QList<const document::LabelElement*> textElements() const;
  void writeAll(const char* key, const document::Json& value);

  QStringList ids_;
  int textCount_ = 0;
  QPushButton* sameW_;
  QComboBox* font_ = nullptr;
  NumberField* size_ = nullptr;
  QCheckBox* bold_ = nullptr;
  QCheckBox* shrink_ = nullptr;
};

// The font families the text fields offer, in list order.
const QStringList& textFontFamilies();

}  // namespace kestrel::ui
