// The one-character marks that stand for an element's type in lists: text "T", 2D code "▦",
// bar code "▥", image "▣", line "―", rectangle "▭", ellipse "○", symbol "✧".
#pragma once

#include "document/label_template.h"

#include <QString>

namespace kestrel::ui {

QString elementTypeMark(document::ElementType type, bool twoDimensional);
QString elementTypeMark(const document::LabelElement& element);

}  // namespace kestrel::ui
