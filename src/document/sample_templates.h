// Built-in example labels.
#pragma once

#include "document/label_template.h"

namespace kestrel::document {

// "示例 · 产品标签": the document the application starts with.
LabelTemplate sampleProductLabel();

}  // namespace kestrel::document
