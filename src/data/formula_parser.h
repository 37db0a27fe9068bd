// The formula parser: turns formula text into an expression tree, from lowest to highest
// precedence comparison, concatenation (&), addition, multiplication, prefix signs, power (^)
// and primaries. Function names are resolved and argument counts checked while parsing.
#pragma once

#include "data/formula_error.h"
#include "data/formula_functions.h"
#include "data/formula_operators.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace kestrel::data {

struct FormulaNode {
  enum class Kind {
    Number,    // number
    Text,      // text: the string literal
    Boolean,   // boolean: TRUE or FALSE
    Empty,     // an empty function argument
    Variable,  // text: the variable's name
    Call,      // function and children (the arguments)
    Negate,    // prefix minus; children[0]
    Plus,      // prefix plus; children[0]
    Chain,     // children[0] op[0] children[1] op[1] … evaluated left to right
  };

  Kind kind = Kind::Empty;
  double number = 0;
  QString text;
  bool boolean = false;
  const FormulaFunction* function = nullptr;
  std::vector<FormulaNode> children;
  // Chain only: operators[i] joins the running result with children[i + 1]. Operators of one
  // precedence level share a chain, so long left-associative runs do not nest.
  std::vector<FormulaOperator> operators;
  int position = 1;  // 1-based character position of the node's first token
};

// A parsed formula. Cheap to copy (the tree is shared and immutable). The tree points into the
// function table it was parsed with, which must outlive it (the standard table always does).
class FormulaExpression {
 public:
  FormulaExpression(std::shared_ptr<const FormulaNode> root, QString text)
      : root_(std::move(root)), text_(std::move(text)) {}

  const FormulaNode& root() const { return *root_; }
  // The formula body that was parsed (trimmed, without the leading "=").
  const QString& text() const { return text_; }
  // The variable names the tree references, in order of first appearance, without duplicates.
  QStringList references() const;

 private:
  std::shared_ptr<const FormulaNode> root_;
  QString text_;
};

// Parses formula text: blanks trimmed, one leading "=" dropped; empty raises "公式为空".
FormulaExpected<FormulaExpression> parseFormula(
    const QString& formulaText, const FormulaFunctionTable& functions = standardFormulaFunctions());

}  // namespace kestrel::data
