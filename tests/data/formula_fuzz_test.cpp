// Random, truncated and mutated formula texts (fixed seed): every one gives a value or a formula
// error with a message, tokens always cover their exact source text, and renaming never breaks a
// formula the lexer could read.
#include "data/formula_language.h"
#include "data/formula_scope_fixture.h"

#include <gtest/gtest.h>

#include <random>

namespace kestrel::data {
namespace {

using namespace Qt::StringLiterals;
using testing::TableScope;

// The samples mix ASCII and full-width operators, curly and straight quotes, bracket and brace
// names, nested and aliased calls, date arithmetic and blank values. Truncations and mutations of
// them therefore land near real grammar.
const QStringList& sampleFormulas() {
  static const QStringList samples = {
      u"=1 + 2 * 3 - 4 / 5 % 6 ^ 7"_s,
      u"“a” & 1 = “a1”"_s,
      u"IF(数量 > 1, 数量 & “ 件”, “”)"_s,
      u"SWITCH(等级, “A”, “一级品”, “B”, “二级品”, “合格品”)"_s,
      u"IFBLANK([批 号], {{品名}}) & ‘x’ & 'it''s'"_s,
      u"AND(OR(TRUE, false), NOT_A_VAR <> 3, 生产日期 - “2026-10-20” >= 5)"_s,
      u"（1＋2）×3÷4－5＜＝6"_s,
      u"-2^-3^2 + .5e1 - 12. "_s,
      u"生产日期 + 30 & “ / ” & 生产日期 - 30"_s,
      u"IF(IF(IF(1, 2), 3), IF(0, 1 / 0, “x”), )"_s,
      u"“20261025” > 生产日期 = TRUE < “abc”"_s,
      u"coalesce(, , 空) & ifempty(空, “-”)"_s,
  };
  return samples;
}

// x holds the text "1e308", so arithmetic with it can overflow. 坏 fails on lookup, so a variable
// error must come back as a formula error with its message intact.
TableScope fuzzScope() {
  TableScope scope;
  scope.set(u"数量"_s, FormulaValue::number(3))
      .set(u"生产日期"_s, testing::dateValue(2026, 10, 25))
      .set(u"空"_s, FormulaValue())
      .setText(u"等级"_s, u"B"_s)
      .setText(u"批 号"_s, u"L1"_s)
      .setText(u"品名"_s, u"螺丝"_s)
      .setText(u"x"_s, u"1e308"_s)
      .fail(u"坏"_s, u"计算字段「坏」：除数不能为 0"_s);
  return scope;
}

// These properties must hold for any text at all. Evaluation gives either a value whose text can
// be produced or an error with a non-empty message.
void checkOne(const QString& text, TableScope& scope) {
  const FormulaResult result = evaluateFormula(text, scope);
  if (result.ok()) {
    (void)result->toText();
  } else {
    EXPECT_FALSE(result.error().message().isEmpty()) << text.toStdString();
  }

  // formulaReferences returns names only for text that fully parses, so any non-empty list implies
  // parseFormula succeeds.
  const QStringList references = formulaReferences(text);
  if (!references.isEmpty()) {
    EXPECT_TRUE(parseFormula(text).ok()) << text.toStdString();
  }

  const FormulaExpected<QList<FormulaToken>> tokens = tokenizeFormula(text);
  // Text the lexer rejects has no tokens to check, and its renaming is covered elsewhere.
  if (!tokens) return;
  // Tokens must come in order without overlap, never be empty, and carry exactly their source
  // slice. Gaps between tokens, such as blanks, are allowed.
  qsizetype previousEnd = 0;
  for (const FormulaToken& token : *tokens) {
    EXPECT_GE(token.start, previousEnd) << text.toStdString();
    EXPECT_GT(token.end, token.start) << text.toStdString();
    EXPECT_EQ(token.text, text.mid(token.start, token.end - token.start)) << text.toStdString();
    previousEnd = token.end;
  }
  EXPECT_EQ(renameFormulaVariables(text, {}), text);
  // The new names are chosen to be awkward. One has a space, one is a function name, and one
  // contains "]". These force the renamer into bracket and brace quoting.
  const QHash<QString, QString> renames = {
      {u"数量"_s, u"件 数"_s}, {u"x"_s, u"IF"_s}, {u"品名"_s, u"a]b"_s}};
  const QString renamed = renameFormulaVariables(text, renames);
  EXPECT_TRUE(tokenizeFormula(renamed).ok()) << text.toStdString();
  // A formula that parses still parses after renaming, referencing the new names.
  if (!parseFormula(text).ok()) return;
  ASSERT_TRUE(parseFormula(renamed).ok()) << text.toStdString() << " -> " << renamed.toStdString();
  // Each reference is mapped through the renames and duplicates are dropped in first-seen order.
  // For example, two uses of 数量 become one "件 数".
  QStringList expected;
  for (const QString& name : references) {
    const QString mapped = renames.value(name, name);
    if (!expected.contains(mapped)) expected.append(mapped);
  }
  EXPECT_EQ(formulaReferences(renamed), expected) << text.toStdString();
}

TEST(FormulaFuzz, RandomTexts) {
  // Characters the language cares about, plus some it rejects.
  const QString alphabet =
      u"0123456789.eE+-*/^%&=<>!,()[]{}\"'“”‘’ 　abcxTRUEFALSEIFANDORSWITCH数量批号生产日期空坏"
      u"（）＋－×÷＊／＝＜＞，＆#;😀\t\n"_s;
  // Working in code points keeps 😀 as one symbol, so no generated text holds half a surrogate
  // pair.
  const QList<uint> symbols = alphabet.toUcs4();
  // The fixed seed makes every run produce the same 3000 texts, so a failure can be reproduced.
  std::mt19937 random(20261025);
  std::uniform_int_distribution<int> length(0, 40);
  std::uniform_int_distribution<qsizetype> pick(0, symbols.size() - 1);
  // One scope serves every text. Its lookup log grows but is never checked here.
  TableScope scope = fuzzScope();
  for (int i = 0; i < 3000; ++i) {
    QString text;
    const int n = length(random);
    for (int k = 0; k < n; ++k) {
      const char32_t c = symbols[pick(random)];
      text += QString::fromUcs4(&c, 1);
    }
    checkOne(text, scope);
  }
}

TEST(FormulaFuzz, TruncatedFormulas) {
  TableScope scope = fuzzScope();
  for (const QString& formula : sampleFormulas()) {
    // cut runs from 0 to the full size inclusive, so both the empty text and the whole formula are
    // checked as prefix and as suffix.
    for (qsizetype cut = 0; cut <= formula.size(); ++cut) {
      checkOne(formula.left(cut), scope);
      checkOne(formula.mid(cut), scope);
    }
  }
}

TEST(FormulaFuzz, MutatedFormulas) {
  const QString inserts = u"()（）,，\"“”[]{}+-^&=<>'"_s;
  std::mt19937 random(7);
  TableScope scope = fuzzScope();
  for (int i = 0; i < 3000; ++i) {
    QString text = sampleFormulas()[qsizetype(random() % sampleFormulas().size())];
    // One to four edits per text: delete a character, insert or overwrite with a structural
    // character, or duplicate a run of one to six units.
    const int edits = 1 + int(random() % 4);
    // Editing stops once the text is empty, because the position below is taken modulo
    // text.size().
    for (int e = 0; e < edits && !text.isEmpty(); ++e) {
      const qsizetype at = qsizetype(random() % text.size());
      switch (random() % 4) {
        case 0:
          text.remove(at, 1);
          break;
        case 1:
          text.insert(at, inserts[qsizetype(random() % inserts.size())]);
          break;
        case 2:
          text[at] = inserts[qsizetype(random() % inserts.size())];
          break;
        default:
          text.insert(at, text.mid(at, 1 + qsizetype(random() % 6)));
          break;
      }
    }
    checkOne(text, scope);
  }
}

// These extreme shapes stress deep nesting, long unary and power chains, unclosed quotes and
// names, long concatenations and oversized numbers. Each must end in a value or an error with a
// message, never a crash.
TEST(FormulaFuzz, PathologicalShapes) {
  TableScope scope = fuzzScope();
  for (const QString& text :
       {u"("_s.repeated(20000), u")"_s.repeated(20000), u"-"_s.repeated(9000) + u"1"_s,
        u"IF("_s.repeated(3000), u"“"_s.repeated(5000), u"["_s.repeated(5000),
        u"{{"_s.repeated(4000), u"1&"_s.repeated(4999) + u"1"_s, u"x^"_s.repeated(4000) + u"x"_s,
        u"9"_s.repeated(9999), u"1e"_s + u"9"_s.repeated(9000),
        u"0."_s + u"0"_s.repeated(9000) + u"1"_s}) {
    checkOne(text, scope);
  }
}

}  // namespace
}  // namespace kestrel::data
