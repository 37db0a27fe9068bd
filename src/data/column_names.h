// Column-name rules shared by import, master/detail and matching: the name normalisation, the
// key column (the model number), batch-like columns (always per row) and unique names.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kestrel::data {

// Lower-case with blanks, underscores, hyphens, colons, parentheses and the brackets 【】[]
// (ASCII and full-width) removed.
QString normaliseColumnName(const QString& name);

// The first of 型号, 产品型号, 规格型号, model, 货号, ref, 目录号, sku that one of the names equals
// after normalisation; the matching name as written in `names`.
std::optional<QString> keyColumn(const QStringList& names);

// Lot, dates, quantities and serial numbers: values that differ from one print to the next.
bool isBatchLike(const QString& name);

// The first occurrence keeps its name, later ones get _2, _3 …
QStringList makeUniqueColumnNames(const QStringList& names);

}  // namespace kestrel::data
