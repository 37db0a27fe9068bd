// Qt's translation catalogue for the interface language.
#include "ui/text/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace kestrel::ui::text {

bool applyQtTranslations(Language language) {
  static QPointer<QTranslator> installed;
  auto* app = QCoreApplication::instance();
  if (!app) return false;
  if (installed) {
    QCoreApplication::removeTranslator(installed);
    delete installed;
  }
  if (language != Language::Zh) return true;
  // Only the catalogue changes; number formats keep the process locale.
  const QLocale locale(QLocale::Chinese, QLocale::China);
  auto* translator = new QTranslator(app);
  if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  installed = translator;
  return true;
}

}  // namespace kestrel::ui::text
