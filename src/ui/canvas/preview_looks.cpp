// Preview contents and opacities, resolved once per change of template, data or preview row.
#include "ui/canvas/preview_looks.h"

#include "data/label_row.h"
#include "data/substitution.h"

namespace kestrel::ui::canvas {

QHash<QString, ElementLook> previewLooks(const document::LabelTemplate& tpl,
                                         const std::optional<data::DataSource>& dataset,
                                         int previewRow, const document::Json& counterStates) {
  // One resolution context, built from the preview row and the counter states, serves every
  // element.
  data::ResolutionContext context(tpl, data::previewRowRecord(dataset, previewRow),
                                  {counterStates, true, {}});
  QHash<QString, ElementLook> looks;
  for (const auto& e : tpl.elements) {
    ElementLook look;
    // Only kinds that have content get substituted text; the others keep an empty string.
    if (const auto content = e.content()) look.content = data::substitute(*content, context);
    // Invisibility wins over the condition. A blank or whitespace-only showIf is never evaluated,
    // so the element stays fully opaque.
    if (!e.visible)
      look.opacity = kInvisibleOpacity;
    else if (!e.showIf.trimmed().isEmpty() && !data::displayCondition(e, context).shown)
      look.opacity = kHiddenByConditionOpacity;
    // Keyed by id, so an element that shares an id with an earlier one replaces its look.
    looks.insert(e.id, look);
  }
  return looks;
}

}  // namespace kestrel::ui::canvas
