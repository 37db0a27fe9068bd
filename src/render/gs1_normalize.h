// GS1-128 contents as users type them, turned into the bracketed element string the encoder
// takes, with the check digits of keys (SSCC, GTIN) completed or corrected.
#pragma once

#include <QString>

namespace kestrel::render {

// Returns the bracketed form, "(01)06901234567892(10)ABC"; the trimmed input when it cannot be
// parsed; the input itself when it still holds a placeholder.
QString normalizeGs1(const QString& content);

}  // namespace kestrel::render
