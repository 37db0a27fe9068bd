// The main window's texts in Chinese (the default) and English, looked up by key. A key the
// English table lacks falls back to Chinese; "{name}" placeholders are filled from a map.
#pragma once

#include "document/message_table.h"

namespace kestrel::ui::text {
// The generic table machinery lives with the engine (document/message_table.h) so engine
// texts and window texts share one lookup; these names keep the window's spelling.
using kestrel::document::fillPlaceholders;
using kestrel::document::Language;
using kestrel::document::languageCode;
using kestrel::document::languageFromCode;
using kestrel::document::MessageEntry;
using kestrel::document::MessageTable;
using kestrel::document::Values;

// The main window's table: its own texts and those of every panel and window (message_areas.h).
const MessageTable& mainWindowMessages();

// The window's current language and lookups against the main window's table.
class Messages {
 public:
  explicit Messages(Language language = Language::Zh) : language_(language) {}

  Language language() const { return language_; }
  void setLanguage(Language language) { language_ = language; }

  QString operator()(QStringView key, const Values& values = {}) const {
    return mainWindowMessages().lookup(language_, key, values);
  }

 private:
  Language language_;
};

}  // namespace kestrel::ui::text
