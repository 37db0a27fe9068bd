// Templates name Windows font families ("微软雅黑", "Arial", …); every program maps them to the
// faces installed here at start-up, so a label renders the same on every machine.
#pragma once

namespace kestrel::render {

// Idempotent; needs a QGuiApplication.
void installFontSubstitutions();

}  // namespace kestrel::render
