// The formula lexer's tokens: kinds, canonical operators, names and exact source spans.
#include "data/formula_lexer.h"
#include "data/formula_scope_fixture.h"

#include <gtest/gtest.h>

namespace kestrel::data {
namespace {

using namespace Qt::StringLiterals;

// One line per token: kind, value, span and message position.
QStringList describe(const QString& text) {
  // Each token becomes a line "kind value @start-end #position". start and end are UTF-16 offsets
  // into text, and position is the one-based character number used in messages.
  const FormulaExpected<QList<FormulaToken>> tokens = tokenizeFormula(text);
  if (!tokens) return {u"error "_s + tokens.error().message()};
  QStringList lines;
  for (const FormulaToken& t : *tokens) {
    // kKinds is indexed by int(t.kind), so its order must follow the token kind values.
    static const char16_t* kKinds[] = {u"num", u"str", u"name", u"op"};
    QString line = QStringLiteral("%1 %2 @%3-%4 #%5")
                       .arg(QString::fromUtf16(kKinds[int(t.kind)]), t.value)
                       .arg(t.start)
                       .arg(t.end)
                       .arg(t.position);
    EXPECT_EQ(t.text, text.mid(t.start, t.end - t.start));
    lines.append(line);
  }
  return lines;
}

// A bracketed name's value drops the brackets while its span covers them. A brace name keeps only
// its inner spaces. Full-width parentheses become ASCII. ＜＝ stays two tokens, while != reads as <>
// and == as =.
TEST(FormulaLexer, TokensKeepTheirSpans) {
  EXPECT_EQ(describe(u"批号&[批 号]（x）"_s),
            (QStringList{u"name 批号 @0-2 #1"_s, u"op & @2-3 #3"_s, u"name 批 号 @3-8 #4"_s,
                         u"op ( @8-9 #9"_s, u"name x @9-10 #10"_s, u"op ) @10-11 #11"_s}));
  EXPECT_EQ(describe(u" {{ 品 名 }} ＜＝ 1.5e3"_s),
            (QStringList{u"name 品 名 @1-10 #2"_s, u"op < @11-12 #12"_s, u"op = @12-13 #13"_s,
                         u"num 1.5e3 @14-19 #15"_s}));
  // Two-character operators; != and == read as <> and =.
  EXPECT_EQ(describe(u"a<=b>=c<>d!=e==f"_s),
            (QStringList{u"name a @0-1 #1"_s, u"op <= @1-3 #2"_s, u"name b @3-4 #4"_s,
                         u"op >= @4-6 #5"_s, u"name c @6-7 #7"_s, u"op <> @7-9 #8"_s,
                         u"name d @9-10 #10"_s, u"op <> @10-12 #11"_s, u"name e @12-13 #13"_s,
                         u"op = @13-15 #14"_s, u"name f @15-16 #16"_s}));
}

TEST(FormulaLexer, NumbersStringsAndNames) {
  // "3e" has no exponent digits, so it lexes as the number 3 followed by the name e.
  EXPECT_EQ(describe(u".5 12 3e 4E+2"_s),
            (QStringList{u"num .5 @0-2 #1"_s, u"num 12 @3-5 #4"_s, u"num 3 @6-7 #7"_s,
                         u"name e @7-8 #8"_s, u"num 4E+2 @9-13 #10"_s}));
  EXPECT_EQ(describe(u"'a''b' “c\"d” ‘e’"_s),
            (QStringList{u"str a'b @0-6 #1"_s, u"str c\"d @7-12 #8"_s, u"str e @13-16 #14"_s}));
  EXPECT_EQ(describe(u"_x1 名称2 ÷×－＋，＆＊／＞"_s),
            (QStringList{u"name _x1 @0-3 #1"_s, u"name 名称2 @4-7 #5"_s, u"op / @8-9 #9"_s,
                         u"op * @9-10 #10"_s, u"op - @10-11 #11"_s, u"op + @11-12 #12"_s,
                         u"op , @12-13 #13"_s, u"op & @13-14 #14"_s, u"op * @14-15 #15"_s,
                         u"op / @15-16 #16"_s, u"op > @16-17 #17"_s}));
  // Positions count characters, not UTF-16 units: 😀 is one character and two units.
  EXPECT_EQ(describe(u"“😀”^x"_s),
            (QStringList{u"str 😀 @0-4 #1"_s, u"op ^ @4-5 #4"_s, u"name x @5-6 #5"_s}));
  const FormulaExpected<QList<FormulaToken>> tokens = tokenizeFormula(u"[a] {{b}} c"_s);
  ASSERT_TRUE(tokens.ok());
  EXPECT_EQ(tokens->at(0).form, FormulaNameForm::Bracket);
  EXPECT_EQ(tokens->at(1).form, FormulaNameForm::Brace);
  EXPECT_EQ(tokens->at(2).form, FormulaNameForm::Bare);
  EXPECT_EQ(tokenizeFormula(u"3.25"_s)->at(0).number, 3.25);
}

TEST(FormulaLexer, Messages) {
  EXPECT_EQ(describe(u"a & “b"_s), QStringList{u"error 第 5 个字符开始的字符串没有结束引号"_s});
  EXPECT_EQ(describe(u"“b’"_s), QStringList{u"error 第 1 个字符开始的字符串没有结束引号"_s});
  EXPECT_EQ(describe(u"[a"_s), QStringList{u"error 方括号没有闭合"_s});
  EXPECT_EQ(describe(u"{{a} }"_s), QStringList{u"error {{ 没有对应的 }}"_s});
  EXPECT_EQ(describe(u"a ; b"_s), QStringList{u"error 第 3 个字符「;」无法识别"_s});
  // 😀 cannot start a name, so it is reported as unrecognized.
  EXPECT_EQ(describe(u"😀"_s), QStringList{u"error 第 1 个字符「😀」无法识别"_s});
  // Empty text gives an empty token list, not an error.
  EXPECT_TRUE(describe(u""_s).isEmpty());
}

TEST(FormulaLexer, BodyDropsBlanksAndOneEquals) {
  // Outer blanks and only one leading "=" are dropped. offset is the count of units removed from
  // the front, so body positions map back to the source by adding it.
  const FormulaBody body = formulaBody(u"  = =a "_s);
  EXPECT_EQ(body.text, u" =a"_s);
  EXPECT_EQ(body.offset, 3);
  EXPECT_EQ(formulaBody(u"x"_s).offset, 0);
  EXPECT_TRUE(formulaBody(u" = "_s).text.isEmpty());
}

TEST(FormulaLexer, BareIdentifiers) {
  EXPECT_TRUE(isBareFormulaIdentifier(u"批号"_s));
  EXPECT_TRUE(isBareFormulaIdentifier(u"_1"_s));
  // isBareFormulaIdentifier looks only at characters. Rejecting function names is done by
  // isValidBareFormulaName.
  EXPECT_TRUE(isBareFormulaIdentifier(u"IF"_s));  // lexically bare; the function check is elsewhere
  EXPECT_FALSE(isBareFormulaIdentifier(u"1a"_s));
  EXPECT_FALSE(isBareFormulaIdentifier(u"a b"_s));
  EXPECT_FALSE(isBareFormulaIdentifier(u""_s));
}

}  // namespace
}  // namespace kestrel::data
