// The interface language the user chose, remembered per user outside the JSON stores (the
// stores belong to the documents and jobs; the language belongs to the desktop account).
#pragma once

#include "ui/text/messages.h"

namespace kestrel::ui::text {

// Chinese when nothing (or something unknown) was stored.
Language loadLanguage();
void saveLanguage(Language language);

}  // namespace kestrel::ui::text
