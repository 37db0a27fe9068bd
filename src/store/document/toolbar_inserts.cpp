// Top-bar inserts: sizes that fit the label, names, variables and picture placement.
#include "document/toolbar_inserts.h"

#include "data/variable_content.h"
#include "document/arrange.h"
#include "document/element_factory.h"

#include <algorithm>
#include <cmath>

namespace kestrel::document {
namespace {

// Labels narrower or lower than the usual margins would otherwise produce boxes of no or
// negative size; an element always starts at least this big.
constexpr double kSmallestSideMm = 1;

// Clamps a requested side to at least kSmallestSideMm before rounding. On a label 5 mm wide, a
// width of W - 6 = -1 becomes roundMm(1) instead of a negative box.
double fitted(double mm) {
  return roundMm(std::max(kSmallestSideMm, mm));
}

// Only texts, barcodes and QR codes get a unique name and a variable of their own in
// planToolbarElement. Lines, rectangles and ellipses return false and keep the factory element
// unchanged.
bool bornAsVariable(ToolbarElement kind) {
  return kind == ToolbarElement::Text || kind == ToolbarElement::Barcode ||
         kind == ToolbarElement::Qr;
}

// Sizes depend on the label: each width taken from W or H subtracts 6 mm, which is the 3 mm inset
// on both sides. On a 50 × 20 label a text is min(30, 44) = 30 mm wide, a barcode min(40, 44) = 40
// mm, and a QR code min(15, 14, 44) = 14 mm square.
LabelElement factoryElement(const LabelSize& label, ToolbarElement kind) {
  const double W = label.widthMm;
  const double H = label.heightMm;
  switch (kind) {
    case ToolbarElement::Text:
      return makeElement(ElementType::Text,
                         Json{{"x", 3}, {"y", 3}, {"w", fitted(std::min(30.0, W - 6))}});
    case ToolbarElement::Barcode:
      return makeElement(ElementType::Barcode,
                         Json{{"kind", "code128"}, {"w", fitted(std::min(40.0, W - 6))}});
    case ToolbarElement::Qr: {
      const double side = fitted(std::min({15.0, H - 6, W - 6}));
      return makeElement(ElementType::Barcode,
                         Json{{"kind", "qrcode"}, {"w", side}, {"h", side}, {"showText", false}});
    }
    case ToolbarElement::Line:
      return makeElement(ElementType::Line, Json{{"w", fitted(W - 6)}});
    case ToolbarElement::Rect:
      return makeElement(ElementType::Rect);
    case ToolbarElement::Ellipse: {
      // Each ellipse side is first raised to at least 4 mm and only then capped at 14, so this
      // side bypasses fitted. A 10 × 8 label gives min(14, 4, 4) = 4 mm.
      const double side = roundMm(std::min({14.0, std::max(4.0, W - 6), std::max(4.0, H - 6)}));
      return makeElement(ElementType::Ellipse, Json{{"circle", true}, {"w", side}, {"h", side}});
    }
  }
  // Reached only for a value that matches none of the cases above, since every case returns.
  return makeElement(ElementType::Rect);
}

}  // namespace

ToolbarInsertion planToolbarElement(const LabelTemplate& tpl, ToolbarElement kind) {
  ToolbarInsertion out;
  out.element = factoryElement(tpl.label, kind);
  if (!bornAsVariable(kind)) return out;
  // The bound element replaces the factory one, carrying the name and binding chosen against tpl.
  // The variable name and its sample default are copied out for insertToolbarElement.
  const data::NewVariableElement bound = data::elementBornAsVariable(out.element, tpl);
  out.element = bound.element;
  out.variable = bound.variable;
  out.variableDefault = bound.sampleDefault;
  return out;
}

void insertToolbarElement(DocumentStore& store, ToolbarElement kind) {
  const ToolbarInsertion plan = planToolbarElement(store.current(), kind);
  // addElement runs first so its undo snapshot covers the default set below. The default is
  // written only when both strings are non-empty and the template has no default for that variable
  // yet, so an existing default is never overwritten.
  store.addElement(plan.element);
  // The snapshot taken by addElement already holds the label as it was before the insert,
  // so undo removes the element and the default together.
  if (!plan.variable.isEmpty() && !plan.variableDefault.isEmpty() &&
      !store.current().variableDefaults.contains(plan.variable))
    store.setVariableDefault(plan.variable, plan.variableDefault);
}

LabelElement planImageElement(const LabelTemplate& tpl, const PlacedPicture& picture) {
  // A non-finite, zero or negative natural size falls back to 1 × 1 (aspect 1), which keeps the
  // aspect division and the later w / aspect away from zero or NaN.
  const bool sized = std::isfinite(picture.naturalW) && std::isfinite(picture.naturalH) &&
                     picture.naturalW > 0 && picture.naturalH > 0;
  const double naturalW = sized ? picture.naturalW : 1;
  const double naturalH = sized ? picture.naturalH : 1;
  const double aspect = naturalW / naturalH;
  // The preferred height falls back to 12 mm when it is non-finite or not positive.
  const double h0 = std::isfinite(picture.heightMm) && picture.heightMm > 0 ? picture.heightMm : 12;
  // The width is height × aspect, capped at the label width less 4 mm and floored at
  // kSmallestSideMm. The height is then derived from that width, so the aspect survives the cap.
  // For example, 12 mm high at 400 × 200 px on a 20 mm label gives 24, which is capped to 16 mm
  // wide and 8 mm high.
  const double w = std::max(kSmallestSideMm, std::min(h0 * aspect, tpl.label.widthMm - 4));
  LabelElement e = makeElement(ElementType::Image);
  // The picture's name is trimmed before uniqueElementName checks it against the template's
  // existing names.
  e.name = uniqueElementName(tpl, picture.name.trimmed());
  e.x = 2;
  e.y = 2;
  e.w = roundMm(w);
  e.h = roundMm(w / aspect);
  ImageProps* image = e.image();
  image->src = picture.src;
  image->keepAspect = true;
  // The natural size is stored as used here, so it is 1 × 1 when the picture's size was unknown.
  image->naturalW = naturalW;
  image->naturalH = naturalH;
  return e;
}

void insertImageElement(DocumentStore& store, const PlacedPicture& picture) {
  store.addElement(planImageElement(store.current(), picture));
}

}  // namespace kestrel::document
