// The edit operations: every reply is cleaned, clamped and described before it touches the
// working copy, and the template passed in never changes.
#include "assistant/edit_operations.h"
#include "assistant/json_extraction.h"

#include "assistant_fixture.h"

#include "document/template_codec.h"

#include <gtest/gtest.h>

using namespace kestrel;
using namespace kestrel::assistant;
using namespace Qt::StringLiterals;

namespace {

// Wraps the raw ops array into a reply object {"ops": ...} and reads it with readEditReply, so
// every case goes through the same path as a model reply.
EditResult applyJson(const document::LabelTemplate& tpl, const char* opsJson) {
  EditReply reply = readEditReply(host::Json{{"ops", host::Json::parse(opsJson)}});
  return applyOperations(tpl, reply);
}

// Builds the expected lines from UTF-8 literals so the Chinese text compares exactly.
QStringList lines(std::initializer_list<const char*> texts) {
  QStringList out;
  for (const char* t : texts) out.append(QString::fromUtf8(t));
  return out;
}

// Each case gives an ops array with the exact change lines and skip lines it must produce. The
// lines show the clamps: fontSize 500 → 200, rotation 100 → 90 and -90 → 270, x 1e308 → 60 (the
// label width), y -1e300 → -40, w 0 → 0.1, and fontSize 9.126 → 9.13. Unparsable values such as
// "abc" or "Infinity" are skipped as unsupported fields. letterSpacing 99 → 10 and cornerRadius 80
// → 50.
TEST(EditOperations, CleanDescribeAndSkipEveryOperation) {
  // Colours: 白色 → #ffffff, 红色 and red → #d4380d, and #ABC → #aabbcc. A 26-character text is shown
  // as its first 24 characters plus an ellipsis. A label width of 2 clamps to 5, while a height of
  // "abc" is ignored. A rename is rejected when the new name clashes with a variable or counter,
  // contains |, starts with =, is 今天, or is blank.
  const struct Case {
    const char* ops;
    QStringList changes;
    QStringList skipped;
  } cases[] = {
      // Numbers as text, clamps and quarter turns.
      {R"([{"op":"update","id":"title","patch":{"fontSize":"14"}}])",
       lines({"修改「标题」：字号 12 → 14"}),
       {}},
      {R"([{"op":"update","id":"title","patch":{"fontSize":500}}])",
       lines({"修改「标题」：字号 12 → 200"}),
       {}},
      {R"([{"op":"update","id":"title","patch":{"rotation":100}}])",
       lines({"修改「标题」：旋转 0 → 90"}),
       {}},
      {R"([{"op":"update","id":"title","patch":{"rotation":-90}}])",
       lines({"修改「标题」：旋转 0 → 270"}),
       {}},
      {R"([{"op":"update","id":"title","patch":{"x":1e308,"y":"-1e300","w":0,"fontSize":9.126}}])",
       lines({"修改「标题」：左边 3 → 60，上边 2 → -40，宽 40 → 0.1，字号 12 → 9.13"}),
       {}},
      {R"([{"op":"update","id":"title","patch":{"x":"abc","w":"Infinity","letterSpacing":99}}])",
       lines({"修改「标题」：字距 0 → 10"}), lines({"修改「标题」：忽略不支持的字段 x、w"})},
      {R"([{"op":"update","id":"frame","patch":{"cornerRadius":80,"fill":"白色"}}])",
       lines({"修改「边框」：圆角 0 → 50，填充 transparent → #ffffff"}),
       {}},
      // Repeating current values is neither a change nor a skip.
      {R"([{"op":"update","id":"title","patch":{"fontSize":12,"bold":false,"cornerRadius":-5}}])",
       {},
       lines({"修改「标题」：忽略不支持的字段 cornerRadius"})},
      {R"([{"op":"update","id":"title","patch":{"fontSize":12,"bold":"yes"}}])", {}, {}},
      {R"([{"op":"update","id":"title","patch":{"bold":"true","italic":1,"align":" Center "}}])",
       lines({"修改「标题」：加粗 否 → 是，斜体 否 → 是，对齐 left → center"}),
       {}},
      // Colours, symbols, enumerations and conditions.
      {R"([{"op":"update","id":"title","patch":{"color":"#ABC"}}])",
       lines({"修改「标题」：颜色 #000000 → #aabbcc"}),
       {}},
      {R"([{"op":"update","id":"title","patch":{"color":"transparent","vAlign":"centre"}}])",
       {},
       lines({"修改「标题」：忽略不支持的字段 color、vAlign"})},
      {R"([{"op":"update","id":"mark","patch":{"symbolId":"dragon"}},
           {"op":"update","id":"mark","patch":{"symbolId":"weee","color":"红色"}}])",
       lines({"修改「CE」：符号 ce → weee，颜色 #000000 → #d4380d"}),
       lines({"修改「CE」：忽略不支持的字段 symbolId"})},
      {R"([{"op":"update","id":"code","patch":{"kind":"QRCode","eclevel":"h","displayRule":5}}])",
       lines({"修改「条码」：码制 code128 → qrcode，纠错 M → H，displayRule  → 5"}),
       {}},
      {R"([{"op":"update","id":"title","patch":{"showIf":"= 数量 > 1"}},
           {"op":"update","id":"batch","patch":{"showIf":"数量 >"}}])",
       lines({"修改「标题」：showIf  → 数量 > 1"}),
       lines({"修改「批号行」：忽略不支持的字段 showIf"})},
      {R"([{"op":"update","id":"rule","patch":{"fontSize":9,"dash":true}}])",
       lines({"修改「线条」：虚线 否 → 是"}), lines({"修改「线条」：忽略不支持的字段 fontSize"})},
      {R"([{"op":"update","id":"title","patch":{"text":"一二三四五六七八九十一二三四五六七八九十一二三四五六"}}])",
       lines({"修改「标题」：文字 {{文本2}} → 一二三四五六七八九十一二三四五六七八九十一二三四…"}),
       {}},
      // Pictures: only their own options.
      {R"([{"op":"update","id":"logo","patch":{"keepAspect":false,"ink":"red","fontSize":9}}])",
       lines({"修改「标志」：保持比例 是 → 否，线条颜色  → #d4380d"}),
       lines({"修改「标志」：忽略不支持的字段 fontSize"})},
      {R"([{"op":"add","element":{"type":"image","src":"x"}}])",
       {},
       lines({"新增：不支持的类型 image"})},
      {R"([{"op":"add","element":{}}, {"op":"add"}])",
       {},
       lines({"新增：不支持的类型 (空)", "新增：不支持的类型 (空)"})},
      // Missing targets, missing patches, unknown operations.
      {R"([{"op":"update","id":"nope","patch":{"x":1}}, {"op":"update","id":"title"},
           {"op":"remove","id":"gone"}, {"op":"explode"}, {"id":"title"}])",
       {},
       lines({"修改：找不到组件 nope", "修改「标题」：没有给出字段", "删除：找不到组件 gone",
              "不认识的指令 explode", "不认识的指令 "})},
      // A locked element can still be removed.
      {R"([{"op":"remove","id":"frame"}])", lines({"删除「边框」"}), {}},
      // Sizes: a label operation first counts for the clamps after it.
      {R"([{"op":"label","widthMm":100,"heightMm":"50"},
           {"op":"update","id":"title","patch":{"x":500}}])",
       lines({"标签尺寸 60×40 → 100×50 mm", "修改「标题」：左边 3 → 100"}),
       {}},
      {R"([{"op":"label","widthMm":2,"heightMm":"abc"}])", lines({"标签尺寸 60×40 → 5×40 mm"}), {}},
      {R"([{"op":"label","widthMm":60}])", {}, {}},
      // Variables.
      {R"([{"op":"rename_variable","from":" 文本2 ","to":"{{品名}}"}])",
       lines({"变量「文本2」改名为「品名」"}),
       {}},
      {R"([{"op":"rename_variable","from":"文本2","to":"条码"},
           {"op":"rename_variable","from":"文本2","to":"流水号"},
           {"op":"rename_variable","from":"字段3","to":"批|号"},
           {"op":"rename_variable","from":"字段3","to":"=批号"},
           {"op":"rename_variable","from":"字段3","to":"今天"},
           {"op":"rename_variable","from":"字段3","to":" "},
           {"op":"rename_variable","from":"没有","to":"批号"}])",
       {},
       lines({"重命名变量「文本2」：新名字「条码」为空或已存在",
              "重命名变量「文本2」：新名字「流水号」为空或已存在",
              "重命名变量「字段3」：新名字「批|号」为空或已存在",
              "重命名变量「字段3」：新名字「=批号」为空或已存在",
              "重命名变量「字段3」：新名字「今天」为空或已存在",
              "重命名变量「字段3」：新名字「」为空或已存在", "重命名变量：没有变量「没有」"})},
      {R"([{"op":"set_default","name":"产地","value":"杭州"},
           {"op":"set_default","name":"字段3","value":"B2026"},
           {"op":"set_default","name":"  ","value":"x"}])",
       lines({"变量「产地」示例值设为「杭州」"}),
       {}},
      {R"([{"op":"rename_template","name":" 新名 "}, {"op":"rename_template","name":"新名"}])",
       lines({"模板名「产品标签」→「新名」"}),
       {}},
      // New elements: named after their text, unique names, kind words.
      {R"([{"op":"add","element":{"type":"text","id":"title","text":"仅供内部使用","x":40,"y":35,"fontSize":6}},
           {"op":"add","element":{"type":"text","name":"标题","text":"生产日期：{{生产日期}}"}},
           {"op":"add","element":{"type":"ellipse","w":8}},
           {"op":"add","element":{"type":"ellipse","circle":false,"w":8,"h":4}},
           {"op":"add","element":{"type":"line","strokeWidth":0.5}},
           {"op":"add","element":{"type":"symbol","symbolId":"fragile","bogus":1}},
           {"op":"add","element":{"type":"barcode","value":"{{条码}}","kind":"ean13"}}])",
       lines({"新增文本「仅供内部使用」：仅供内部使用", "新增文本「标题2」：生产日期：{{生产日期}}",
              "新增圆「椭圆」", "新增椭圆「椭圆2」", "新增线条「线条2」", "新增符号「易碎」",
              "新增条码「条码2」：{{条码}}"}),
       lines({"新增 symbol：忽略字段 bogus"})},
  };
  // New elements take their name from their text, or from the kind word with a number added on a
  // clash. That gives 标题2, 椭圆 then 椭圆2, 线条2 and 条码2, and the symbol takes its meaning, 易碎. Adding
  // an image is refused, and an unknown field on an add is skipped.
  const document::LabelTemplate tpl = kestrel::assistant::testing::assistantTemplate();
  for (const Case& c : cases) {
    const EditResult result = applyJson(tpl, c.ops);
    EXPECT_EQ(result.changes, c.changes) << c.ops;
    EXPECT_EQ(result.skipped, c.skipped) << c.ops;
    // hasChanges must agree with whether any change line was produced.
    EXPECT_EQ(result.hasChanges(), !c.changes.isEmpty());
    // When nothing changed, the working copy must still equal the input. So repeated values, such
    // as fontSize 12 and bold false, and ignored operations leave no trace.
    if (c.changes.isEmpty()) EXPECT_EQ(result.tpl, tpl) << c.ops;
  }
}

