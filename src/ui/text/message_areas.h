// The texts of each panel and window live beside their area in a table of their own
// (messages_<area>.cpp); the main window's table joins them, so one lookup serves every
// widget and a key used by two areas is caught by the message tests.
#pragma once

#include "ui/text/messages.h"

#include <span>

namespace kestrel::ui::text {

// Canvas, rulers and the editor keys.
std::span<const MessageEntry> canvasMessages();
// Properties panel, layers list, sheet layout section.
std::span<const MessageEntry> propertiesMessages();
// Data panel, calculated-field and counter editors.
std::span<const MessageEntry> dataPanelMessages();
// Print and export dialog.
std::span<const MessageEntry> printMessages();

}  // namespace kestrel::ui::text
