// Windows family names mapped to the Noto CJK and Liberation faces.
#include "render/font_setup.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace kestrel::render {

void installFontSubstitutions() {
  const QString sans = QStringLiteral("Noto Sans CJK SC");
  // The serif families fall back to the sans face when Noto Serif CJK SC is not installed.
  const QString serif = QFontDatabase::hasFamily(QStringLiteral("Noto Serif CJK SC"))
                            ? QStringLiteral("Noto Serif CJK SC")
                            : sans;
  // Both the Chinese and the English name of each family map to the same face, so a template works
  // whichever name it uses.
  for (const QString& family : {QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"),
                                QStringLiteral("黑体"), QStringLiteral("SimHei")})
    QFont::insertSubstitution(family, sans);
  for (const QString& family : {QStringLiteral("宋体"), QStringLiteral("SimSun")})
    QFont::insertSubstitution(family, serif);
  // Latin families map to the metric-compatible Liberation faces.
  QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
  QFont::insertSubstitution(QStringLiteral("Helvetica"), QStringLiteral("Liberation Sans"));
  QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
}

}  // namespace kestrel::render
