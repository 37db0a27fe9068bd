// Cleaning the fields a model's reply sets on an element: numbers (also written as text)
// clamped against the working label size, rotations snapped to quarter turns, booleans,
// enumerations, colours, library symbols and display conditions that must parse. Nothing the
// model writes reaches an element without passing through here.
#pragma once

#include "document/label_template.h"
#include "host/json.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kestrel::assistant {

// Caps on what one reply may write, so a runaway answer cannot bloat the template.
inline constexpr int kMaxOperations = 500;
inline constexpr qsizetype kMaxContentLength = 4000;  // text, value, display rule
inline constexpr qsizetype kMaxNameLength = 64;       // element, variable and font names
inline constexpr qsizetype kMaxTemplateNameLength = 100;
inline constexpr qsizetype kMaxNoteLength = 500;

// Any JSON value as text: strings as they are, null as empty, numbers in their shortest form,
// booleans as true/false, anything else as compact JSON.
QString jsonText(const host::Json& value);

// Whether an element of `type` may have the field set by a reply (an image only its picture
// options: its content never comes from the model).
bool fieldAllowed(document::ElementType type, const std::string& field);

// The cleaned value of one field, or nothing when it is refused. `widthMm` and `heightMm` are
// the working label's size.
std::optional<host::Json> cleanField(const std::string& field, const host::Json& value,
                                     double widthMm, double heightMm);

// Braces and line breaks removed, trimmed, capped; empty when the name would break a
// placeholder ("|" anywhere, or a leading "=" that makes it a formula).
QString cleanNewVariableName(const QString& name);

// The label the change lines use for a field.
QString fieldLabel(const std::string& field);

// A value as a change line shows it: 是/否, numbers shortest, texts cut to 24 characters.
QString changeValueText(const host::Json& value);

}  // namespace kestrel::assistant
