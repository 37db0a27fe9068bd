// The panel's page when nothing is selected: the template's name, label size with presets,
// sheet layout (with sheet presets and the page preview), media and a short guide.
#pragma once

#include "ui/properties/panel_page.h"

class QComboBox;
class QLabel;

namespace kestrel::ui {

class LineField;
class MediaSection;
class NumberField;
class SheetLayoutEditor;

class TemplatePage : public PanelPage {
  Q_OBJECT

 public:
  static constexpr QSize kPreviewBox{250, 220};

  explicit TemplatePage(PanelContext& context, QWidget* parent = nullptr);
  bool refresh() override;

  LineField* nameField() const { return name_; }
  QComboBox* sizePresetBox() const { return sizePreset_; }
  NumberField* widthField() const { return width_; }
  NumberField* heightField() const { return height_; }
  NumberField* cornerField() const { return corner_; }
  QComboBox* sheetPresetBox() const { return sheetPreset_; }
  SheetLayoutEditor* sheetEditor() const { return sheet_; }
  MediaSection* mediaSection() const { return media_; }

 private:
  void showSizePresets();
  void chooseSizePreset(int index);
  void chooseSheetPreset(int index);
  void setLabelSize(const char* key, double value);

  LineField* name_;
  QComboBox* sizePreset_;
  NumberField* width_;
  NumberField* height_;
  NumberField* corner_;
  QComboBox* sheetPreset_;
  SheetLayoutEditor* sheet_;
  MediaSection* media_;
};

}  // namespace kestrel::ui
