// What the edit assistant tells the model: the template summary (never a picture), the symbol
// list, and the user message with the last three rounds.
#include "assistant/edit_prompt.h"

#include "assistant_fixture.h"

#include "render/symbol_library.h"

#include <gtest/gtest.h>

using namespace kestrel;
using namespace kestrel::assistant;
using namespace Qt::StringLiterals;

namespace {

TEST(EditPrompt, TheSummaryNamesWhatMattersAndNeverThePicture) {
  document::LabelTemplate tpl = kestrel::assistant::testing::assistantTemplate();
  // The first text element gets non-default italic, colour, wrap, rotation, visibility and showIf.
  // Comparing the dumps of e[0] and e[1] shows these keys appear only when set, while bold and
  // align are always written.
  tpl.elements[0].text()->italic = true;
  tpl.elements[0].text()->color = u"#123456"_s;
  tpl.elements[0].text()->wrap = false;
  tpl.elements[0].rotation = 90;
  tpl.elements[0].visible = false;
  tpl.elements[0].showIf = u"数量 > 1"_s;
  document::Formula formula;
  formula.name = u"到期日"_s;
  formula.expr = u"DATEADD(生产日期, 18, \"月\")"_s;
  tpl.formulas.append(formula);
  const host::Json summary = templateSummary(tpl);
  EXPECT_EQ(summary["name"], "产品标签");
  // Exact dumps are compared, so key order and number formatting are part of what is checked.
  EXPECT_EQ(summary["label"].dump(), R"({"widthMm":60,"heightMm":40})");
  EXPECT_EQ(summary["variableDefaults"].dump(), R"({"文本2":"苹果汁","字段3":"B2026"})");
  EXPECT_EQ(summary["formulas"].dump(),
            R"x([{"name":"到期日","expr":"DATEADD(生产日期, 18, \"月\")"}])x");
  EXPECT_EQ(summary["counters"].dump(), R"(["流水号"])");
  const host::Json& e = summary["elements"];
  ASSERT_EQ(e.size(), tpl.elements.size());
  EXPECT_EQ(e[0].dump(),
            R"({"id":"title","type":"text","name":"标题","x":3,"y":2,"w":40,"h":6,"rotation":90,)"
            R"("visible":false,"showIf":"数量 > 1","text":"{{文本2}}","fontFamily":"微软雅黑",)"
            R"("fontSize":12,"bold":false,"align":"left","vAlign":"middle","italic":true,)"
            R"("color":"#123456","wrap":false})");
  EXPECT_EQ(e[1].dump(),
            R"({"id":"batch","type":"text","name":"批号行","x":3,"y":10,"w":40,"h":5,)"
            R"("text":"批号：{{字段3}} 序号 {{流水号}}","fontFamily":"微软雅黑","fontSize":10,)"
            R"("bold":false,"align":"left","vAlign":"middle"})");
  // The fixture's first text has fontSize 12 and the batch line's 10 with no size given, and both
  // report fontFamily 微软雅黑.
  EXPECT_EQ(e[2]["kind"], "code128");
  EXPECT_EQ(e[2]["value"], "{{条码}}");
  EXPECT_TRUE(e[2].contains("showText") && e[2].contains("textSize"));
  EXPECT_EQ(e[3]["locked"], true);
  EXPECT_EQ(e[3]["fill"], "transparent");
  EXPECT_EQ(e[3]["cornerRadius"], 0);
  EXPECT_EQ(e[4]["dash"], false);
  EXPECT_EQ(e[5]["circle"], true);
  EXPECT_EQ(e[6]["symbolId"], "ce");
  // The image carries only its geometry and a fixed note, never its src.
  EXPECT_EQ(e[7].dump(), R"({"id":"logo","type":"image","name":"标志","x":45,"y":12,"w":10,"h":10,)"
                         R"("note":"图片（内容省略）"})");
  // Nothing of the picture's data travels.
  const QString message = editUserMessage(tpl, u"加粗"_s, {});
  EXPECT_FALSE(message.contains(u"base64"_s));
  EXPECT_FALSE(message.contains(u"AAAA"_s));
}

TEST(EditPrompt, WithoutFormulasOrCountersThoseKeysAreAbsent) {
  document::LabelTemplate tpl = kestrel::assistant::testing::assistantTemplate();
  // The fixture has no formulas, so clearing the counters leaves both lists empty, and the keys
  // are then left out rather than written as empty arrays.
  tpl.counters.clear();
  const host::Json summary = templateSummary(tpl);
  EXPECT_FALSE(summary.contains("formulas"));
  EXPECT_FALSE(summary.contains("counters"));
}

TEST(EditPrompt, EveryOfferedSymbolIsInTheLibrary) {
  // 27 ids are offered, and each one must resolve through getSymbol.
  ASSERT_EQ(offeredSymbolIdList().size(), 27);
  for (const QString& id : offeredSymbolIdList())
    EXPECT_NE(render::getSymbol(id), nullptr) << id.toStdString();
  // The joined text lists each id, with its meaning in parentheses where one exists, separated by
  // commas.
  EXPECT_TRUE(
      offeredSymbolIds().startsWith(u"ce, ukca, ccc, weee, mfr(制造商), mfg-date(生产日期)"_s));
  EXPECT_TRUE(offeredSymbolIds().endsWith(u"fragile(易碎), this-way-up(向上), keep-dry(防潮)"_s));
}

TEST(EditPrompt, TheUserMessageSendsTheLastThreeRounds) {
  const document::LabelTemplate tpl = kestrel::assistant::testing::assistantTemplate();
  QList<EditRound> rounds;
  // Four rounds are passed in, but only rounds 2 to 4 appear, numbered 1 to 3 from the oldest.
  for (int i = 1; i <= 4; ++i) rounds.append({u"第%1轮"_s.arg(i), u"结果%1"_s.arg(i)});
  const QString message = editUserMessage(tpl, u"  再大一点 \n"_s, rounds);
  // Blank lines separate the summary, the symbol list, the history and the request. The request is
  // trimmed of its spaces and newline.
  const QStringList parts = message.split(u"\n\n"_s);
  ASSERT_EQ(parts.size(), 4);
  EXPECT_EQ(parts[0], u"当前模板 JSON：\n"_s + QString::fromStdString(templateSummary(tpl).dump()));
  EXPECT_EQ(parts[1], u"可用符号 symbolId（括号里是含义，填 id 即可）："_s + offeredSymbolIds());
  EXPECT_EQ(parts[2],
            u"之前几轮修改：\n1. 用户：第2轮\n   结果：结果2\n2. 用户：第3轮\n   结果：结果3\n"
            u"3. 用户：第4轮\n   结果：结果4"_s);
  EXPECT_EQ(parts[3], u"用户这次的要求：再大一点"_s);
  // With no rounds, the history part is dropped, leaving three parts.
  EXPECT_EQ(editUserMessage(tpl, u"加粗"_s, {}).split(u"\n\n"_s).size(), 3);
}

TEST(EditPrompt, TheSystemMessageListsTheThirteenCodeKinds) {
  const QStringList lines = editSystemMessage().split(u'\n');
  // The system message has exactly 25 lines, and index 13 is the barcode entry with all 13 code
  // kinds.
  ASSERT_EQ(lines.size(), 25);
  EXPECT_EQ(lines[13],
            u"- barcode：kind(code128|gs1-128|ean13|ean8|upca|code39|code93|"
            u"interleaved2of5|itf14|qrcode|datamatrix|pdf417|azteccode), value（可含 "
            u"{{变量}}）, showText, textSize, color, eclevel(L|M|Q|H)"_s);
}

}  // namespace
