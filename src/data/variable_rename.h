// Renaming variables throughout a template: placeholders, conditions, calculated fields,
// counters, defaults and mapping.
#pragma once

#include "document/label_template.h"

#include <QHash>
#include <QList>
#include <QPair>

namespace kestrel::data {

using RenamePairs = QList<QPair<QString, QString>>;

// Braces, carriage returns and line feeds removed, then trimmed.
QString cleanVariableName(const QString& name);

// Rewrites the placeholders of one content that use a renamed variable; everything else in
// the content stays exactly as written.
QString renameInContent(const QString& content, const QHash<QString, QString>& renames);

// The template with the pairs applied; the same value (and *changed false) when no content,
// condition, calculated field or counter used a from-name.
document::LabelTemplate renameVariables(const document::LabelTemplate& tpl,
                                        const RenamePairs& pairs, bool* changed = nullptr);

}  // namespace kestrel::data
