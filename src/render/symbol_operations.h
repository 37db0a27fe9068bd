// The symbol picker's edits as engine operations: inserting a symbol (with its caption
// text) and replacing the symbol of an element, both through the document store.
#pragma once

#include "document/document_store.h"
#include "document/element_factory.h"
#include "document/label_template.h"
#include "document/string_map.h"

#include <optional>

namespace kestrel::render {

// What the element factory needs to know of a library symbol (name, aspect ratio, default
// height); nothing for an unknown id. Handed to document builders, which do not see the library.
std::optional<document::SymbolInfo> symbolFactoryInfo(const QString& symbolId);

struct SymbolInsertion {
  QList<document::LabelElement> elements;  // the symbol, then its caption when there is one
  document::StringMap sampleDefaults;      // variable defaults the caption brings
};

// What inserting `symbolId` into `tpl` adds; nothing for an unknown id.
std::optional<SymbolInsertion> planSymbolInsertion(const document::LabelTemplate& tpl,
                                                   const QString& symbolId, bool withCaption);
// Adds the symbol (and caption) as one undo step and selects them. False for an unknown id.
bool insertSymbol(document::DocumentStore& store, const QString& symbolId, bool withCaption);

// The patch that turns a symbol element into `newSymbolId`: same height, width from the new
// aspect ratio, the new name when the element still carried the old symbol's name. Nothing
// when the element is not a symbol or the id is unknown.
std::optional<document::Json> planSymbolReplacement(const document::LabelElement& element,
                                                    const QString& newSymbolId);
bool replaceSymbol(document::DocumentStore& store, const QString& elementId,
                   const QString& newSymbolId);

}  // namespace kestrel::render
