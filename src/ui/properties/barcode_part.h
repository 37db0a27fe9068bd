// A barcode element's sections: the symbology, the content block and the kind's hint, then
// the appearance: readable text and its size, the display rule with its live result and the
// rule help, the QR error-correction level and the colour; for linear codes, a width that makes
// each module a whole number of printer dots.
#pragma once

#include "ui/properties/panel_form.h"
#include "ui/properties/panel_page.h"
#include "ui/properties/rule_help_window.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace kestrel::ui {

class AreaField;
class ColourField;
class ContentBlock;
class NumberField;

class BarcodePart : public ElementPart {
  Q_OBJECT

 public:
  BarcodePart(PanelContext& context, const document::LabelElement& element, PanelForm& form,
              QObject* parent);
  ~BarcodePart() override;
  bool refresh(const document::LabelElement& element) override;

  ContentBlock* content() const { return content_; }
  QComboBox* kindBox() const { return kind_; }
  QCheckBox* showTextBox() const { return showText_; }
  NumberField* textSizeField() const { return textSize_; }
  AreaField* ruleField() const { return rule_; }
  QPushButton* ruleHelpButton() const { return help_; }
  QLabel* rulePreview() const { return ruleResult_; }
  QComboBox* eclevelBox() const { return eclevel_; }
  RuleHelpWindow* ruleHelp() const { return helpWindow_; }
  QComboBox* dotFitDpiBox() const { return dotFitDpi_; }
  QPushButton* dotFitButton() const { return dotFitButton_; }

 private:
  void chooseKind(int index);
  void openRuleHelp();
  void showRulePreview(const document::LabelElement& element);
  void fitToDots();

  QLabel* sectionTitle_;
  QComboBox* kind_;
  ContentBlock* content_;
  QLabel* hint_;
  QCheckBox* showText_;
  NumberField* textSize_;
  AreaField* rule_;
  QPushButton* help_;
  QWidget* rulePreview_;
  QLabel* ruleHeading_;
  QLabel* ruleResult_;
  QLabel* ruleErrors_;
  QWidget* eclevelRow_;
  QComboBox* eclevel_;
  ColourField* colour_;
  QWidget* dotFitRow_;
  QComboBox* dotFitDpi_;
  QPushButton* dotFitButton_;
  QPointer<RuleHelpWindow> helpWindow_;
};

}  // namespace kestrel::ui
