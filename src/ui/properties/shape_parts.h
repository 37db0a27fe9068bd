// The sections of lines, rectangles and ellipses, and of library symbols.
#pragma once

#include "ui/properties/panel_form.h"
#include "ui/properties/panel_page.h"

// The header holds only pointers to these, so forward declarations are enough.
class QCheckBox;
class QPushButton;

namespace kestrel::ui {

class ColourField;
class NumberField;

class LinePart : public ElementPart {
  Q_OBJECT

 public:
  LinePart(PanelContext& context, const document::LabelElement& element, PanelForm& form,
           QObject* parent);
  bool refresh(const document::LabelElement& element) override;
  // Exposes the dash box so callers can reach the row directly.
  QCheckBox* dashBox() const { return dash_; }

 private:
  ColourField* colour_;
  QCheckBox* dash_;
};

// Rectangles and ellipses: border thickness, corner radius or circle, border and fill colours.
class ShapePart : public ElementPart {
  Q_OBJECT

 public:
  ShapePart(PanelContext& context, const document::LabelElement& element, PanelForm& form,
            QObject* parent);
  bool refresh(const document::LabelElement& element) override;

  // corner and circle return null for the kind this part was not built for.
  NumberField* strokeField() const { return stroke_; }
  NumberField* cornerField() const { return corner_; }
  ColourField* fillField() const { return fill_; }
  QCheckBox* circleBox() const { return circle_; }

 private:
  NumberField* stroke_;
  // Null unless the constructor built it for a rectangle. refresh uses null to spot a change of
  // kind; circle_ below works the same way for ellipses.
  NumberField* corner_ = nullptr;
  ColourField* strokeColour_;
  ColourField* fill_;
  QCheckBox* circle_ = nullptr;
};

// A symbol's section: a drawn preview with its library name, a button asking for a replacement,
// the colour, and notes taken from the library entry.
class SymbolPart : public ElementPart {
  Q_OBJECT

 public:
  SymbolPart(PanelContext& context, const document::LabelElement& element, PanelForm& form,
             QObject* parent);
  bool refresh(const document::LabelElement& element) override;
  QPushButton* replaceButton() const { return replace_; }
  QLabel* nameLabel() const { return name_; }

 private:
  QLabel* drawing_;
  QLabel* name_;
  QPushButton* replace_;
  ColourField* colour_;
  QLabel* note_;
  QLabel* caption_;
  QString shownSymbol_;
};

}  // namespace kestrel::ui
