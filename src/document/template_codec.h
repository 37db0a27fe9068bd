// The one codec between document values and their JSON form, used by template files, the
// session, the library and template packs. Keys the model does not define are kept.
#pragma once

#include "document/label_template.h"

namespace kestrel::document {

Json elementToJson(const LabelElement& element);
// Reads one element; nothing for a non-object. A missing id gets a fresh one; missing or
// wrongly typed keys take the factory defaults.
std::optional<LabelElement> elementFromJson(const Json& json);
// Overlays the members of `patch` on an element: known keys with a value of the right type
// set the field, other keys are kept as unknown members, null removes optional and unknown
// members. `id` and `type` are not changed by a patch.
LabelElement applyElementPatch(const LabelElement& element, const Json& patch);

Json labelSizeToJson(const LabelSize& label);
LabelSize labelSizeFromJson(const Json& json);
Json sheetToJson(const SheetLayout& sheet);
// Reads the stored sheet as it is (numeric texts read as numbers, missing values as the
// normalisation defaults); clamping and migration are the sheet normalisation's job.
SheetLayout sheetFromJson(const Json& json);
Json mediaToJson(const MediaSettings& media);
MediaSettings mediaFromJson(const Json& json, const MediaSettings& base = {});
Json formulaToJson(const Formula& formula);
std::optional<Formula> formulaFromJson(const Json& json);
Json counterToJson(const Counter& counter);
// Normalises a stored counter definition; nothing when its name is empty.
std::optional<Counter> counterFromJson(const Json& json);
Json stringMapToJson(const StringMap& map);
StringMap stringMapFromJson(const Json& json);

Json templateToJson(const LabelTemplate& tpl);
// Reads a template object (the caller has checked it is one and removed `data`).
LabelTemplate templateFromJson(const Json& json);

QString toQString(const Json& stringValue);
std::string toStd(const QString& text);

}  // namespace kestrel::document
