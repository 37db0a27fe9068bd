// The formula evaluator. Failures travel as thrown FormulaErrors inside one evaluation and are
// turned into a result at evaluateFormulaExpression, so nothing escapes to the caller.
#include "data/formula_evaluator.h"

#include "data/formula_limits.h"

#include <new>
#include <optional>
#include <vector>

namespace kestrel::data {

namespace {

// One instance per evaluation, built in evaluateFormulaExpression; it walks the node tree
// recursively and keeps only a reference to the scope, so the scope must outlive it.
class Evaluator {
 public:
  explicit Evaluator(FormulaScope& scope) : scope_(scope) {}

  FormulaValue evaluate(const FormulaNode& node);
  FormulaScope& scope() { return scope_; }

 private:
  FormulaValue variable(const QString& name);
  FormulaValue call(const FormulaNode& node);
  FormulaValue chain(const FormulaNode& node);

  FormulaScope& scope_;
};

// The FormulaCall given to an implementation. It refers to the evaluator and to the node, so it is
// valid only while Evaluator::call runs. values_ holds one slot per written argument, so each
// argument is evaluated at most once, whether call() forced it for an eager function or a lazy
// implementation asked for it.
class Call final : public FormulaCall {
 public:
  Call(Evaluator& evaluator, const FormulaNode& node)
      : evaluator_(evaluator), node_(node), values_(node.children.size()) {}

  int count() const override { return int(node_.children.size()); }

  FormulaValue argument(int index) override {
    // An index past the written arguments gives the empty value and evaluates nothing.
    if (index < 0 || index >= count()) return {};
    std::optional<FormulaValue>& slot = values_[size_t(index)];
    // If evaluation throws, the slot stays empty and the FormulaError goes on up to the
    // implementation.
    if (!slot) slot = evaluator_.evaluate(node_.children[size_t(index)]);
    return *slot;
  }

  const FormulaFunction& function() const override { return *node_.function; }
  FormulaScope& scope() override { return evaluator_.scope(); }
  QDateTime currentDateTime() override { return evaluator_.scope().currentDateTime(); }

 private:
  Evaluator& evaluator_;
  const FormulaNode& node_;
  std::vector<std::optional<FormulaValue>> values_;
};

FormulaValue Evaluator::evaluate(const FormulaNode& node) {
  switch (node.kind) {
    case FormulaNode::Kind::Number:
      // Literals obey the rounding step too, so 1e999 is an overflow, not an infinity.
      return FormulaValue::number(roundFormulaNumber(node.number));
    case FormulaNode::Kind::Text:
      return FormulaValue::text(node.text);
    case FormulaNode::Kind::Boolean:
      return FormulaValue::boolean(node.boolean);
    case FormulaNode::Kind::Empty:
      return {};
    case FormulaNode::Kind::Variable:
      return variable(node.text);
    case FormulaNode::Kind::Call:
      return call(node);
    case FormulaNode::Kind::Negate:
      // Negate and Plus have exactly one operand, the front child.
      return negateFormulaValue(evaluate(node.children.front()));
    case FormulaNode::Kind::Plus:
      return plusFormulaValue(evaluate(node.children.front()));
    case FormulaNode::Kind::Chain:
      return chain(node);
  }
  // Reached only for a kind outside the enumeration; it yields the empty value.
  return {};
}

FormulaValue Evaluator::variable(const QString& name) {
  std::optional<FormulaResult> resolved = scope_.resolve(name);
  if (!resolved) throw FormulaError(undefinedFormulaVariableMessage(name));
  // The name resolved, but to a failed result: that FormulaError is rethrown unchanged.
  if (!resolved->ok()) throw resolved->error();
  return std::move(*resolved).value();
}

FormulaValue Evaluator::call(const FormulaNode& node) {
  Call call(*this, node);
  // Eager functions have every argument evaluated left to right before the implementation runs, so
  // an argument's error surfaces first. Lazy functions skip this and evaluate through argument()
  // on demand.
  if (!node.function->lazy) {
    for (int i = 0; i < call.count(); ++i) call.argument(i);
  }
  FormulaValue result = node.function->implementation(call);
  // A safety net for implementations that grow text without checking.
  if (result.isText()) ensureFormulaTextLength(result.asText().size());
  return result;
}

// Left fold over the operator list, which is one shorter than the child list: 1 - 2 - 3 is (1 - 2)
// - 3 = -4. Each right operand is evaluated just before its operator, so a failing operator stops
// the later operands from being evaluated.
FormulaValue Evaluator::chain(const FormulaNode& node) {
  FormulaValue result = evaluate(node.children.front());
  for (size_t i = 0; i < node.operators.size(); ++i) {
    const FormulaValue right = evaluate(node.children[i + 1]);
    result = applyFormulaOperator(node.operators[i], std::move(result), right);
  }
  return result;
}

}  // namespace

FormulaResult evaluateFormulaExpression(const FormulaExpression& expression, FormulaScope& scope) {
  try {
    return Evaluator(scope).evaluate(expression.root());
  } catch (const FormulaError& error) {
    return error;
  } catch (const std::bad_alloc&) {
    return FormulaError(formulaTextTooLongMessage());
  }
}

}  // namespace kestrel::data
