// The language choice lives in the platform's per-user settings (QSettings), key "locale".
#include "ui/text/language_setting.h"

#include <QSettings>

namespace kestrel::ui::text {
namespace {

QSettings userSettings() {
  return QSettings(QSettings::UserScope, QStringLiteral("Kestrel"), QStringLiteral("Kestrel"));
}

const QString kLocaleKey = QStringLiteral("locale");

}  // namespace

Language loadLanguage() {
  const QString code = userSettings().value(kLocaleKey).toString();
  return languageFromCode(code).value_or(Language::Zh);
}

void saveLanguage(Language language) {
  userSettings().setValue(kLocaleKey, languageCode(language));
}

}  // namespace kestrel::ui::text
