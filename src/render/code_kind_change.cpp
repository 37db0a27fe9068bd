// Symbology changes of barcode elements.
#include "render/code_kind_change.h"

#include "data/placeholder.h"
#include "data/substitution.h"
#include "document/template_codec.h"
#include "render/gs1_normalize.h"

namespace kestrel::render {

using document::Json;

namespace {

// The variable of a content that is nothing but one named placeholder.
std::optional<QString> soleVariable(const QString& content) {
  // Only a content that is exactly one placeholder, not an expression, starting at 0 and covering
  // the whole string, yields a name. Any surrounding text, or a second placeholder, gives nothing.
  const QList<data::Placeholder> placeholders = data::parsePlaceholders(content);
  if (placeholders.size() != 1) return std::nullopt;
  const data::Placeholder& p = placeholders.first();
  if (p.isExpression() || p.start != 0 || p.length != content.size()) return std::nullopt;
  return p.name();
}

}  // namespace

CodeKindChange codeKindChange(const document::LabelElement& element, const QString& kind,
                              const document::LabelTemplate& tpl,
                              const std::optional<data::LabelRowRecord>& row) {
  CodeKindChange change;
  const auto* code = element.barcode();
  // A non-barcode element or an unchanged kind returns an empty patch and no variable default.
  if (!code || code->kind == kind) return change;
  change.patch["kind"] = document::toStd(kind);
  const bool was2D = document::isTwoDimensionalKind(code->kind);
  const bool is2D = document::isTwoDimensionalKind(kind);
  // Written only when the readable line is on, so the patch stays empty when nothing changes.
  if (is2D && code->showText) change.patch["showText"] = false;
  // Squares only on a bar-to-2D switch, using the width as the side; a 2D-to-2D switch keeps the
  // height.
  if (is2D && !was2D && element.h != element.w) change.patch["h"] = element.w;

  if (kind == u"gs1-128") {
    // Placeholders are resolved for the preview row first, so normalisation sees the data actually
    // printed.
    const QString resolved = data::substitute(code->value, tpl, row).trimmed();
    const QString bracketed = normalizeGs1(resolved);
    // Rewrites only when normalisation produced bracketed AIs and changed the text. A sole
    // placeholder keeps its placeholder, and its variable's default gets the bracketed form.
    // Content that mixes placeholders with text is left alone, since no single value could be
    // written back.
    if (bracketed.contains(u'(') && bracketed != resolved) {
      if (const auto variable = soleVariable(code->value))
        change.variableDefault = qMakePair(*variable, bracketed);
      else if (data::parsePlaceholders(code->value).isEmpty())
        change.patch["value"] = document::toStd(bracketed);
    }
  }
  return change;
}

}  // namespace kestrel::render
