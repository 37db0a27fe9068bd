// The formula parser: recursive descent over the lexer's tokens.
#include "data/formula_parser.h"

#include "data/formula_lexer.h"
#include "data/formula_limits.h"

#include <QSet>

#include <initializer_list>
#include <utility>

namespace kestrel::data {

namespace {

// One operator of a precedence level: the canonical token value it matches and the operator it
// produces.
struct LevelOperator {
  QStringView text;
  FormulaOperator op;
};

// Matched against token values, which the lexer already canonicalised, so "!=", "==" and
// full-width forms land here as "<>", "=" and so on.
const std::initializer_list<LevelOperator> kComparison = {
    {u"=", FormulaOperator::Equal},   {u"<>", FormulaOperator::NotEqual},
    {u"<", FormulaOperator::Less},    {u"<=", FormulaOperator::LessEqual},
    {u">", FormulaOperator::Greater}, {u">=", FormulaOperator::GreaterEqual}};
const std::initializer_list<LevelOperator> kConcat = {{u"&", FormulaOperator::Concat}};
const std::initializer_list<LevelOperator> kAdditive = {{u"+", FormulaOperator::Add},
                                                        {u"-", FormulaOperator::Subtract}};
const std::initializer_list<LevelOperator> kMultiplicative = {{u"*", FormulaOperator::Multiply},
                                                              {u"/", FormulaOperator::Divide},
                                                              {u"%", FormulaOperator::Remainder}};

// Cursor-based recursive descent. It borrows the token list and function table, which must outlive
// parsing. index_ is the next token and depth_ the current nesting.
class Parser {
 public:
  Parser(const QList<FormulaToken>& tokens, const FormulaFunctionTable& functions)
      : tokens_(tokens), functions_(functions) {}

  // Leftovers after a complete expression are an error. In "1 2" the extra token is "2" at
  // position 3. Operators are shown canonically, other tokens as written.
  FormulaNode parseAll() {
    FormulaNode root = parseComparison();
    if (!atEnd()) {
      const FormulaToken& extra = current();
      const QString shown = extra.kind == FormulaTokenKind::Operator ? extra.value : extra.text;
      throw FormulaError(
          QStringLiteral("第 %1 个字符处多出了「%2」").arg(QString::number(extra.position), shown));
    }
    return root;
  }

 private:
  // Bounds the recursion: every nesting (parenthesis, call argument, prefix sign, power) passes
  // through parseUnary.
  class DepthGuard {
   public:
    // RAII counter: the depth drops again when parseUnary returns or unwinds. Exceeding
    // kMaxFormulaDepth throws before any deeper recursion starts.
    explicit DepthGuard(int& depth) : depth_(depth) {
      if (++depth_ > kMaxFormulaDepth) throw FormulaError(formulaTooDeepMessage());
    }
    ~DepthGuard() { --depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

   private:
    int& depth_;
  };

  bool atEnd() const { return index_ >= tokens_.size(); }
  const FormulaToken& current() const { return tokens_[index_]; }
  // Checks atEnd first, so it can be called safely when the tokens are used up.
  bool currentIs(QStringView op) const { return !atEnd() && current().isOperator(op); }

  // Each level delegates its operands to the next tighter level, which gives the precedence order.
  FormulaNode parseComparison() {
    return parseLevel(kComparison, [this] { return parseConcat(); });
  }
  FormulaNode parseConcat() {
    return parseLevel(kConcat, [this] { return parseAdditive(); });
  }
  FormulaNode parseAdditive() {
    return parseLevel(kAdditive, [this] { return parseMultiplicative(); });
  }
  FormulaNode parseMultiplicative() {
    return parseLevel(kMultiplicative, [this] { return parseUnary(); });
  }

