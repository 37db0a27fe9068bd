// Variable naming: the message the model gets, the filter that never lets two variables merge,
// and the renames chosen in the table.
#include "assistant/variable_naming.h"

#include "assistant_fixture.h"

#include "data/variable_rename.h"

#include <gtest/gtest.h>

using namespace kestrel;
using namespace kestrel::assistant;
using namespace Qt::StringLiterals;

namespace {

QList<NamingProposal> filter(const char* json) {
  return filterNamingProposals(host::Json::parse(json),
                               kestrel::assistant::testing::assistantTemplate());
}

QStringList pairs(const QList<NamingProposal>& kept) {
  QStringList out;
  for (const auto& p : kept) out.append(p.from + u'>' + p.to);
  return out;
}

TEST(VariableNaming, TheFilterKeepsOnlyRenamesThatCanApplyTogether) {
  const struct {
    const char* renames;
    QStringList kept;
  } cases[] = {
      // A name already in use is refused unless it is renamed away in the same batch.
      {R"([{"from":"文本2","to":"字段3"}])", {}},
      {R"([{"from":"文本2","to":"字段3"},{"from":"字段3","to":"批号"}])",
       {u"文本2>字段3"_s, u"字段3>批号"_s}},
      {R"([{"from":"文本2","to":"字段3"},{"from":"字段3","to":"文本2"}])",
       {u"文本2>字段3"_s, u"字段3>文本2"_s}},
      // Renamed away only by a proposal that is itself refused: both go, whatever the order.
      {R"([{"from":"文本2","to":"字段3"},{"from":"字段3","to":"条码"}])", {}},
      {R"([{"from":"字段3","to":"条码"},{"from":"文本2","to":"字段3"}])", {}},
      {R"([{"from":"文本2","to":"字段3"},{"from":"字段3","to":"流水号"},{"from":"流水号","to":"条码"}])",
       {}},
      // Two proposals for one target, or for one source: the first wins.
      {R"([{"from":"文本2","to":"品名"},{"from":"字段3","to":"品名"}])", {u"文本2>品名"_s}},
      {R"([{"from":"文本2","to":"品名"},{"from":"文本2","to":"名称"}])", {u"文本2>品名"_s}},
      // Cleaning, then the plain refusals.
      {R"([{"from":" 文本2 ","to":"生产 日期："},{"from":"字段3","to":"{批:号}"}])",
       {u"文本2>生产日期"_s, u"字段3>批号"_s}},
      {R"([1, "x", {"from":"没有","to":"品名"}, {"from":"文本2","to":"文本2"},
           {"from":"文本2","to":""}, {"from":"文本2","to":"一二三四五六七八九十一二三四五六七"},
           {"from":"文本2","to":"批|号"}, {"from":"文本2","to":"=批号"}, {"from":"文本2","to":"今天"},
           {"from":5,"to":"品名"}])",
       {}},
      {R"({"from":"文本2","to":"品名"})", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(pairs(filter(c.renames)), c.kept) << c.renames;
}

TEST(VariableNaming, ReasonsAreCappedAndASwapKeepsEveryDefault) {
  const auto kept = filter(
      R"([{"from":"文本2","to":"字段3","reason":"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十多出来"},
          {"from":"字段3","to":"文本2"}])");
  ASSERT_EQ(kept.size(), 2);
  EXPECT_EQ(kept[0].reason.size(), 80);
  const document::LabelTemplate tpl = kestrel::assistant::testing::assistantTemplate();
  QList<NamingRow> rows;
  for (const auto& p : kept) rows.append({p, true});
  const document::LabelTemplate swapped = data::renameVariables(tpl, chosenRenames(rows, tpl));
  EXPECT_EQ(swapped.variableDefaults.value(u"字段3"_s), u"苹果汁"_s);
  EXPECT_EQ(swapped.variableDefaults.value(u"文本2"_s), u"B2026"_s);
  EXPECT_EQ(swapped.mapping.value(u"字段3"_s), u"品名列"_s);
  EXPECT_EQ(swapped.mapping.value(u"文本2"_s), u"批号列"_s);
}

TEST(VariableNaming, TheTableIsCheckedAgainOnApply) {
  const document::LabelTemplate tpl = kestrel::assistant::testing::assistantTemplate();
  const auto row = [](const char* from, const char* to, bool ticked = true) {
    return NamingRow{{QString::fromUtf8(from), QString::fromUtf8(to), {}}, ticked};
  };
  const struct {
    QList<NamingRow> rows;
    data::RenamePairs expected;
  } cases[] = {
      // Edited to the same name: only the first row.
      {{row("文本2", "品名"), row("字段3", " 品 名 ")}, {{u"文本2"_s, u"品名"_s}}},
      // Unticked rows and rows left unchanged are not renames.
      {{row("文本2", "品名", false), row("字段3", "字段3")}, {}},
      // Edited onto a variable that stays: refused.
      {{row("文本2", "条码")}, {}},
      // The swap partner unticked: the other half would merge, so it goes too.
      {{row("文本2", "字段3"), row("字段3", "文本2", false)}, {}},
      {{row("文本2", "{{品:名}}")}, {{u"文本2"_s, u"品名"_s}}},
  };
  for (const auto& c : cases) EXPECT_EQ(chosenRenames(c.rows, tpl), c.expected);
}

TEST(VariableNaming, TheUserMessageDescribesEveryVariable) {
  document::LabelTemplate tpl = kestrel::assistant::testing::assistantTemplate();
  tpl.elements[2].barcode()->kind = u"ean13"_s;
  document::LabelElement fixed = tpl.elements[0];
  fixed.id = u"fixed"_s;
  fixed.name = u"说明"_s;
  fixed.text()->text = u"  仅供\n 内部   使用  "_s;
  fixed.x = 10.24;
  fixed.y = 30;
  tpl.elements.append(fixed);
  EXPECT_EQ(
      namingUserMessage(tpl),
      u"模板「产品标签」，60×40 mm。\n变量列表：\n"
      u"- 变量「文本2」 示例值=\"苹果汁\" 用在：文本「标题」内容=\"{{文本2}}\" 位置(3.0,2.0)\n"
      u"- 变量「字段3」 示例值=\"B2026\" 用在：文本「批号行」内容=\"批号：{{字段3}} 序号 "
      u"{{流水号}}\" 位置(3.0,10.0)\n"
      u"- 变量「流水号」 示例值=\"\" 用在：文本「批号行」内容=\"批号：{{字段3}} 序号 {{流水号}}\" "
      u"位置(3.0,10.0)\n"
      u"- 变量「条码」 示例值=\"\" 用在：一维条码(ean13)「条码」内容=\"{{条码}}\" 位置(3.0,18.0)\n"
      u"固定文字：「仅供 内部 使用」(10.2,30.0)"_s);
  tpl.elements[2].barcode()->kind = u"qrcode"_s;
  EXPECT_TRUE(namingUserMessage(tpl).contains(u"用在：二维码「条码」"_s));
  EXPECT_EQ(namingSystemMessage().split(u'\n').size(), 9);
}

TEST(VariableNaming, ProposedNamesLoseSpacesColonsAndBraces) {
  EXPECT_EQ(cleanProposedName(u"生产 日期："_s), u"生产日期"_s);
  EXPECT_EQ(cleanProposedName(u"{{批\n号}}:"_s), u"批号"_s);
  EXPECT_EQ(cleanProposedName(u"\t U D I "_s), u"UDI"_s);
}

}  // namespace
