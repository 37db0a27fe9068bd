// The built-in example labels the template library offers as starting points ("内置示例").
#pragma once

#include "document/element_factory.h"
#include "document/label_template.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace kestrel::document {

struct BuiltinExample {
  QString id;  // "builtin-product", ...
  QString libraryName;
  QString category;
  QString note;
};

// The examples in library order; the first is the product label the application starts with.
const QList<BuiltinExample>& builtinExamples();

// The library facts of a symbol by id, nothing for an unknown id. The symbol library belongs to
// the render layer, which this layer does not see; callers pass render::symbolFactoryInfo.
using SymbolLookup = std::function<std::optional<SymbolInfo>(const QString& symbolId)>;

// A new template built from the example `id` (fresh ids, element geometry rounded to 0.01 mm),
// or nothing for an unknown id. Symbol widths follow the aspect ratios `symbols` reports.
std::optional<LabelTemplate> builtinExample(const QString& id, const SymbolLookup& symbols);

}  // namespace kestrel::document
