// Text element sections.
#include "ui/properties/text_part.h"

#include "document/template_codec.h"
#include "ui/properties/colour_field.h"
#include "ui/properties/content_block.h"
#include "ui/properties/multi_selection_page.h"
#include "ui/properties/number_field.h"

#include <QCheckBox>
#include <QComboBox>
#include <QToolButton>

namespace kestrel::ui {

using document::Json;

namespace {

QToolButton* styleToggle(const QString& text, void (*style)(QFont&)) {
  auto* button = makeToggle(text);
  QFont font = button->font();
  style(font);
  button->setFont(font);
  return button;
}

}  // namespace

TextPart::TextPart(PanelContext& context, const document::LabelElement& element, PanelForm& form,
                   QObject* parent)
    : ElementPart(context, element.id, parent) {
  form.section(msg(u"propContentSection"));
  // The content block adds its own rows to the same form.
  content_ = new ContentBlock(context, element, form, this);

  form.section(msg(u"propFontSection"));
  font_ = new QComboBox;
  font_->addItems(textFontFamilies());
  // Writes the family as the item's text, including a family that refresh inserted.
  connect(font_, &QComboBox::activated, this, [this](int index) {
    write(Json{{"fontFamily", document::toStd(font_->itemText(index))}});
  });
  form.row(msg(u"propFont"), font_);

  // Each number field writes its value unchanged under its key.
  auto number = [this](double min, double max, double step, const char* key) {
    auto* field = new NumberField;
    field->setRange(min, max);
    field->setStep(step);
    connect(field, &NumberField::committed, this, [this, key](double v) { write(Json{{key, v}}); });
    return field;
  };
  size_ = number(2, 300, 0.5, "fontSize");
  lineHeight_ = number(0.5, 5, 0.1, "lineHeight");
  spacing_ = number(-2, 10, 0.1, "letterSpacing");
  form.row(msg(u"propFontSize"), size_, QStringLiteral("pt"));
  form.row(msg(u"propLineHeight"), lineHeight_);

  bold_ = styleToggle(QStringLiteral("B"), [](QFont& f) { f.setBold(true); });
  italic_ = styleToggle(QStringLiteral("I"), [](QFont& f) { f.setItalic(true); });
  underline_ = styleToggle(QStringLiteral("U"), [](QFont& f) { f.setUnderline(true); });
  // clicked passes the new checked state, which is written as the style flag.
  connect(bold_, &QToolButton::clicked, this, [this](bool on) { write(Json{{"bold", on}}); });
  connect(italic_, &QToolButton::clicked, this, [this](bool on) { write(Json{{"italic", on}}); });
  connect(underline_, &QToolButton::clicked, this, [this](bool on) {
    write(Json{{"underline", on}});
  });
  QList<QWidget*> styleRow = {bold_, italic_, underline_};
  const struct {
    const char* value;
    const char16_t* glyph;
    const char16_t* title;
  } aligns[] = {{"left", u"⬅", u"propAlignLeft"},
                {"center", u"↔", u"propAlignCenter"},
                {"right", u"➡", u"propAlignRight"}};
  for (const auto& a : aligns) {
    auto* button = makeToggle(QString::fromUtf16(a.glyph), msg(a.title));
    const QString value = QString::fromLatin1(a.value);
    // After writing, the panel is refreshed from the element so only the chosen align button stays
    // checked. It is skipped if element() returns null.
    connect(button, &QToolButton::clicked, this, [this, value] {
      write(Json{{"align", document::toStd(value)}});
      if (const auto* e = this->element()) refresh(*e);
    });
    // Kept in left, center, right order for alignButton and refresh.
    aligns_.append({value, button});
    styleRow.append(button);
  }
  form.line(styleRow, true);

  vAlign_ = new QComboBox;
  vAlign_->addItem(msg(u"propVAlignTop"), QStringLiteral("top"));
  vAlign_->addItem(msg(u"propVAlignMiddle"), QStringLiteral("middle"));
  vAlign_->addItem(msg(u"propVAlignBottom"), QStringLiteral("bottom"));
  connect(vAlign_, &QComboBox::activated, this, [this](int index) {
    write(Json{{"vAlign", document::toStd(vAlign_->itemData(index).toString())}});
  });
  form.row(msg(u"propVAlign"), vAlign_);
  form.row(msg(u"propLetterSpacing"), spacing_, QStringLiteral("mm"));
  colour_ = new ColourField(msg(u"propColourNone"));
  connect(colour_, &ColourField::committed, this, [this](const QString& c) {
    write(Json{{"color", document::toStd(c)}});
  });
  form.row(msg(u"propColour"), colour_);
  wrap_ = new QCheckBox(msg(u"propWrap"));
  shrink_ = new QCheckBox(msg(u"propShrink"));
  connect(wrap_, &QCheckBox::clicked, this, [this](bool on) { write(Json{{"wrap", on}}); });
  connect(shrink_, &QCheckBox::clicked, this, [this](bool on) { write(Json{{"autoShrink", on}}); });
  form.line({wrap_, shrink_}, true);
}

QToolButton* TextPart::alignButton(const QString& align) const {
  for (const auto& [value, button] : aligns_)
    if (value == align) return button;
  return nullptr;
}

// Returns false for an element without text properties, leaving every control as it was.
bool TextPart::refresh(const document::LabelElement& e) {
  const document::TextProps* t = e.text();
  if (!t) return false;
  content_->refresh(e);
  int index = font_->findText(t->fontFamily);
  // Once inserted, the family is found on later refreshes, so it is not added twice.
  if (index < 0) {
    // A family from elsewhere stays selectable instead of being replaced silently.
    font_->insertItem(0, t->fontFamily);
    index = 0;
  }
  font_->setCurrentIndex(index);
  size_->showValue(t->fontSize);
  lineHeight_->showValue(t->lineHeight);
  spacing_->showValue(t->letterSpacing);
  bold_->setChecked(t->bold);
  italic_->setChecked(t->italic);
  underline_->setChecked(t->underline);
  for (const auto& [value, button] : aligns_) button->setChecked(t->align == value);
  const int v = vAlign_->findData(t->vAlign);
  // An unknown vertical alignment shows as index 1, the middle entry.
  vAlign_->setCurrentIndex(v >= 0 ? v : 1);
  colour_->showValue(t->color);
  wrap_->setChecked(t->wrap);
  shrink_->setChecked(t->autoShrink);
  return true;
}

}  // namespace kestrel::ui