  // Builds one flat Chain per run of same-level operators. "1-2-3" becomes children [1,2,3] with
  // operators [Subtract,Subtract] and is evaluated as (1-2)-3. Comparisons chain too: "1<2<3" is
  // (1<2)<3. A lone operand is returned unwrapped. An operator of another level ends the loop and
  // is left for the caller.
  template <typename Next>
  FormulaNode parseLevel(const std::initializer_list<LevelOperator>& ops, Next next) {
    FormulaNode first = next();
    FormulaNode chain;
    while (!atEnd() && current().kind == FormulaTokenKind::Operator) {
      const LevelOperator* found = nullptr;
      for (const LevelOperator& candidate : ops) {
        if (current().value == candidate.text) found = &candidate;
      }
      if (!found) break;
      ++index_;
      if (chain.children.empty()) {
        chain.kind = FormulaNode::Kind::Chain;
        chain.position = first.position;
        chain.children.push_back(std::move(first));
      }
      chain.operators.push_back(found->op);
      chain.children.push_back(next());
    }
    return chain.children.empty() ? std::move(first) : std::move(chain);
  }

  // Every nesting path goes through here, so the guard counts depth. Signs recurse, so "--1" is
  // two Negate nodes. Because signs sit below power, "-2^2" is Negate(2^2) = -4.
  FormulaNode parseUnary() {
    DepthGuard guard(depth_);
    if (currentIs(u"-") || currentIs(u"+")) {
      FormulaNode node;
      node.kind = current().value == u"-" ? FormulaNode::Kind::Negate : FormulaNode::Kind::Plus;
      node.position = current().position;
      ++index_;
      node.children.push_back(parseUnary());
      return node;
    }
    return parsePower();
  }

  // The base is a primary but the exponent is parsed by parseUnary. So "2^3^2" is 2^(3^2) = 512
  // and "2^-1" is 0.5.
  FormulaNode parsePower() {
    FormulaNode base = parsePrimary();
    if (!currentIs(u"^")) return base;
    ++index_;
    FormulaNode node;
    node.kind = FormulaNode::Kind::Chain;
    node.position = base.position;
    node.children.push_back(std::move(base));
    node.operators.push_back(FormulaOperator::Power);
    node.children.push_back(parseUnary());  // right-associative; 2^-1 works
    return node;
  }

  // An identifier followed by "(" is a call. TRUE and FALSE are booleans only when bare, so [TRUE]
  // is a variable. Parentheses leave no node of their own; the inner node keeps the position of
  // its own first token.
  FormulaNode parsePrimary() {
    if (atEnd()) throw FormulaError(QStringLiteral("公式不完整"));
    const FormulaToken& token = current();
    FormulaNode node;
    node.position = token.position;
    switch (token.kind) {
      case FormulaTokenKind::Number:
        node.kind = FormulaNode::Kind::Number;
        node.number = token.number;
        ++index_;
        return node;
      case FormulaTokenKind::String:
        node.kind = FormulaNode::Kind::Text;
        node.text = token.value;
        ++index_;
        return node;
      case FormulaTokenKind::Identifier:
        if (index_ + 1 < tokens_.size() && tokens_[index_ + 1].isOperator(u"(")) return parseCall();
        ++index_;
        if (token.form == FormulaNameForm::Bare &&
            token.value.compare(u"TRUE", Qt::CaseInsensitive) == 0) {
          node.kind = FormulaNode::Kind::Boolean;
          node.boolean = true;
        } else if (token.form == FormulaNameForm::Bare &&
                   token.value.compare(u"FALSE", Qt::CaseInsensitive) == 0) {
          node.kind = FormulaNode::Kind::Boolean;
          node.boolean = false;
        } else {
          node.kind = FormulaNode::Kind::Variable;
          node.text = token.value;
        }
        return node;
      case FormulaTokenKind::Operator:
        if (token.value == u"(") {
          ++index_;
          FormulaNode inner = parseComparison();
          expectClose(QStringLiteral("括号结束"));
          return inner;
        }
        throw FormulaError(QStringLiteral("第 %1 个字符处不应出现「%2」")
                               .arg(QString::number(token.position), token.value));
    }
    throw FormulaError(QStringLiteral("公式不完整"));
  }

