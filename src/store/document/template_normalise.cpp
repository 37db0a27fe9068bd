// Template normalisation: a bar code and a 2D code never share one variable (their sample
// contents and columns differ), and the sheet is always in its normal form.
#include "document/template_normalise.h"

#include "data/placeholder.h"
#include "data/variable_rename.h"
#include "document/element_factory.h"
#include "document/identifiers.h"
#include "document/sheet_layout.h"

#include <QSet>

namespace kestrel::document {

namespace {

// A shared variable with one of these names stays with the 2D codes, and the bar codes move away.
const QSet<QString>& twoDimensionalNames() {
  static const QSet<QString> names = {QStringLiteral("二维码"), QStringLiteral("qr"),
                                      QStringLiteral("qrcode"), QStringLiteral("二维码内容")};
  return names;
}

// The counterpart: a shared variable with one of these names stays with the bar codes.
const QSet<QString>& oneDimensionalNames() {
  static const QSet<QString> names = {QStringLiteral("条码"), QStringLiteral("条形码"),
                                      QStringLiteral("barcode"), QStringLiteral("code128")};
  return names;
}

// Every element outside the group counts, text included, so a text field using the name keeps it
// taken.
bool usedOutside(const LabelTemplate& tpl, const QSet<QString>& group, const QString& name) {
  for (const auto& e : tpl.elements) {
    if (group.contains(e.id)) continue;
    if (const auto content = e.content(); content && data::namesUsed(*content).contains(name))
      return true;
  }
  return false;
}

bool usedAnywhere(const LabelTemplate& tpl, const QString& name) {
  return usedOutside(tpl, {}, name);
}

// Moves the elements of `group` from variable `from` to a new variable based on `base`.
void moveGroup(LabelTemplate& tpl, const QSet<QString>& group, const QString& from,
               const QString& base, const QString& sample) {
  // Takes the first name free outside the group: base, then base2, base3 and so on; a name only
  // the group itself uses counts as free.
  QString to = base;
  for (int n = 2; usedOutside(tpl, group, to); ++n) to = base + QString::number(n);
  const QHash<QString, QString> renames = {{from, to}};
  for (auto& e : tpl.elements)
    if (group.contains(e.id)) e.setContent(data::renameInContent(*e.content(), renames));
  // The new variable inherits the old default, or the sample when the old one had none, and the
  // old column mapping.
  tpl.variableDefaults.set(to, tpl.variableDefaults.get(from).value_or(sample));
  if (const auto column = tpl.mapping.get(from)) tpl.mapping.set(to, *column);
  // The old variable's default and mapping are dropped only when no element uses it any more.
  if (!usedAnywhere(tpl, from)) {
    tpl.variableDefaults.remove(from);
    tpl.mapping.remove(from);
  }
}

// Gathers the variable names that code elements use, in first-seen order, then for each name sorts
// its code users into 1D and 2D and moves one group to a new variable.
bool splitCodeVariables(LabelTemplate& tpl) {
  // The names each code element uses, parsed once: a template with thousands of code variables
  // would otherwise parse every code's content again for every name.
  QList<QSet<QString>> used(tpl.elements.size());
  // Refreshes the cached name set of element i; elements that are not codes cache an empty set.
  const auto index = [&](qsizetype i) {
    const auto& e = tpl.elements[i];
    if (!e.barcode()) {
      used[i].clear();
      return;
    }
    const QStringList list = data::namesUsed(e.barcode()->value);
    used[i] = QSet<QString>(list.cbegin(), list.cend());
  };
  QStringList names;
  QSet<QString> seen;
  for (qsizetype i = 0; i < tpl.elements.size(); ++i) {
    index(i);
    const auto& e = tpl.elements[i];
    if (e.barcode())
      for (const QString& n : data::namesUsed(e.barcode()->value))
        if (!seen.contains(n)) {
          seen.insert(n);
          names.append(n);
        }
  }

  bool changed = false;
  for (const QString& name : names) {
    QSet<QString> oneD, twoD;
    for (qsizetype i = 0; i < tpl.elements.size(); ++i) {
      const auto& e = tpl.elements[i];
      if (!e.barcode() || !used[i].contains(name)) continue;
      (isTwoDimensionalCode(e) ? twoD : oneD).insert(e.id);
    }
    const bool nameIs2D = twoDimensionalNames().contains(name);
    const bool nameIs1D = oneDimensionalNames().contains(name);
    const QSet<QString>* moved = nullptr;
    // When both kinds share a name, the name decides: a 2D name moves the bar codes, any other
    // name moves the 2D codes, so a shared "sku" leaves the bar codes on "sku".
    if (!oneD.isEmpty() && !twoD.isEmpty()) {
      if (nameIs2D) {
        moveGroup(tpl, oneD, name, QStringLiteral("条码"), sampleBarcodeValue());
        moved = &oneD;
      } else {
        moveGroup(tpl, twoD, name, QStringLiteral("二维码"), sampleWebAddress());
        moved = &twoD;
      }
    } else if (!twoD.isEmpty() && nameIs1D) {
      moveGroup(tpl, twoD, name, QStringLiteral("二维码"), sampleWebAddress());
      moved = &twoD;
    } else if (!oneD.isEmpty() && nameIs2D) {
      moveGroup(tpl, oneD, name, QStringLiteral("条码"), sampleBarcodeValue());
      moved = &oneD;
    } else {
      continue;
    }
    // Only the moved elements changed their content.
    for (qsizetype i = 0; i < tpl.elements.size(); ++i)
      if (moved->contains(tpl.elements[i].id)) index(i);
    changed = true;
  }
  return changed;
}

}  // namespace

// Works on a copy and returns the original value when neither step changed anything; *changed is
// written only when a pointer is given.
LabelTemplate normaliseTemplate(const LabelTemplate& tpl, bool* changed) {
  LabelTemplate out = tpl;
  bool any = splitCodeVariables(out);
  const SheetLayout sheet = normaliseSheet(out.sheet);
  if (!(sheet == out.sheet)) {
    out.sheet = sheet;
    any = true;
  }
  if (changed) *changed = any;
  return any ? out : tpl;
}

LabelTemplate touchTemplate(const LabelTemplate& tpl) {
  LabelTemplate out = tpl;
  out.updatedAt = nowTimestamp();
  return out;
}

}  // namespace kestrel::document
