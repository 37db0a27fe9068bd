// Display rules: the help window's examples, every operation with its messages, rule-list and
// argument parsing, code-point positions, GS1 layouts and regular expressions.
#include "data/rules.h"
#include "data/formula_scope_fixture.h"
#include "data/rules_examples.h"

#include <gtest/gtest.h>

namespace kestrel::data {
namespace {

using namespace Qt::StringLiterals;

// One applyRules case holds the rule list, the input, the expected text and the expected error
// messages in order. The error list is empty unless a case fills it.
struct RuleCase {
  QString rules;
  QString input;
  QString output;
  QStringList errors = {};
};

// Both the text and the errors are compared, and a failure prints the rule list with its input.
void expectRuleCases(std::initializer_list<RuleCase> cases) {
  for (const RuleCase& c : cases) {
    const RuleResult result = applyRules(c.input, c.rules);
    EXPECT_EQ(result.text, c.output) << c.rules.toStdString() << " on " << c.input.toStdString();
    EXPECT_EQ(result.errors, c.errors) << c.rules.toStdString() << " on " << c.input.toStdString();
  }
}

TEST(Rules, HelpExamplesGiveTheirOutputs) {
  // Outputs as the help window documents them; the window computes them live with applyRules.
  const QStringList outputs = {
      u"123 456 789"_s,
      u"1234-56789"_s,
      u"\n(01)123\n(8200)ABC"_s,
      u"\n01)123\n8200)ABC"_s,
      u"(01) 06901234567892(10) A1"_s,
      u"(01) 06901234567892\n(17) 261021\n(10) BATCH"_s,
      u"6901 2345 6789"_s,
      u"690123456789-2"_s,
      u"2026-10-21"_s,
      u"06901234567892"_s,
      u"0690123456789"_s,
      u"690******7892"_s,
      u"(598)039-5957"_s,
      u"1234"_s,
      u"6789"_s,
      u"123456"_s,
      u"01"_s,
      u"20261021"_s,
      u"690123"_s,
      u"LOT-A12"_s,
      u"2026/10-21"_s,
      u"1,234,567"_s,
      u"1.234"_s,
      u"6901234567892"_s,
      u"(01)06901234567892(17)261021"_s,
      u"(01) 06901234567892 (17) 261021"_s,
      u"(00) 1 23 45678 912345678 9"_s,
  };
  // The examples must line up one for one with the outputs above. The first 12 examples have no
  // group and every later one has a group, which the expectation checks index by index.
  const QList<RuleHelpExample>& examples = ruleHelpExamples();
  ASSERT_EQ(examples.size(), outputs.size());
  for (qsizetype i = 0; i < examples.size(); ++i) {
    const RuleResult result = applyRules(examples[i].input, examples[i].rule);
    EXPECT_EQ(result.text, outputs[i]) << examples[i].title.toStdString();
    EXPECT_TRUE(result.errors.isEmpty()) << examples[i].title.toStdString();
    EXPECT_EQ(examples[i].group.isEmpty(), i < 12) << examples[i].title.toStdString();
  }
  EXPECT_EQ(examples[12].group, u"字符模板、截取与清理"_s);
  EXPECT_EQ(examples.back().group, u"GS1 人读的几种排法"_s);
  EXPECT_EQ(ruleHelpTitle(), u"显示规则语法说明"_s);
  // The introduction is delivered in pieces, and only their concatenation is checked against the
  // full text.
  QString introduction;
  for (const RuleHelpTextPiece& piece : ruleHelpIntroduction()) introduction += piece.text;
  EXPECT_EQ(introduction,
            u"规则只改变条码、二维码旁边的识读文字，扫码结果仍是原始内容。写法是 动作:参数:内容，"
            u"多条用分号或换行按顺序执行。space、newline、tab、none "
            u"分别表示空格、换行、制表符和空。字符模板里 ? 取下一字，% 取剩余，~? 跳过一字。"_s);
}

TEST(Rules, ListsAndParsing) {
  // Lists split on ";", the full-width "；" and line breaks, and blank entries are ignored.
  // Operation names are trimmed and case-insensitive, and a full-width colon also separates
  // arguments. A failing or unknown rule leaves the text unchanged and adds its message, while the
  // later rules still run and messages accumulate in order.
  expectRuleCases({
      {u""_s, u"abc"_s, u"abc"_s},
      {u" ; ；\n ;"_s, u"abc"_s, u"abc"_s},
      {u"insert：4：-"_s, u"123456789"_s, u"1234-56789"_s},
      {u"remove:-；insert:*4:space"_s, u"6901-2345-6789"_s, u"6901 2345 6789"_s},
      {u"upper\r\nprefix:X"_s, u"ab"_s, u"XAB"_s},
      {u" UPPER ; Suffix : ! "_s, u"ab"_s, u"AB!"_s},
      {u"frobnicate:1;upper"_s, u"ab"_s, u"AB"_s, {u"无法识别规则「frobnicate:1」"_s}},
      {u"insert:*0:-;keep:0:3;upper"_s,
       u"ab"_s,
       u"AB"_s,
       {u"插入间隔无效：*0"_s, u"截取位置超出内容"_s}},
  });
  // Splitting depends on the operation. date splits into at most two trimmed arguments, so the
  // colon in HH:mm stays. template keeps its single argument whole and untrimmed. replace splits
  // at every colon into trimmed pieces.
  const ParsedRule date = parseRule(u" Date : YYYYMMDDHHmm : YYYY-MM-DD HH:mm "_s);
  EXPECT_EQ(date.operation, u"date"_s);
  EXPECT_EQ(date.arguments, (QStringList{u"YYYYMMDDHHmm"_s, u"YYYY-MM-DD HH:mm"_s}));
  EXPECT_EQ(parseRule(u"template: (\?\?:\?\?) "_s).arguments, QStringList{u" (\?\?:\?\?) "_s});
  EXPECT_EQ(parseRule(u"replace:a: b :c"_s).arguments, (QStringList{u"a"_s, u"b"_s, u"c"_s}));
  EXPECT_EQ(parseRule(u"upper"_s).arguments, QStringList{});
  EXPECT_EQ(splitRuleList(u"a;\nb；c"_s), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
  // The words map to characters in lower case only: "Space" stays literal, and "empty" also gives
  // an empty string.
  EXPECT_EQ(ruleTextArgument(u"tab"_s), u"\t"_s);
  EXPECT_EQ(ruleTextArgument(u"empty"_s), u""_s);
  EXPECT_EQ(ruleTextArgument(u"Space"_s), u"Space"_s);
}

TEST(Rules, InsertingReplacingAndRemoving) {
  // Positions count code points, so 😀 is one character. insert:*N adds the separator after every N
  // characters except at the end. A plain position is clamped to the text's ends, and a negative
  // one counts from the end. *0 and non-numbers are errors, but a huge interval is accepted and
  // leaves short text as it is. before1/after1/replace1 act on the first match only, and
  // replacements and prefixes keep their colons.
  expectRuleCases({
      {u"insert:*2:-"_s, u"中文😀ab"_s, u"中文-😀a-b"_s},
      {u"insert:*3:space"_s, u""_s, u""_s},
      {u"insert:0:>"_s, u"ab"_s, u">ab"_s},
      {u"insert:9:<"_s, u"ab"_s, u"ab<"_s},
      {u"insert:-9:>"_s, u"ab"_s, u">ab"_s},
      {u"insert:-1:-"_s, u"ab😀"_s, u"ab-😀"_s},
      {u"insert:x:-"_s, u"ab"_s, u"ab"_s, {u"插入位置无效：x"_s}},
      {u"insert::-"_s, u"ab"_s, u"ab"_s, {u"插入位置无效：（空）"_s}},
      {u"insert:*a:-"_s, u"ab"_s, u"ab"_s, {u"插入位置无效：*a"_s}},
      {u"insert:*99999999999999999999:-"_s, u"ab"_s, u"ab"_s},
      {u"before1:-:tab"_s, u"a-b-c"_s, u"a\t-b-c"_s},
      {u"before::x"_s, u"ab"_s, u"ab"_s},
      {u"after:-:space"_s, u"a-b-c"_s, u"a- b- c"_s},
      {u"after1:-:!"_s, u"a-b-c"_s, u"a-!b-c"_s},
      {u"replace:-:none"_s, u"a-b-c"_s, u"abc"_s},
      {u"replace:-:a:b"_s, u"1-2"_s, u"1a:b2"_s},
      {u"replace1:-:/"_s, u"2026-10-21"_s, u"2026/10-21"_s},
      {u"replace::x"_s, u"ab"_s, u"ab"_s, {u"替换内容不能为空"_s}},
      {u"replace:none:x"_s, u"ab"_s, u"ab"_s, {u"替换内容不能为空"_s}},
      {u"remove:()"_s, u"(01)123(10)A"_s, u"0112310A"_s},
      {u"delete:space"_s, u"a b c"_s, u"abc"_s},
      {u"remove:"_s, u"ab"_s, u"ab"_s},
      {u"prefix:SN:"_s, u"1"_s, u"SN:1"_s},
      {u"suffix:space"_s, u"1"_s, u"1 "_s},
      {u"prefix:a:b:c"_s, u"1"_s, u"a:b:c1"_s},
  });
}

TEST(Rules, CuttingPaddingAndMasking) {
  // keep takes a 1-based start, with negatives counting from the end. A start past the end gives
  // empty text, while 0 or a start before the beginning is an error. left, right and substr count
  // code points, and skip with a negative number drops the tail. between takes the first closing
  // marker after the opening one. field is 1-based, with -1 meaning the last. A multi-character
  // pad repeats, longer text is left alone, and mask does nothing when the kept ends cover
  // everything.
  expectRuleCases({
      {u"keep:-3:3"_s, u"ABCDEF"_s, u"DEF"_s},
      {u"keep:9:3"_s, u"ABC"_s, u""_s},
      {u"keep:0:3"_s, u"ABC"_s, u"ABC"_s, {u"截取位置超出内容"_s}},
      {u"keep:-4:1"_s, u"ABC"_s, u"ABC"_s, {u"截取位置超出内容"_s}},
      {u"substr:2:2"_s, u"中文😀x"_s, u"文😀"_s},
      {u"mid:2"_s, u"ABC"_s, u"ABC"_s, {u"截取需写成 keep:起点:长度"_s}},
      {u"keep:a:1"_s, u"ABC"_s, u"ABC"_s, {u"截取需写成 keep:起点:长度"_s}},
      {u"left:2"_s, u"😀😀😀"_s, u"😀😀"_s},
      {u"left:x"_s, u"ABC"_s, u"ABC"_s, {u"截取需写成 keep:起点:长度"_s}},
      {u"right:2"_s, u"ABC"_s, u"BC"_s},
      {u"right:-1"_s, u"ABC"_s, u"ABC"_s, {u"右截取需写成 right:位数"_s}},
      {u"skip:-2"_s, u"ABCDE"_s, u"ABC"_s},
      {u"skip:9"_s, u"ABC"_s, u""_s},
      {u"skip:x"_s, u"ABC"_s, u"ABC"_s, {u"跳过需写成 skip:位数，负数表示丢掉末尾"_s}},
      {u"between:[:]"_s, u"a[b]c]"_s, u"b"_s},
      {u"between:(:"_s, u"(a)"_s, u"(a)"_s, {u"取中间需写成 between:开始:结束"_s}},
      {u"between:<:>"_s, u"(a)"_s, u"(a)"_s, {u"找不到「<」"_s}},
      {u"between:(:>"_s, u"(a)"_s, u"(a)"_s, {u"找不到「>」"_s}},
      {u"field:-1:-"_s, u"a-b-c"_s, u"c"_s},
      {u"field:2:space"_s, u"a b c"_s, u"b"_s},
      {u"field:4:-"_s, u"a-b-c"_s, u"a-b-c"_s, {u"分段序号超出内容"_s}},
      {u"field:0:-"_s, u"a-b-c"_s, u"a-b-c"_s, {u"分段序号超出内容"_s}},
      {u"field:1.5:-"_s, u"a-b"_s, u"a-b"_s, {u"取分段需写成 field:序号:分隔符"_s}},
      {u"field:1"_s, u"a-b"_s, u"a-b"_s, {u"取分段需写成 field:序号:分隔符"_s}},
      {u"pad:left:6:0"_s, u"42"_s, u"000042"_s},
      {u"pad:left:6:ab"_s, u"42"_s, u"abab42"_s},
      {u"pad:right:4"_s, u"42"_s, u"42  "_s},
      {u"pad:left:3:中"_s, u"😀"_s, u"中中😀"_s},
      {u"pad:left:2:0"_s, u"123"_s, u"123"_s},
      {u"pad:6:0"_s, u"42"_s, u"42"_s, {u"补位需写成 pad:left:位数:0"_s}},
      {u"pad:Left:6:0"_s, u"42"_s, u"42"_s, {u"补位需写成 pad:left:位数:0"_s}},
      {u"pad:left:99999999:0"_s, u"42"_s, u"42"_s, {u"结果文本太长，最多 1000000 个字符"_s}},
      {u"mask:3:4"_s, u"6901234567892"_s, u"690******7892"_s},
      {u"mask:1:1"_s, u"中文字"_s, u"中*字"_s},
      {u"mask:2:2"_s, u"abcd"_s, u"abcd"_s},
      {u"mask:3"_s, u"abcd"_s, u"abcd"_s, {u"打码需写成 mask:保留前几位:保留后几位"_s}},
  });
}

TEST(Rules, CaseTrimAndFilters) {
  // trim with an argument removes its characters as a set from the chosen ends, so "xy" strips
  // xyxy…xy down to A. letters keeps CJK characters and drops digits, punctuation and emoji. alnum
  // also keeps ².
  expectRuleCases({
      {u"upper"_s, u"lot-a12"_s, u"LOT-A12"_s},
      {u"lower"_s, u"LOT"_s, u"lot"_s},
      {u"trim"_s, u"  a b \t"_s, u"a b"_s},
      {u"trim:left"_s, u"  a  "_s, u"a  "_s},
      {u"trim:right"_s, u"  a  "_s, u"  a"_s},
      {u"trim:left:0"_s, u"000120"_s, u"120"_s},
      {u"trim:right:0"_s, u"000120"_s, u"00012"_s},
      {u"trim:xy"_s, u"xyxyAxy"_s, u"A"_s},
      {u"trim:none"_s, u"ab"_s, u"ab"_s, {u"去掉的字符不能为空"_s}},
      {u"trim:left:none"_s, u"ab"_s, u"ab"_s, {u"去掉的字符不能为空"_s}},
      {u"digits"_s, u"SN-690 123"_s, u"690123"_s},
      {u"letters"_s, u"A1中-b😀"_s, u"A中b"_s},
      {u"alnum"_s, u"A1中-b²"_s, u"A1中b²"_s},
  });
}

TEST(Rules, NumbersAndCheckDigits) {
  // group works on each digit run separately, counting from the right. The separator argument is
  // trimmed, so a literal " " inserts nothing and the word space is needed. decimal gathers the
  // sign and digits, drops leading zeros and places the point N from the right: " -1,234" with 2
  // gives -12.34. check appends a mod-10 digit after the text, keeping non-digits. The lack of
  // digits is reported before the argument is checked, as luhn shows.
  expectRuleCases({
      {u"group:3:,"_s, u"1234567"_s, u"1,234,567"_s},
      {u"group:4: "_s, u"12345678"_s, u"12345678"_s},
      {u"group:4:space"_s, u"12345678"_s, u"1234 5678"_s},
      {u"group:3:,"_s, u"SN1234567-89"_s, u"SN1,234,567-89"_s},
      {u"group:3:,"_s, u"abc"_s, u"abc"_s},
      {u"group:0:,"_s, u"123"_s, u"123"_s, {u"分组需写成 group:3:,"_s}},
      {u"group:x"_s, u"123"_s, u"123"_s, {u"分组需写成 group:3:,"_s}},
      {u"decimal:3"_s, u"001234"_s, u"1.234"_s},
      {u"decimal:2"_s, u"-5"_s, u"-0.05"_s},
      {u"decimal:0"_s, u"007"_s, u"7"_s},
      {u"decimal:2"_s, u" -1,234"_s, u"-12.34"_s},
      {u"decimal:x"_s, u"12"_s, u"12"_s, {u"小数位需写成 decimal:3"_s}},
      {u"decimal:2"_s, u"abc"_s, u"abc"_s, {u"内容里没有数字"_s}},
      {u"check:mod10"_s, u"690123456789"_s, u"6901234567892"_s},
      {u"check:ean"_s, u"690-123456789"_s, u"690-1234567892"_s},
      {u"check:MOD10"_s, u"690123456789"_s, u"690123456789"_s, {u"校验位目前支持 check:mod10"_s}},
      {u"check:mod10"_s, u"ABC"_s, u"ABC"_s, {u"内容里没有数字，无法计算校验位"_s}},
      {u"check:luhn"_s, u"ABC"_s, u"ABC"_s, {u"内容里没有数字，无法计算校验位"_s}},
  });
}

TEST(Rules, TemplatesAndDates) {
  expectRuleCases({
      {u"template:(\?\?\?)\?\?\?-\?\?\?\?"_s, u"5980395957"_s, u"(598)039-5957"_s},
      {u"template:\\?%"_s, u"AB"_s, u"?AB"_s},
      {u"template:\?\?~\?\?\?"_s, u"123456"_s, u"1245"_s},
      {u"template:?~%!"_s, u"123"_s, u"1!"_s},
      {u"template:~x?"_s, u"12"_s, u"~x1"_s},
      {u"template:?\\n?\\t?\\x41\\xZ"_s, u"123"_s, u"1\n2\t3AxZ"_s},
      {u"template:\?\?~"_s, u"123"_s, u"12"_s},
      {u"template:?\\"_s, u"123"_s, u"1"_s},
      {u"template:?:?"_s, u"😀中"_s, u"😀:中"_s},
      {u"template：\?\? "_s, u"123"_s, u"12 "_s},
      {u"date:YYYYMMDD:YYYY-MM-DD"_s, u"20261021"_s, u"2026-10-21"_s},
      {u"date:YYMMDD:YYYY-MM-DD"_s, u"261021"_s, u"2026-10-21"_s},
      {u"date:YYMMDD:YYYY-MM-DD"_s, u"26-10-21"_s, u"26-10-21"_s},
      {u"date:YYYYMMDDHHmm:DD/MM/YY HH:mm"_s, u"202610210930"_s, u"21/10/26 09:30"_s},
      {u"date:DD.MM.YYYY:YYYYMMDD ss"_s, u"21.10.2026"_s, u"20261021 "_s},
      {u"date:YYYYMMDD:YYYY-MM-DD"_s, u"2026102"_s, u"2026102"_s},
      {u"date:YYYYMMDD:YYYY-MM-DD"_s, u"2026102x"_s, u"2026102x"_s},
      {u"date::YYYY"_s, u"2026"_s, u"2026"_s},
  });
}

TEST(Rules, Gs1Layouts) {
  // The group separator character U+001D, written into one case as the raw character.
  const QString gs(QChar(0x1d));
  // gs1 accepts bracketed AIs, raw data behind the ]C1 prefix, and separators written as <GS>,
  // ~d029 or the raw character. Text that is not GS1 passes through unchanged. The default layout
  // puts one AI per line. space, paren and split differ in brackets and digit grouping, as the
  // expected strings show, and any other layout name is an error.
  expectRuleCases({
      {u"gs1"_s, u"(01)06901234567892(10)A1"_s, u"(01) 06901234567892\n(10) A1"_s},
      {u"gs1:lines"_s, u"]C10106901234567892"_s, u"(01) 06901234567892"_s},
      {u"gs1"_s, u"hello"_s, u"hello"_s},
      {u"gs1:line"_s,
       u"0106901234567892"
       u"10LOT7<GS>17261021"_s,
       u"(01) 06901234567892\n(10) LOT7\n(17) 261021"_s},
      {u"gs1:paren"_s, u"10LOT~d02921S1"_s, u"(10)LOT(21)S1"_s},
      {u"gs1:space"_s, u"00123456789123456789"_s, u"(00) 1 2345678 912345678 9"_s},
      {u"gs1:split"_s, u"(01)06901234567892(00)123456789123456789"_s,
       u"(01) 0 690123456789 2\n(00) 1 23 45678 912345678 9"_s},
      {u"gs1:space"_s, u"21A"_s + gs + u"10B"_s, u"(21) A (10) B"_s},
      {u"gs1:wide"_s,
       u"0106901234567892"_s,
       u"0106901234567892"_s,
       {u"GS1 排法应为 line、space、paren 或 split"_s}},
  });
}

TEST(Rules, RegularExpressions) {
  // Replacement follows JavaScript: $1, $&, $$, $`, $' and $<name> work, and $3 without a third
  // group stays literal. \s covers U+3000 and U+00A0, $ means only the very end, [^] matches a
  // newline, and an empty match inserts between every pair of characters. A replacement may
  // contain colons, and with no replacement the match is deleted.
  expectRuleCases({
      {u"regex:(\\d{4})(\\d{2}):$1/$2"_s, u"202610"_s, u"2026/10"_s},
      {u"regex:[:x"_s, u"abc"_s, u"abc"_s, {u"正则无效：["_s}},
      {u"regex::x"_s, u"abc"_s, u"abc"_s, {u"正则不能为空"_s}},
      {u"regex:\\s+:space"_s, u"a  b\tc"_s, u"a b c"_s},
      {u"regex:-"_s, u"a-b-c"_s, u"abc"_s},
      {u"regex:(a)(b):[$2$1$&$$$3]"_s, u"xaby"_s, u"x[baab$$3]y"_s},
      {u"regex:b:<$`|$'>"_s, u"abc"_s, u"a<a|c>c"_s},
      {u"regex:(?<y>\\d{2})$:'$<y>"_s, u"2026"_s, u"20'26"_s},
      {u"regex:\\u4e2d:Z"_s, u"中文"_s, u"Z文"_s},
      {u"regex:a[^]c:X"_s, u"a\nc"_s, u"X"_s},
      {u"regex:x*:-"_s, u"ab"_s, u"-a-b-"_s},
      {u"regex:(\\d+)(?=px):$1 pt"_s, u"12px"_s, u"12 ptpx"_s},
      {u"regex:T:10:30"_s, u"T"_s, u"10:30"_s},
      {u"regex:\\s:_"_s, u"a\u3000b c"_s, u"a_b_c"_s},  // JavaScript's \s knows U+3000
      {u"regex:[^\\s]:x"_s, u"a\u3000b"_s, u"x\u3000x"_s},
      {u"regex:\\S+:w"_s, u"ab\u00a0cd"_s, u"w\u00a0w"_s},
      {u"regex:b$:X"_s, u"ab\n"_s, u"ab\n"_s},  // $ is the very end, not before a final break
      {u"regex:[$]:S"_s, u"1$"_s, u"1S"_s},
      {u"regex:\\$:S"_s, u"1$"_s, u"1S"_s},
  });
  // A pathological pattern finishes: the engine's match limit stops the backtracking, and the
  // rule says so instead of passing the text on as if nothing matched.
  const QString backtracking = QString(5000, u'a') + u'!';
  // (a+)+$ on 5000 a's followed by "!" backtracks without end. The match limit stops it, and the
  // rule keeps the text and reports the error.
  const RuleResult slow = applyRules(backtracking, u"regex:(a+)+$:x"_s);
  EXPECT_EQ(slow.errors, QStringList{u"正则匹配超出步骤上限，无法处理这段内容"_s});
  EXPECT_EQ(slow.text, backtracking);
  // Inputs over 10000 characters are refused before matching.
  const RuleResult huge = applyRules(QString(20000, u'a'), u"regex:a:b"_s);
  EXPECT_EQ(huge.errors, QStringList{u"正则只处理 10000 个字符以内的内容"_s});
}

}  // namespace
}  // namespace kestrel::data