  // An unknown function name fails at parse time. Empty slots become Empty nodes: "F(,1)" gives
  // [Empty, 1], "F(1,)" gives [1, Empty] and "F()" gives no arguments. The count is checked only
  // after the closing parenthesis.
  FormulaNode parseCall() {
    const FormulaToken& nameToken = current();
    const FormulaFunction* function = functions_.find(nameToken.value);
    if (!function) {
      throw FormulaError(QStringLiteral("没有「") + nameToken.value + QStringLiteral("」这个函数"));
    }
    FormulaNode node;
    node.kind = FormulaNode::Kind::Call;
    node.function = function;
    node.position = nameToken.position;
    index_ += 2;  // the name and "("
    const QString context = function->name + QStringLiteral(" 的参数结束");
    if (currentIs(u")")) {
      ++index_;
    } else {
      while (true) {
        if (atEnd() || currentIs(u",") || currentIs(u")")) {
          FormulaNode empty;
          empty.kind = FormulaNode::Kind::Empty;
          // An empty argument takes the position of the "," or ")" after it, or the call's own
          // position at the end of the text.
          empty.position = atEnd() ? node.position : current().position;
          node.children.push_back(std::move(empty));
        } else {
          node.children.push_back(parseComparison());
        }
        if (currentIs(u",")) {
          ++index_;
          continue;
        }
        expectClose(context);
        break;
      }
    }
    const int count = int(node.children.size());
    if (count < function->minArguments) {
      throw FormulaError(
          QStringLiteral("%1 至少需要 %2 个参数：%3")
              .arg(function->name, QString::number(function->minArguments), function->signature));
    }
    // kFormulaUnlimitedArguments skips the upper bound entirely.
    if (function->maxArguments != kFormulaUnlimitedArguments && count > function->maxArguments) {
      throw FormulaError(
          QStringLiteral("%1 最多 %2 个参数：%3")
              .arg(function->name, QString::number(function->maxArguments), function->signature));
    }
    return node;
  }

  // Running out of tokens and finding the wrong token give different messages; both carry the
  // context passed in.
  void expectClose(const QString& context) {
    if (atEnd()) {
      throw FormulaError(QStringLiteral("公式不完整，缺少「)」（") + context +
                         QStringLiteral("）"));
    }
    if (!current().isOperator(u")")) {
      throw FormulaError(QStringLiteral("第 %1 个字符处应为「)」（%2）")
                             .arg(QString::number(current().position), context));
    }
    ++index_;
  }

  const QList<FormulaToken>& tokens_;
  const FormulaFunctionTable& functions_;
  qsizetype index_ = 0;
  int depth_ = 0;
};

// Walks pre-order with children left to right, so names come in order of first appearance: "A+B*A"
// yields A, B. Function names sit in Call nodes, not Variable nodes, and are not collected.
void collectReferences(const FormulaNode& node, QStringList& names, QSet<QString>& seen) {
  if (node.kind == FormulaNode::Kind::Variable && !seen.contains(node.text)) {
    seen.insert(node.text);
    names.append(node.text);
  }
  for (const FormulaNode& child : node.children) collectReferences(child, names, seen);
}

}  // namespace

QStringList FormulaExpression::references() const {
  QStringList names;
  QSet<QString> seen;
  collectReferences(*root_, names, seen);
  return names;
}

// Checks run in order: empty, length, lexing, then parsing, so text over kMaxFormulaLength UTF-16
// units is never tokenized. Errors carry positions within the body, and the body is what is
// stored.
FormulaExpected<FormulaExpression> parseFormula(const QString& formulaText,
                                                const FormulaFunctionTable& functions) {
  const FormulaBody body = formulaBody(formulaText);
  if (body.text.isEmpty()) return FormulaError(QStringLiteral("公式为空"));
  if (body.text.size() > kMaxFormulaLength) return FormulaError(formulaTooLongMessage());
  const FormulaExpected<QList<FormulaToken>> tokens = tokenizeFormula(body.text);
  if (!tokens) return tokens.error();
  try {
    // The tree is moved into a shared pointer to const, so copies of the expression share it
    // unchanged.
    auto root = std::make_shared<const FormulaNode>(Parser(*tokens, functions).parseAll());
    return FormulaExpression(std::move(root), body.text);
  } catch (const FormulaError& error) {
    return error;
  }
}

}  // namespace kestrel::data