TEST(EditOperations, TheWorkingCopyCarriesTheChangesAndTheInputStays) {
  const document::LabelTemplate tpl = kestrel::assistant::testing::assistantTemplate();
  const EditResult result = applyJson(tpl, R"([
      {"op":"add","element":{"type":"text","text":"仅供内部使用","x":40,"y":35,"fontSize":6}},
      {"op":"add","element":{"type":"ellipse","w":8}},
      {"op":"add","element":{"type":"line","strokeWidth":0.5,"w":20}},
      {"op":"add","element":{"type":"line","strokeWidth":0.5,"h":1}},
      {"op":"rename_variable","from":"文本2","to":"品名"},
      {"op":"update","id":"title","patch":{"rotation":-90}}])");
  // Six operations give six change lines: four adds, one rename and one rotation.
  ASSERT_EQ(result.changes.size(), 6);
  const auto& added = result.tpl.elements;
  // The four new elements are appended after the existing ones in the order of the operations,
  // which the indexes below rely on.
  ASSERT_EQ(added.size(), tpl.elements.size() + 4);
  const document::LabelElement& text = added[tpl.elements.size()];
  EXPECT_NE(text.id, u"title"_s);  // a fresh id, never the one the model sent
  EXPECT_EQ(text.h, 3.54);         // 6 pt × 0.3528 × 1.2 + 1
  EXPECT_EQ(text.text()->fontSize, 6);
  const document::LabelElement& circle = added[tpl.elements.size() + 1];
  EXPECT_EQ(circle.w, 8);
  // An ellipse added with only w 8 gets h 8, the default circle.
  EXPECT_EQ(circle.h, 8);
  EXPECT_EQ(added[tpl.elements.size() + 2].h, 0.5);  // a line is as high as it is thick
  EXPECT_EQ(added[tpl.elements.size() + 3].h, 1);    // unless the reply says otherwise
  // The rename follows everywhere, defaults and mapping included.
  EXPECT_EQ(result.tpl.elements[0].text()->text, u"{{品名}}"_s);
  // A rotation of -90 is stored as 270.
  EXPECT_EQ(result.tpl.elements[0].rotation, 270);
  EXPECT_EQ(result.tpl.variableDefaults.value(u"品名"_s), u"苹果汁"_s);
  EXPECT_EQ(result.tpl.mapping.value(u"品名"_s), u"品名列"_s);
  EXPECT_FALSE(result.tpl.variableDefaults.contains(u"文本2"_s));
  // The template handed in is a value the caller still owns.
  EXPECT_EQ(tpl, kestrel::assistant::testing::assistantTemplate());
}

