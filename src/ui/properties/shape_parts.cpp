// Line, rectangle, ellipse and symbol sections.
#include "ui/properties/shape_parts.h"

#include "document/property_rules.h"
#include "document/template_codec.h"
#include "render/symbol_library.h"
#include "render/symbol_painter.h"
#include "ui/properties/colour_field.h"
#include "ui/properties/number_field.h"
#include "ui/properties/properties_panel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace kestrel::ui {

using document::Json;

namespace {

// Side of the square symbol drawing in pixels. The preview label is 8 pixels larger to leave room
// for its border, and the symbol is drawn 2 pixels in from each edge.
constexpr int kSymbolTile = 56;

// The part is the connection's context, so commits stop reaching write once the part is destroyed.
ColourField* colourField(ElementPart* part, const QString& noneText,
                         std::function<void(const QString&)> write) {
  auto* field = new ColourField(noneText);
  QObject::connect(field, &ColourField::committed, part, std::move(write));
  return field;
}

}  // namespace

LinePart::LinePart(PanelContext& context, const document::LabelElement& element, PanelForm& form,
                   QObject* parent)
    : ElementPart(context, element.id, parent) {
  // Each edit sends a one-key patch. write drops patches the element already satisfies, so
  // committing an unchanged colour adds no undo step.
  form.section(msg(u"propLineSection"));
  colour_ = colourField(this, msg(u"propColourNone"), [this](const QString& c) {
    write(Json{{"color", document::toStd(c)}});
  });
  form.row(msg(u"propColour"), colour_);
  dash_ = new QCheckBox(msg(u"propDash"));
  // clicked fires only on user action, not on setChecked, so refresh showing the stored value does
  // not write it back.
  connect(dash_, &QCheckBox::clicked, this, [this](bool on) { write(Json{{"dash", on}}); });
  form.line({dash_}, true);
  form.note(msg(u"propLineHint"));
}

bool LinePart::refresh(const document::LabelElement& e) {
  // An element that is no longer a line returns false, and the page is built again.
  if (!e.line()) return false;
  colour_->showValue(e.line()->color);
  dash_->setChecked(e.line()->dash);
  return true;
}

ShapePart::ShapePart(PanelContext& context, const document::LabelElement& element, PanelForm& form,
                     QObject* parent)
    : ElementPart(context, element.id, parent) {
  // The kind is fixed here: only a rectangle gets a corner field, and only an ellipse gets the
  // circle box. refresh relies on that.
  const bool rect = element.rect() != nullptr;
  form.section(msg(rect ? u"propRectSection" : u"propEllipseSection"));
  stroke_ = new NumberField;
  // Stroke runs from 0 to 10 mm in 0.1 steps; the corner radius runs from 0 to 50 mm in 0.5 steps.
  stroke_->setRange(0, 10);
  stroke_->setStep(0.1);
  connect(stroke_, &NumberField::committed, this, [this](double v) {
    write(Json{{"strokeWidth", v}});
  });
  form.row(msg(u"propStrokeWidth"), stroke_, QStringLiteral("mm"));
  if (rect) {
    corner_ = new NumberField;
    corner_->setRange(0, 50);
    corner_->setStep(0.5);
    connect(corner_, &NumberField::committed, this, [this](double v) {
      write(Json{{"cornerRadius", v}});
    });
    form.row(msg(u"propCornerRadius"), corner_, QStringLiteral("mm"));
  }
  strokeColour_ = colourField(this, msg(u"propColourNone"), [this](const QString& c) {
    write(Json{{"stroke", document::toStd(c)}});
  });
  form.row(msg(u"propStrokeColour"), strokeColour_);
  fill_ = colourField(this, msg(u"propColourNone"), [this](const QString& c) {
    write(Json{{"fill", document::toStd(c)}});
  });
  form.row(msg(u"propFillColour"), fill_);
  if (!rect) {
    circle_ = new QCheckBox(msg(u"propCircle"));
    connect(circle_, &QCheckBox::clicked, this, [this](bool on) {
      // The patch is built from the element as it stands at click time, because circlePatch takes
      // the whole element, not just the flag.
      if (const auto* e = this->element()) write(document::circlePatch(*e, on));
    });
    form.line({circle_}, true);
    form.note(msg(u"propCircleHint"));
  }
}

