// Element type marks.
#include "ui/data/element_type_mark.h"

namespace kestrel::ui {

// Barcode is the only type whose mark depends on `twoDimensional`; every other type ignores the
// flag. Unknown, and any value the switch does not list, falls through to "?".
QString elementTypeMark(document::ElementType type, bool twoDimensional) {
  using document::ElementType;
  switch (type) {
    case ElementType::Text:
      return QStringLiteral("T");
    case ElementType::Barcode:
      return twoDimensional ? QStringLiteral("▦") : QStringLiteral("▥");
    case ElementType::Image:
      return QStringLiteral("▣");
    case ElementType::Line:
      return QStringLiteral("―");
    case ElementType::Rect:
      return QStringLiteral("▭");
    case ElementType::Ellipse:
      return QStringLiteral("○");
    case ElementType::Symbol:
      return QStringLiteral("✧");
    case ElementType::Unknown:
      break;
  }
  return QStringLiteral("?");
}

// Works out the two-dimensional flag from the element itself through
// `document::isTwoDimensionalCode`, so callers holding an element do not pass it.
QString elementTypeMark(const document::LabelElement& element) {
  return elementTypeMark(element.type(), document::isTwoDimensionalCode(element));
}

}  // namespace kestrel::ui
