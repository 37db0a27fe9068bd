// Shared pieces of the properties panel's pages.
#include "ui/properties/panel_page.h"

#include "data/label_row.h"
#include "document/template_codec.h"

namespace kestrel::ui {

std::optional<data::LabelRowRecord> PanelContext::previewRecord() const {
  return data::previewRowRecord(store.dataset(), store.previewRow());
}

data::ResolutionContext PanelContext::previewResolution() const {
  return data::ResolutionContext(store.current(), previewRecord(),
                                 {store.counterStates(), true, QDateTime()});
}

void ElementPart::write(const document::Json& patch) {
  if (!patch.is_object() || patch.empty()) return;
  const document::LabelElement* current = element();
  // A value typed again, or a patch the element already satisfies, is not a change.
  if (!current || document::applyElementPatch(*current, patch) == *current) return;
  context_.store.updateElement(elementId_, patch);
}

}  // namespace kestrel::ui