bool ShapePart::refresh(const document::LabelElement& e) {
  // A missing corner field means this part was built for an ellipse. False asks the page to
  // rebuild for the element's new kind, and the same goes for a missing circle box below.
  if (const auto* r = e.rect()) {
    if (!corner_) return false;
    stroke_->showValue(r->strokeWidth);
    corner_->showValue(r->cornerRadius);
    strokeColour_->showValue(r->stroke);
    fill_->showValue(r->fill);
    return true;
  }
  if (const auto* o = e.ellipse()) {
    if (!circle_) return false;
    stroke_->showValue(o->strokeWidth);
    strokeColour_->showValue(o->stroke);
    fill_->showValue(o->fill);
    circle_->setChecked(o->circle);
    return true;
  }
  return false;
}

SymbolPart::SymbolPart(PanelContext& context, const document::LabelElement& element,
                       PanelForm& form, QObject* parent)
    : ElementPart(context, element.id, parent) {
  form.section(msg(u"propSymbolSection"));
  drawing_ = new QLabel;
  drawing_->setFixedSize(kSymbolTile + 8, kSymbolTile + 8);
  drawing_->setAlignment(Qt::AlignCenter);
  drawing_->setStyleSheet(
      QStringLiteral("background: #ffffff; border: 1px solid #e5e7eb; border-radius: 4px;"));
  name_ = new QLabel;
  name_->setWordWrap(true);
  replace_ = new QPushButton(msg(u"propSymbolReplace"));
  // The panel only raises the request. Whatever is connected to its signal, the symbol picker,
  // does the replacing.
  connect(replace_, &QPushButton::clicked, this,
          [this] { emit context_.panel->replaceSymbolRequested(elementId_); });
  auto* side = new QWidget;
  auto* sideLayout = new QVBoxLayout(side);
  sideLayout->setContentsMargins(0, 0, 0, 0);
  sideLayout->addWidget(name_);
  sideLayout->addWidget(replace_, 0, Qt::AlignLeft);
  sideLayout->addStretch(1);
  auto* row = new QWidget;
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  rowLayout->addWidget(drawing_);
  rowLayout->addWidget(side, 1);
  form.wide(row);

  colour_ = colourField(this, msg(u"propColourNone"), [this](const QString& c) {
    write(Json{{"color", document::toStd(c)}});
  });
  form.row(msg(u"propColour"), colour_);
  form.note(msg(u"propSymbolHint"));
  // This note starts empty. refresh fills it from the library entry and shows it only when the
  // entry has a note.
  note_ = form.note(QString());
  caption_ = form.note(msg(u"propSymbolCaptionHint"));
}

bool SymbolPart::refresh(const document::LabelElement& e) {
  const document::SymbolProps* symbol = e.symbol();
  if (!symbol) return false;
  const render::SymbolDef* def = render::getSymbol(symbol->symbolId);
  // Falls back to a generic name when the id is not in the library.
  name_->setText(def ? def->name : msg(u"propSymbolUnknown"));
  // The tile is cleared to transparent so the label's white background shows around the symbol.
  QImage tile(kSymbolTile, kSymbolTile, QImage::Format_ARGB32_Premultiplied);
  tile.fill(Qt::transparent);
  {
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    render::drawSymbol(painter, symbol->symbolId, QRectF(2, 2, kSymbolTile - 4, kSymbolTile - 4),
                       QColor::fromString(symbol->color));
  }
  drawing_->setPixmap(QPixmap::fromImage(tile));
  colour_->showValue(symbol->color);
  note_->setVisible(def && !def->note.isEmpty());
  if (def) note_->setText(def->note);
  // The caption hint shows only for symbols whose library entry has a caption.
  caption_->setVisible(def && def->caption.has_value());
  return true;
}

}  // namespace kestrel::ui
