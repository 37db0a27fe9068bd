// New templates, new elements with their defaults and geometry, media completion and
// printer profiles.
#pragma once

#include "document/label_template.h"

namespace kestrel::document {

// The web address new 2D codes carry until the user binds them to data.
QString sampleWebAddress();
// The sample content of new bar codes.
QString sampleBarcodeValue();

LabelTemplate newTemplate(double widthMm = 60, double heightMm = 40);

// What the factory needs to know of a library symbol.
struct SymbolInfo {
  QString name;       // the library's display name
  double aspect = 1;  // width / height
  double defaultHeight = 0;
};

// A complete element of the given type; members of `overrides` win over the defaults.
LabelElement makeElement(ElementType type, const Json& overrides = Json::object(),
                         const std::optional<SymbolInfo>& symbol = std::nullopt);

MediaSettings completeMedia(const LabelTemplate& tpl);

// The naming rule: a taken name gets the smallest integer from 2 upwards appended; an empty
// name becomes "组件" first.
QString uniqueElementName(const LabelTemplate& tpl, const QString& proposed);

PrinterProfile newPrinterProfile(const QString& printerName);

}  // namespace kestrel::document
