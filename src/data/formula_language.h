// Entry points of the formula language for the rest of the program: evaluate formula text,
// list the variables it references, tell whether a name can be written bare, and rename
// variable references while keeping every other character as written.
#pragma once

#include "data/formula_error.h"
#include "data/formula_evaluator.h"
#include "data/formula_functions.h"
#include "data/formula_lexer.h"
#include "data/formula_parser.h"
#include "data/formula_scope.h"
#include "data/formula_value.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace kestrel::data {

// Parses and evaluates formula text (blanks trimmed, one leading "=" dropped).
FormulaResult evaluateFormula(const QString& formulaText, FormulaScope& scope);

// The variable names the formula references, in order of first appearance without duplicates;
// empty when the formula does not parse.
QStringList formulaReferences(const QString& formulaText);

// True for a letter or "_" followed by letters, digits and "_", that is neither a function name
// (nor alias) nor TRUE or FALSE in any letter case. Other names are written in square brackets.
bool isValidBareFormulaName(const QString& name);

// A name as it should be inserted into a formula: bare when valid, else in square brackets (in
// double braces when the name itself holds "]").
QString formulaNameReference(const QString& name);

// Renames variable references: each identifier token (bare, bracketed or in double braces) not
// directly followed by "(" whose name is a key of `renames` is replaced by
// formulaNameReference(new name). A leading "=" and blanks and all other characters stay as
// written. Text that does not tokenize is returned unchanged.
QString renameFormulaVariables(const QString& expression, const QHash<QString, QString>& renames);

}  // namespace kestrel::data
