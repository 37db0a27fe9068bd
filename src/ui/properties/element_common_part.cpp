// Common element fields.
#include "ui/properties/element_common_part.h"

#include "data/resolution_context.h"
#include "data/substitution.h"
#include "document/property_rules.h"
#include "document/template_codec.h"
#include "render/symbol_library.h"
#include "ui/properties/number_field.h"
#include "ui/properties/text_fields.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QToolButton>

#include <limits>

namespace kestrel::ui {

using document::Json;
using document::LabelElement;

namespace {

const QString kMm = QStringLiteral("mm");
// No element needs to reach past the largest label; a typing slip such as 1e9 would otherwise
// ask the renderer for an impossible bitmap.
constexpr double kMaxLengthMm = 1000;

// Every length field shares the 1000 mm ceiling. Only the minimum and the step differ between
// callers.
NumberField* lengthField(double min, double step) {
  auto* field = new NumberField;
  field->setRange(min, kMaxLengthMm);
  field->setStep(step);
  return field;
}

}  // namespace

// Barcode kinds are matched by substring in the order qrcode, datamatrix, pdf417, aztec, and the
// first match wins. A kind containing none of them gets the generic barcode title. The Unknown
// type falls back to the raw type name.
QString ElementCommonPart::kindTitle(const LabelElement& e, const PanelContext& context) {
  switch (e.type()) {
    case document::ElementType::Text:
      return context.tr(u"propKindText");
    case document::ElementType::Barcode: {
      const QString& kind = e.barcode()->kind;
      if (kind.contains(u"qrcode")) return context.tr(u"propKindQr");
      if (kind.contains(u"datamatrix")) return QStringLiteral("DataMatrix");
      if (kind.contains(u"pdf417")) return QStringLiteral("PDF417");
      if (kind.contains(u"aztec")) return QStringLiteral("Aztec");
      return context.tr(u"propKindBarcode");
    }
    case document::ElementType::Image:
      return context.tr(u"propKindImage");
    case document::ElementType::Line:
      return context.tr(u"propKindLine");
    case document::ElementType::Rect:
      return context.tr(u"propKindRect");
    case document::ElementType::Ellipse:
      return context.tr(e.ellipse()->circle ? u"propKindCircle" : u"propKindEllipse");
    case document::ElementType::Symbol:
      return context.tr(u"propKindSymbol");
    case document::ElementType::Unknown:
      break;
  }
  return e.typeName();
}

ElementCommonPart::ElementCommonPart(PanelContext& context, const LabelElement& element,
                                     PanelForm& form, QObject* parent)
    : ElementPart(context, element.id, parent) {
  auto* buttons = new QWidget;
  auto* buttonRow = new QHBoxLayout(buttons);
  buttonRow->setContentsMargins(0, 0, 0, 0);
  buttonRow->setSpacing(2);
  // Each reorder button is described by its direction, its glyph and the message key of its
  // tooltip.
  const struct {
    document::ReorderDirection direction;
    const char16_t* glyph;
    const char16_t* title;
  } orders[] = {{document::ReorderDirection::Up, u"▲", u"propMoveUp"},
                {document::ReorderDirection::Down, u"▼", u"propMoveDown"},
                {document::ReorderDirection::Top, u"⤒", u"propMoveTop"},
                {document::ReorderDirection::Bottom, u"⤓", u"propMoveBottom"}};
  for (const auto& order : orders) {
    auto* button = new QToolButton(buttons);
    button->setText(QString::fromUtf16(order.glyph));
    button->setToolTip(msg(order.title));
    button->setAutoRaise(true);
    button->setFixedSize(22, 22);
    // The direction is copied so that the lambda captures it by value rather than a reference into
    // the loop's table.
    const auto direction = order.direction;
    connect(button, &QToolButton::clicked, this,
            [this, direction] { context_.store.reorder(elementId_, direction); });
    buttonRow->addWidget(button);
    // The direction-button pairs are kept so reorderButton can find a button by its direction.
    reorder_.append({direction, button});
  }
  title_ = form.section(kindTitle(element, context_), buttons);

  name_ = new LineField;
  connect(name_, &LineField::committed, this, [this](const QString& name) {
    write(Json{{"name", document::toStd(name)}});
  });
  form.row(msg(u"propName"), name_);

  // X and Y may go down to -1000 mm, so an element can sit partly outside the label.
  x_ = lengthField(-kMaxLengthMm, 0.5);
  y_ = lengthField(-kMaxLengthMm, 0.5);
  connect(x_, &NumberField::committed, this, [this](double v) { write(Json{{"x", v}}); });
  connect(y_, &NumberField::committed, this, [this](double v) { write(Json{{"y", v}}); });
  form.pair(QStringLiteral("X"), x_, kMm, QStringLiteral("Y"), y_, kMm);

  const bool line = element.line() != nullptr;
  w_ = lengthField(0.1, 0.5);
  // A line element's second field edits the stroke thickness rather than the height, with a finer
  // step of 0.1. refresh shows strokeWidth in it to match.
  h_ = line ? lengthField(0.05, 0.1) : lengthField(0.05, 0.5);
  connect(w_, &NumberField::committed, this, [this](double v) {
    // The symbol's aspect ratio, or nullopt for elements that are not symbols, goes with the width
    // so the patch can take it into account.
    if (const auto* e = this->element()) write(document::widthPatch(*e, v, symbolAspect(*e)));
  });
  connect(h_, &NumberField::committed, this, [this, line](double v) {
    const auto* e = this->element();
    if (!e) return;
    write(line ? document::lineThicknessPatch(*e, v)
               : document::heightPatch(*e, v, symbolAspect(*e)));
  });
  form.pair(msg(u"propWidth"), w_, kMm, msg(line ? u"propThickness" : u"propHeight"), h_, kMm);

  rotation_ = new NumberField;
  // Free rotation is limited to -360 through 360 degrees. The buttons beside it set the exact
  // quarter turns.
  rotation_->setRange(-360, 360);
  rotation_->setStep(1);
  connect(rotation_, &NumberField::committed, this, [this](double v) {
    write(Json{{"rotation", v}});
  });
  QList<QWidget*> turns;
  for (int degrees : {0, 90, 180, 270}) {
    auto* button = makeToggle(QString::number(degrees) + QStringLiteral("°"));
    connect(button, &QToolButton::clicked, this, [this, button, degrees] {
      write(Json{{"rotation", degrees}});
      // The button's checked state is set again from the stored rotation after the write, so a
      // click on the angle already set does not leave it released.
      if (const auto* e = this->element()) button->setChecked(e->rotation == degrees);
    });
    quarterTurns_.append({degrees, button});
    turns.append(button);
  }
  auto* rotationRow = new QWidget;
  auto* rotationLayout = new QHBoxLayout(rotationRow);
  rotationLayout->setContentsMargins(0, 0, 0, 0);
  rotationLayout->setSpacing(3);
  rotationLayout->addWidget(rotation_, 1);
  for (QWidget* button : turns) rotationLayout->addWidget(button);
  form.row(msg(u"propRotation"), rotationRow, QStringLiteral("°"));

  locked_ = new QCheckBox(msg(u"propLocked"));
  visible_ = new QCheckBox(msg(u"propVisible"));
  connect(locked_, &QCheckBox::clicked, this, [this](bool on) { write(Json{{"locked", on}}); });
  connect(visible_, &QCheckBox::clicked, this, [this](bool on) { write(Json{{"visible", on}}); });
  form.line({locked_, visible_}, true);

  showIf_ = new LineField;
  showIf_->setPlaceholderText(msg(u"propConditionPlaceholder"));
  connect(showIf_, &LineField::committed, this, [this](const QString& text) {
    // Blank or whitespace-only text writes null and clears the condition. Any other text is stored
    // as typed, untrimmed.
    write(text.trimmed().isEmpty() ? Json{{"showIf", nullptr}}
                                   : Json{{"showIf", document::toStd(text)}});
  });
  form.row(msg(u"propCondition"), showIf_);
  status_ = form.note(QString());
}

QToolButton* ElementCommonPart::reorderButton(document::ReorderDirection direction) const {
  for (const auto& [d, button] : reorder_)
    if (d == direction) return button;
  return nullptr;
}

std::optional<double> ElementCommonPart::symbolAspect(const LabelElement& e) const {
  // Symbols whose id is missing from the library, and elements that are not symbols, give nullopt,
  // so symbolAspect is only asked about known ids.
  if (!e.symbol() || !render::getSymbol(e.symbol()->symbolId)) return std::nullopt;
  return render::symbolAspect(e.symbol()->symbolId);
}

bool ElementCommonPart::refresh(const LabelElement& e) {
  title_->setText(kindTitle(e, context_));
  name_->showValue(e.name);
  x_->showValue(e.x);
  y_->showValue(e.y);
  w_->showValue(e.w);
  h_->showValue(e.line() ? e.line()->strokeWidth : e.h);
  rotation_->showValue(e.rotation);
  // A quarter-turn button is checked only when the rotation equals its angle exactly, so at 45
  // degrees all four are released.
  for (const auto& [degrees, button] : quarterTurns_) button->setChecked(e.rotation == degrees);
  locked_->setChecked(e.locked);
  visible_->setChecked(e.visible);
  showIf_->showValue(e.showIf);
  showCondition(e);
  return true;
}

void ElementCommonPart::showCondition(const LabelElement& e) {
  // The status note is hidden while there is no condition.
  if (e.showIf.trimmed().isEmpty()) {
    status_->hide();
    return;
  }
  data::ResolutionContext resolution = context_.previewResolution();
  const data::DisplayCondition condition = data::displayCondition(e, resolution);
  // An evaluation error shows as a warning with the error appended. Otherwise the note says
  // whether the element is shown or hidden, and whether the preview row or the defaults were used.
  if (!condition.error.isEmpty()) {
    status_->setText(msg(u"propConditionError") + condition.error);
    setNoteStyle(status_, NoteStyle::Warning);
  } else {
    status_->setText(
        msg(u"propConditionNow") +
        msg(context_.hasPreviewRow() ? u"propConditionRow" : u"propConditionDefaults") +
        msg(condition.shown ? u"propConditionShown" : u"propConditionHidden"));
    setNoteStyle(status_, NoteStyle::Hint);
  }
  status_->show();
}

}  // namespace kestrel::ui
