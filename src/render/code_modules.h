// How many modules a linear code spans across its box, as the code renderer lays it out: the
// printed width of one module is the box width divided by this count. Print checks and the
// properties panel use it to size codes for a printer's dot grid.
#pragma once

#include "document/label_template.h"

#include <optional>

namespace kestrel::render {

// The symbol's width in modules (with the room the encoder keeps for EAN/UPC outside digits
// when the encoder writes the digits), for `content` resolved for one label and `humanText`
// the same content after the element's display rule. Nothing for 2D kinds, unknown kinds and
// content the symbology rejects.
std::optional<double> linearCodeModules(const document::BarcodeProps& code, const QString& content,
                                        const QString& humanText);

}  // namespace kestrel::render
