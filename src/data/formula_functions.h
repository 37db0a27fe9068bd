// The function table of the formula language: each function's canonical name, aliases, group,
// signature text, argument counts, texts for the function browser and its implementation.
// Lookup is case-insensitive over names and aliases.
//
// Functions are registered by group, each group in a file of its own with a
// registerXxxFunctions(FormulaFunctionTable&) entry that standardFormulaFunctions() calls.
// An implementation receives a FormulaCall: for ordinary functions every argument is already
// evaluated (left to right); for lazy ones (the conditionals) call.argument(i) evaluates argument
// i on first use. Implementations convert with formula_value.h and throw FormulaError on failure.
#pragma once

#include "data/formula_value.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace kestrel::data {

class FormulaScope;
struct FormulaFunction;

class FormulaCall {
 public:
  virtual ~FormulaCall() = default;

  // Number of arguments written (empty arguments count).
  virtual int count() const = 0;
  // Argument i; an index past the written arguments gives an empty value. For lazy functions the
  // argument is evaluated on first request and remembered. Throws FormulaError.
  virtual FormulaValue argument(int index) = 0;
  virtual const FormulaFunction& function() const = 0;
  virtual FormulaScope& scope() = 0;
  // The evaluation's clock (the scope's), for TODAY, NOW and dates without a year.
  virtual QDateTime currentDateTime() = 0;
};

using FormulaImplementation = std::function<FormulaValue(FormulaCall&)>;

inline constexpr int kFormulaUnlimitedArguments = -1;

struct FormulaFunction {
  QString name;         // canonical, upper case: "IF"
  QStringList aliases;  // "COALESCE", "IFEMPTY" …
  QString group;        // one of formulaFunctionGroups()
  QString signature;  // "IF(条件, 成立时, [不成立时])", shown to users and in count messages
  int minArguments = 0;
  int maxArguments = kFormulaUnlimitedArguments;
  bool lazy = false;  // arguments evaluated only when the implementation asks
  QString description;
  QString example;        // optional
  QString exampleResult;  // optional
  FormulaImplementation implementation;
};

// The groups in display order: "日期时间", "文本", "数字", "校验位", "条件", "条码".
const QStringList& formulaFunctionGroups();

class FormulaFunctionTable {
 public:
  FormulaFunctionTable() = default;

  // Registers a function under its name and aliases. Returns false, registering nothing, when
  // one of them (case-insensitively) is already taken or the function has no name.
  bool add(FormulaFunction function);

  // By name or alias, any letter case; nullptr when there is none. Pointers stay valid for the
  // table's lifetime.
  const FormulaFunction* find(const QString& name) const;

  // In registration order.
  const std::vector<std::shared_ptr<const FormulaFunction>>& functions() const {
    return functions_;
  }

 private:
  std::vector<std::shared_ptr<const FormulaFunction>> functions_;
  QHash<QString, const FormulaFunction*> byName_;  // upper-cased names and aliases
};

// Adds the eager (not lazy) functions of one group: the shape every group file registers with.
class FormulaGroupRegistrar {
 public:
  FormulaGroupRegistrar(FormulaFunctionTable& table, QString group)
      : table_(table), group_(std::move(group)) {}

  void operator()(QString name, QStringList aliases, QString signature, int min, int max,
                  QString description, QString example, QString exampleResult,
                  FormulaImplementation implementation) const {
    table_.add({.name = std::move(name),
                .aliases = std::move(aliases),
                .group = group_,
                .signature = std::move(signature),
                .minArguments = min,
                .maxArguments = max,
                .lazy = false,
                .description = std::move(description),
                .example = std::move(example),
                .exampleResult = std::move(exampleResult),
                .implementation = std::move(implementation)});
  }

 private:
  FormulaFunctionTable& table_;
  QString group_;
};

// The complete built-in table, built once and then only read (safe to share between threads).
const FormulaFunctionTable& standardFormulaFunctions();

// Group registrations; each lives in its own formula_functions_<group>.cpp.
void registerDateFunctions(FormulaFunctionTable& table);
void registerTextFunctions(FormulaFunctionTable& table);
void registerNumberFunctions(FormulaFunctionTable& table);
void registerCheckFunctions(FormulaFunctionTable& table);
void registerConditionFunctions(FormulaFunctionTable& table);
void registerBarcodeFunctions(FormulaFunctionTable& table);

}  // namespace kestrel::data
