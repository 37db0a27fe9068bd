// Normalisation applied to every template that is loaded, created or changed, and Touch.
#pragma once

#include "document/label_template.h"

namespace kestrel::document {

// Splits variables shared by bar codes and 2D codes, and normalises the sheet. Returns the
// same value, with *changed false, when nothing needed to change.
LabelTemplate normaliseTemplate(const LabelTemplate& tpl, bool* changed = nullptr);

// A copy with `updatedAt` set to now.
LabelTemplate touchTemplate(const LabelTemplate& tpl);

}  // namespace kestrel::document
