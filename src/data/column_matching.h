// Automatic column matching: binds each data variable to a spreadsheet column by exact name,
// then by name similarity and a table of common synonyms (品名 ↔ 名称, 批号 ↔ lot …).
#pragma once

#include "document/string_map.h"

#include <QStringList>

namespace kestrel::data {

// Similarity of two names after normalisation: 1 when equal, containment scored by length,
// else the Dice coefficient over adjacent character pairs.
double nameSimilarity(const QString& a, const QString& b);

// The synonyms listed for a variable name (compared after normalisation); empty when none.
QStringList columnSynonyms(const QString& variable);

// The mapping variable → column. Each column is taken by at most one variable; variables
// without a column scoring at least 0.5 stay unmapped.
document::StringMap autoMatchColumns(const QStringList& variables, const QStringList& columns);

}  // namespace kestrel::data
