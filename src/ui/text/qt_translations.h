// Qt's own texts (file dialogs, the buttons of message boxes, context menus of text fields)
// follow the interface language, so a Chinese window never shows "Look in" or "OK".
#pragma once

#include "ui/text/messages.h"

namespace kestrel::ui::text {

// Installs Qt's translation for `language` on the application, replacing the one installed
// before. English needs none. Returns false when Qt's translation file is missing (the texts
// then stay English).
bool applyQtTranslations(Language language);

}  // namespace kestrel::ui::text
