// What choosing another symbology for a barcode element changes besides its kind: the
// readable line goes off for 2D codes, a bar code becoming a 2D code turns square, and a
// GS1-128 content is stored in its bracketed form so the user sees what is encoded.
#pragma once

#include "data/label_row.h"
#include "document/label_template.h"

#include <optional>

namespace kestrel::render {

struct CodeKindChange {
  document::Json patch = document::Json::object();  // for the element; empty when unchanged
  // A variable default to store after the patch (the GS1 form of a single placeholder).
  std::optional<QPair<QString, QString>> variableDefault;
};

// The change for switching `element` to `kind`, with contents resolved for `row` (the
// preview row; nothing uses the defaults).
CodeKindChange codeKindChange(const document::LabelElement& element, const QString& kind,
                              const document::LabelTemplate& tpl,
                              const std::optional<data::LabelRowRecord>& row);

}  // namespace kestrel::render
