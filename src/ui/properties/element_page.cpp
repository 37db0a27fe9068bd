// One element's page.
#include "ui/properties/element_page.h"

#include "ui/properties/barcode_part.h"
#include "ui/properties/content_block.h"
#include "ui/properties/element_common_part.h"
#include "ui/properties/image_part.h"
#include "ui/properties/shape_parts.h"
#include "ui/properties/text_part.h"

namespace kestrel::ui {

ElementPage::ElementPage(PanelContext& context, const QString& elementId, QWidget* parent)
    : PanelPage(context, parent), elementId_(elementId) {
  // The id must name an element of the current document when the page is built. The kind read here
  // is kept so that refresh can tell when the element under this id has changed kind.
  const document::LabelElement* e = context_.store.current().findElement(elementId);
  Q_ASSERT(e);
  type_ = e->type();
  // One form lays out both parts on this page in order: the common section first, then the kind's
  // sections, then a closing stretch that keeps the rows at the top.
  PanelForm form(this);
  common_ = new ElementCommonPart(context_, *e, form, this);
  switch (type_) {
    case document::ElementType::Text:
      kindPart_ = new TextPart(context_, *e, form, this);
      break;
    case document::ElementType::Barcode:
      kindPart_ = new BarcodePart(context_, *e, form, this);
      break;
    case document::ElementType::Image:
      kindPart_ = new ImagePart(context_, *e, form, this);
      break;
    case document::ElementType::Line:
      kindPart_ = new LinePart(context_, *e, form, this);
      break;
    // Rectangles and ellipses share one part.
    case document::ElementType::Rect:
    case document::ElementType::Ellipse:
      kindPart_ = new ShapePart(context_, *e, form, this);
      break;
    case document::ElementType::Symbol:
      kindPart_ = new SymbolPart(context_, *e, form, this);
      break;
    // An unknown kind gets only the common section, and kindPart_ stays null; refresh and
    // contentBlock both allow for that.
    case document::ElementType::Unknown:
      break;
  }
  form.addStretch();
}

// Only text and barcode parts carry a content block. qobject_cast returns null for every other
// part, and for a null kindPart_, so those pages give null.
ContentBlock* ElementPage::contentBlock() const {
  if (auto* text = qobject_cast<TextPart*>(kindPart_)) return text->content();
  if (auto* code = qobject_cast<BarcodePart*>(kindPart_)) return code->content();
  return nullptr;
}

// False tells the caller that this page can no longer show the element: it is gone, it has changed
// kind, or one of the parts could not refresh. A page with no kind part counts as refreshed once
// the common part is.
bool ElementPage::refresh() {
  const document::LabelElement* e = context_.store.current().findElement(elementId_);
  if (!e || e->type() != type_) return false;
  if (!common_->refresh(*e)) return false;
  return !kindPart_ || kindPart_->refresh(*e);
}

// Only the page of this very text element takes the request; false means nothing got the focus.
bool ElementPage::focusText(const QString& elementId) {
  if (elementId != elementId_ || type_ != document::ElementType::Text) return false;
  ContentBlock* block = contentBlock();
  if (!block) return false;
  block->focusContent();
  return true;
}

}  // namespace kestrel::ui
