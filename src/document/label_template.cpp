// Small helpers on the document values.
#include "document/label_template.h"

#include <array>

namespace kestrel::document {

namespace {
// The order must match ElementType and the ElementProps variant, because both type() and these
// lookups use the shared index.
constexpr std::array<const char16_t*, 7> kTypeNames = {u"text", u"barcode", u"image",  u"symbol",
                                                       u"line", u"rect",    u"ellipse"};
}

// Unknown lies past the table, so it yields an empty name.
QString elementTypeName(ElementType type) {
  const auto i = static_cast<size_t>(type);
  return i < kTypeNames.size() ? QString::fromUtf16(kTypeNames[i]) : QString();
}

// The match is exact and case-sensitive.
ElementType elementTypeFromName(const QString& name) {
  for (size_t i = 0; i < kTypeNames.size(); ++i)
    if (name == QString::fromUtf16(kTypeNames[i])) return static_cast<ElementType>(i);
  return ElementType::Unknown;
}

// Elements of unknown type report their stored name, so a save writes it back unchanged.
QString LabelElement::typeName() const {
  if (const auto* u = std::get_if<UnknownProps>(&props)) return u->typeName;
  return elementTypeName(type());
}

std::optional<QString> LabelElement::content() const {
  if (const auto* t = text()) return t->text;
  if (const auto* b = barcode()) return b->value;
  return std::nullopt;
}

// For every type other than text and barcode, this does nothing.
void LabelElement::setContent(const QString& content) {
  if (auto* t = text())
    t->text = content;
  else if (auto* b = barcode())
    b->value = content;
}

// This matches substrings, so pdf417 counts as 2D here even though makeElement gives it bar-code
// geometry.
bool isTwoDimensionalKind(const QString& kind) {
  return kind.contains(u"qrcode") || kind.contains(u"datamatrix") || kind.contains(u"pdf417") ||
         kind.contains(u"aztec");
}

bool isTwoDimensionalCode(const LabelElement& element) {
  const auto* b = element.barcode();
  return b && isTwoDimensionalKind(b->kind);
}

// The pointer refers into elements and stays valid only while that list is not changed.
const LabelElement* LabelTemplate::findElement(const QString& elementId) const {
  for (const auto& e : elements)
    if (e.id == elementId) return &e;
  return nullptr;
}

// Returns -1 when no element has the id.
qsizetype LabelTemplate::indexOf(const QString& elementId) const {
  for (qsizetype i = 0; i < elements.size(); ++i)
    if (elements[i].id == elementId) return i;
  return -1;
}

}  // namespace kestrel::document
