// Variable rename across a template.
#include "data/variable_rename.h"

#include "data/formula_language.h"
#include "data/placeholder.h"

#include <QSet>

namespace kestrel::data {

using document::LabelElement;
using document::LabelTemplate;

// Each of the four characters is removed wherever it occurs, and the result is then trimmed, so "
// {{批号}}\n" becomes "批号".
QString cleanVariableName(const QString& name) {
  QString clean = name;
  for (QChar c : u"{}\r\n") clean.remove(c);
  return clean.trimmed();
}

namespace {

// A pair whose cleaned from-name or to-name is empty, or whose two names are equal, is dropped. A
// template renamed with only such pairs is returned unchanged.
QHash<QString, QString> cleanPairs(const RenamePairs& pairs) {
  QHash<QString, QString> renames;
  for (const auto& [rawFrom, rawTo] : pairs) {
    const QString from = cleanVariableName(rawFrom);
    const QString to = cleanVariableName(rawTo);
    if (from.isEmpty() || to.isEmpty() || from == to) continue;
    renames.insert(from, to);  // a later pair for the same name wins
  }
  return renames;
}

// Rules are rejoined with " | ", so a rewritten "{{a|upper}}" becomes "{{b | upper}}". This
// function is reached only for placeholders that actually change, so untouched ones keep their
// spacing.
QString withRules(const QString& head, const Placeholder& p) {
  QString out = QStringLiteral("{{") + head;
  if (!p.ruleList.isEmpty()) out += QStringLiteral(" | ") + p.ruleList.join(QStringLiteral(" | "));
  return out + QStringLiteral("}}");
}

// Every key renamed at once from the original map, so a swap (A to B, B to A) or a chain (A to
// B, B to C) keeps every value. A name that stays keeps its value over one renamed onto it;
// among renamed keys landing on one name the first in map order wins. Order is kept.
document::StringMap renameKeys(const document::StringMap& original,
                               const QHash<QString, QString>& renames) {
  QSet<QString> staying;
  for (const auto& [key, value] : original) {
    if (!renames.contains(key)) staying.insert(key);
  }
  document::StringMap renamed;
  for (const auto& [key, value] : original) {
    const auto target = renames.constFind(key);
    if (target == renames.constEnd()) {
      renamed.set(key, value);
    } else if (!staying.contains(*target) && !renamed.contains(*target)) {
      renamed.set(*target, value);
    }
  }
  return renamed;
}

}  // namespace

QString renameInContent(const QString& content, const QHash<QString, QString>& renames) {
  const QList<Placeholder> placeholders = parsePlaceholders(content);
  // With no placeholders or no renames, the content comes back as the same string. Otherwise, text
  // between placeholders is copied verbatim.
  if (placeholders.isEmpty() || renames.isEmpty()) return content;
  QString out;
  qsizetype cursor = 0;
  for (const Placeholder& p : placeholders) {
    out += content.mid(cursor, p.start - cursor);
    QString replacement = content.mid(p.start, p.length);
    if (p.isExpression()) {
      const QString expr = p.expression();
      const QString renamed = renameFormulaVariables(expr, renames);
      // An expression is rebuilt only when renaming changed it, so an expression that uses no
      // renamed variable keeps its exact spelling.
      if (renamed != expr) replacement = withRules(QStringLiteral("=") + renamed, p);
    } else if (auto it = renames.constFind(p.head); it != renames.constEnd()) {
      replacement = withRules(*it, p);
    }
    out += replacement;
    cursor = p.start + p.length;
  }
  out += content.mid(cursor);
  return out;
}

LabelTemplate renameVariables(const LabelTemplate& tpl, const RenamePairs& pairs, bool* changed) {
  if (changed) *changed = false;
  const QHash<QString, QString> renames = cleanPairs(pairs);
  if (renames.isEmpty()) return tpl;

  LabelTemplate out = tpl;
  bool anyChange = false;

  for (LabelElement& e : out.elements) {
    if (const auto content = e.content()) {
      // The names are taken before the rewrite, so that the checks below can compare against the
      // element's original variables.
      const QStringList used = namesUsed(*content);
      const QString rewritten = renameInContent(*content, renames);
      const bool rewrote = rewritten != *content;
      if (rewrote) {
        e.setContent(rewritten);
        anyChange = true;
      }
      if (auto own = renames.constFind(e.name); own != renames.constEnd()) {
        // The element's name follows its rename in two cases: when the content uses exactly one
        // variable and that variable is renamed to the same target, or when the content was
        // rewritten and its first variable shares the element's name. For example, an element "批号"
        // holding "{{批号}}", renamed 批号→批次, is then named "批次".
        const bool onlyVariableFollows = used.size() == 1 && renames.value(used.first()) == *own;
        const bool namedAfterFirst = rewrote && !used.isEmpty() && used.first() == e.name;
        if (onlyVariableFollows || namedAfterFirst) e.name = *own;
      }
    }
    if (!e.showIf.isEmpty()) {
      const QString renamed = renameFormulaVariables(e.showIf, renames);
      if (renamed != e.showIf) {
        e.showIf = renamed;
        anyChange = true;
      }
    }
  }

  for (auto& f : out.formulas) {
    const QString expr = renameFormulaVariables(f.expr, renames);
    if (expr != f.expr) {
      f.expr = expr;
      anyChange = true;
    }
    if (auto it = renames.constFind(f.name); it != renames.constEnd()) {
      f.name = *it;
      anyChange = true;
    }
  }

  for (auto& c : out.counters) {
    if (auto it = renames.constFind(c.name); it != renames.constEnd()) {
      c.name = *it;
      anyChange = true;
    }
    if (auto it = renames.constFind(c.resetBy); it != renames.constEnd()) {
      c.resetBy = *it;
      anyChange = true;
    }
  }

  // When no content, condition, calculated field or counter used a from-name, the original
  // template is returned as is. Any defaults or mapping keyed by a from-name are then left
  // untouched too.
  if (!anyChange) return tpl;

  // Keys are renamed from tpl's maps, which are not yet rewritten, so every rename reads the
  // original values.
  out.variableDefaults = renameKeys(tpl.variableDefaults, renames);
  out.mapping = renameKeys(tpl.mapping, renames);
  if (changed) *changed = true;
  return out;
}

}  // namespace kestrel::data