TEST(EditOperations, RenamingACounterRenamesItsDefinition) {
  const document::LabelTemplate tpl = kestrel::assistant::testing::assistantTemplate();
  const EditResult result =
      applyJson(tpl, R"([{"op":"rename_variable","from":"流水号","to":"序列号"}])");
  ASSERT_EQ(result.changes, lines({"变量「流水号」改名为「序列号」"}));
  // Renaming a counter changes its definition and also the {{流水号}} placeholder in the batch text.
  EXPECT_EQ(result.tpl.counters[0].name, u"序列号"_s);
  EXPECT_EQ(result.tpl.elements[1].text()->text, u"批号：{{字段3}} 序号 {{序列号}}"_s);
}

TEST(EditOperations, HostileRepliesAreBoundedAndChangeNothingWhereTheyFail) {
  const document::LabelTemplate tpl = kestrel::assistant::testing::assistantTemplate();
  host::Json ops = host::Json::array();
  // None of these ids exist, so every executed remove is skipped as a missing target.
  for (int i = 0; i < 100000; ++i)
    ops.push_back({{"op", "remove"}, {"id", "x" + std::to_string(i)}});
  ops.push_back(42);  // not an object: ignored, not counted
  const EditResult flood = applyOperations(tpl, readEditReply({{"ops", ops}}));
  // The 100000 objects are counted, and the one non-object is not. The first 500 run and are
  // skipped, and one more line reports the other 99500, making 501 skip lines.
  ASSERT_EQ(flood.skipped.size(), 501);
  EXPECT_EQ(flood.skipped.last(), u"指令超过 500 条，其余 99500 条没有执行"_s);
  EXPECT_EQ(flood.tpl, tpl);
  EXPECT_FALSE(flood.hasChanges());

  // A huge text and a huge note are capped.
  const std::string longText(100000, 'A');
  const EditResult big = applyOperations(
      tpl, readEditReply(
               {{"ops", {{{"op", "update"}, {"id", "title"}, {"patch", {{"text", longText}}}}}},
                {"note", longText}}));
  // A 100000-character text is cut to 4000 characters and the note to 500.
  EXPECT_EQ(big.tpl.elements[0].text()->text.size(), 4000);
  EXPECT_EQ(big.note.size(), 500);

  // HTML, an empty reply, truncated JSON and a fenced block with an unquoted key all fail with
  // kNotJson.
  for (const char* reply : {"<html>oops</html>", "", "{\"ops\": [", "```json\n{ops:1}\n```"}) {
    auto parsed = parseEditReply(QString::fromUtf8(reply));
    ASSERT_FALSE(parsed.ok()) << reply;
    EXPECT_EQ(parsed.error(), kNotJson);
  }
  // Operations that are not a list count as none.
  for (const char* reply : {R"({"ops": {"op":"remove","id":"title"}})", R"({"note": "无"})",
                            R"({"ops": "remove title"})", R"([1, 2])"}) {
    auto parsed = parseEditReply(QString::fromUtf8(reply));
    ASSERT_TRUE(parsed.ok()) << reply;
    const EditResult result = applyOperations(tpl, parsed.value());
    EXPECT_EQ(result.tpl, tpl) << reply;
    EXPECT_TRUE(result.changes.isEmpty() && result.skipped.isEmpty()) << reply;
  }
}

TEST(EditOperations, ARoundKeepsTheNoteOrTheChanges) {
  EditResult result;
  result.changes = lines({"删除「边框」", "模板名「a」→「b」"});
  // Without a note, the change lines are joined with the full-width "；". Once a note is set, the
  // note alone is returned.
  EXPECT_EQ(roundNote(result), u"删除「边框」；模板名「a」→「b」"_s);
  result.note = u"删掉了边框"_s;
  EXPECT_EQ(roundNote(result), u"删掉了边框"_s);
}

}  // namespace
