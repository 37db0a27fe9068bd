// Symbol insertion and replacement.
#include "render/symbol_operations.h"

#include "data/placeholder.h"
#include "document/element_factory.h"
#include "document/json_number.h"
#include "render/symbol_library.h"

#include <algorithm>
#include <cmath>

namespace kestrel::render {

using document::Json;
using document::roundTo100th;

namespace {

// Qt's toStdString yields UTF-8, so the Json values here hold UTF-8 text, names in Chinese
// included.
std::string utf8(const QString& text) {
  return text.toStdString();
}

}  // namespace

// Copies name, aspect() and default height h from the library entry, so the element factory can
// size a symbol without seeing the library.
std::optional<document::SymbolInfo> symbolFactoryInfo(const QString& symbolId) {
  const SymbolDef* def = getSymbol(symbolId);
  if (!def) return std::nullopt;
  return document::SymbolInfo{def->name, def->aspect(), def->h};
}

std::optional<SymbolInsertion> planSymbolInsertion(const document::LabelTemplate& tpl,
                                                   const QString& symbolId, bool withCaption) {
  const SymbolDef* def = getSymbol(symbolId);
  // An unknown id stops here, before any name is made unique or any element is built.
  if (!def) return std::nullopt;
  SymbolInsertion plan;
  // Only the name, the id and black ink are overridden; the factory supplies position and size
  // from symbolFactoryInfo, which looks the same id up again.
  const Json symbolOverrides{{"name", utf8(document::uniqueElementName(tpl, def->name))},
                             {"symbolId", utf8(def->id)},
                             {"color", "#000000"}};
  const document::LabelElement symbol = document::makeElement(
      document::ElementType::Symbol, symbolOverrides, symbolFactoryInfo(def->id));
  plan.elements.append(symbol);

  // A caption needs both the caller's request and a caption in the library entry; otherwise the
  // plan holds the symbol alone.
  if (withCaption && def->caption) {
    const SymbolCaption& caption = *def->caption;
    const double h = symbol.h;
    // The caption box is at least 4.5 tall and centred on the symbol's middle, 1.2 right of its
    // right edge, 24 wide unless the caption gives a positive width. For h = 3: e = 4.5 and y =
    // symbol.y + 1.5 - 2.25, so the caption starts 0.75 above the symbol.
    const double e = std::max(h, 4.5);
    // h × 1.4 clamped to [6, 11] and rounded to tenths: h = 5 gives 7, h = 3 gives 4.2 and so 6, h
    // = 10 gives 14 and so 11.
    const double fontSize = std::round(std::min(11.0, std::max(6.0, h * 1.4)) * 10) / 10;
    // Both names are made unique against the label as it was, so a caption may share its
    // symbol's name (批号 beside 批号), as the picker has always named them.
    const Json textOverrides{{"name", utf8(document::uniqueElementName(tpl, caption.name))},
                             {"x", roundTo100th(symbol.x + symbol.w + 1.2)},
                             {"y", roundTo100th(symbol.y + h / 2 - e / 2)},
                             {"w", caption.w > 0 ? caption.w : 24},
                             {"h", e},
                             {"text", utf8(caption.text)},
                             {"fontSize", fontSize},
                             {"vAlign", "middle"}};
    plan.elements.append(document::makeElement(document::ElementType::Text, textOverrides));
    const QList<data::Placeholder> placeholders = data::parsePlaceholders(caption.text);
    // A default is recorded only for exactly one placeholder with a non-empty name and a non-empty
    // sample; a caption with two placeholders brings none.
    if (placeholders.size() == 1 && !caption.sample.isEmpty() &&
        !placeholders.first().name().isEmpty())
      plan.sampleDefaults.set(placeholders.first().name(), caption.sample);
  }
  return plan;
}

bool insertSymbol(document::DocumentStore& store, const QString& symbolId, bool withCaption) {
  // The plan is built against the store's current label, so both names are made unique against
  // what is there now.
  const auto plan = planSymbolInsertion(store.current(), symbolId, withCaption);
  if (!plan) return false;
  // Elements and sample defaults go to the store in one call.
  store.addElements(plan->elements, plan->sampleDefaults);
  return true;
}

std::optional<Json> planSymbolReplacement(const document::LabelElement& element,
                                          const QString& newSymbolId) {
  const document::SymbolProps* props = element.symbol();
  const SymbolDef* next = getSymbol(newSymbolId);
  // Fails when the element is not a symbol or the new id is unknown; the element is then left as
  // it was.
  if (!props || !next) return std::nullopt;
  // Height is kept and no x or y is sent, so the symbol keeps its top-left and only the width
  // follows the new aspect: h = 10 with aspect 1.5 gives w = 15.
  Json patch{{"symbolId", utf8(next->id)}, {"w", roundTo100th(element.h * next->aspect())}};
  const SymbolDef* previous = getSymbol(props->symbolId);
  // The name is replaced when the old id is no longer in the library or when the element still
  // carries the old library name; a name the user changed is kept. next->name is used as it
  // stands.
  if (!previous || element.name == previous->name) patch["name"] = utf8(next->name);
  return patch;
}

bool replaceSymbol(document::DocumentStore& store, const QString& elementId,
                   const QString& newSymbolId) {
  // An unknown element id returns false without touching the store.
  const document::LabelElement* element = store.current().findElement(elementId);
  if (!element) return false;
  const auto patch = planSymbolReplacement(*element, newSymbolId);
  if (!patch) return false;
  store.updateElement(elementId, *patch);
  return true;
}

}  // namespace kestrel::render
