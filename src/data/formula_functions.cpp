// The function table and the built-in table assembled from the group registrations.
#include "data/formula_functions.h"

namespace kestrel::data {

// Built once on first use. The order is the display order.
const QStringList& formulaFunctionGroups() {
  static const QStringList groups = {QStringLiteral("日期时间"), QStringLiteral("文本"),
                                     QStringLiteral("数字"),     QStringLiteral("校验位"),
                                     QStringLiteral("条件"),     QStringLiteral("条码")};
  return groups;
}

// The name and all aliases are upper-cased and checked before anything is inserted, so a refusal
// leaves the table unchanged. A key is refused when it is already in the table or appears twice in
// this function's own keys; IF with alias "if" is one example.
bool FormulaFunctionTable::add(FormulaFunction function) {
  if (function.name.isEmpty()) return false;
  QStringList keys = {function.name.toUpper()};
  for (const QString& alias : function.aliases) keys.append(alias.toUpper());
  for (qsizetype i = 0; i < keys.size(); ++i) {
    if (byName_.contains(keys[i]) || keys.indexOf(keys[i]) != i) return false;
  }
  // functions_ owns the entry. byName_ keeps raw pointers into it, which stay valid as long as the
  // table lives.
  auto stored = std::make_shared<const FormulaFunction>(std::move(function));
  for (const QString& key : keys) byName_.insert(key, stored.get());
  functions_.push_back(std::move(stored));
  return true;
}

const FormulaFunction* FormulaFunctionTable::find(const QString& name) const {
  return byName_.value(name.toUpper(), nullptr);
}

const FormulaFunctionTable& standardFormulaFunctions() {
  // The table is built by a lambda that runs once; static initialisation runs once even across
  // threads. On a name clash the first registration wins, and the later add's false result is
  // ignored here.
  static const FormulaFunctionTable table = [] {
    FormulaFunctionTable t;
    // One call per group file, in display order of the groups.
    registerDateFunctions(t);
    registerTextFunctions(t);
    registerNumberFunctions(t);
    registerCheckFunctions(t);
    registerConditionFunctions(t);
    registerBarcodeFunctions(t);
    return t;
  }();
  return table;
}

}  // namespace kestrel::data
