/*
 * Turns an import result into the open document. It derives a template name from the source file
 * name and builds a template from the result's size, elements and defaults. It then either
 * replaces the document with that template or appends the elements to the open label, and returns
 * a status line with the element count.
 */
#include "import/import_commit.h"

#include "document/element_factory.h"

#include <QFileInfo>

namespace kestrel::import {

QString importTemplateName(const QString& fileName, const QString& extension) {
  QString base = QFileInfo(fileName).fileName();
  if (extension.isEmpty()) {
    const qsizetype dot = base.lastIndexOf(u'.');
    // dot > 0 keeps a name that only starts with a dot, such as ".hidden", whole. "label.v2.pdf"
    // becomes "label.v2".
    if (dot > 0) base = base.left(dot);
  } else if (base.endsWith(extension, Qt::CaseInsensitive)) {
    // Only a matching suffix is chopped: "A.PDF" with ".pdf" gives "A", while "A.png" stays as it
    // is.
    base.chop(extension.size());
  }
  base = base.trimmed();
  return base.isEmpty() ? QStringLiteral("导入的标签") : base;
}

document::LabelTemplate templateFromImport(const ImportResult& result, const QString& name) {
  document::LabelTemplate tpl = document::newTemplate(result.widthMm, result.heightMm);
  tpl.name = name;
  tpl.elements = result.elements;
  for (const auto& [variable, value] : result.defaults) tpl.variableDefaults.set(variable, value);
  return tpl;
}

QString commitAsNewTemplate(document::DocumentStore& store, const ImportResult& result,
                            const QString& name, const QString& sourceWord) {
  store.newTemplate(templateFromImport(result, name));
  return QStringLiteral("已从") + sourceWord + QStringLiteral("导入 ") +
         QString::number(result.elements.size()) + QStringLiteral(" 个组件");
}

QString commitByAppending(document::DocumentStore& store, const ImportResult& result) {
  store.addElements(result.elements, result.defaults);
  return QStringLiteral("已追加 ") + QString::number(result.elements.size()) +
         QStringLiteral(" 个组件");
}

}  // namespace kestrel::import
