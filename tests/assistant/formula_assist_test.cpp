// Formula drafting: the request built from the template and the preview row, and the answer
// checked against the formula language before it reaches the editor.
#include "assistant/formula_assist.h"

#include "assistant_fixture.h"

#include "data/formula_functions.h"

#include <gtest/gtest.h>

using namespace kestrel;
using namespace kestrel::assistant;
using namespace Qt::StringLiterals;

namespace {

// Adds two formulas, one of them the field being edited (编辑中), which editedName marks.
FormulaContext context() {
  FormulaContext c;
  c.tpl = kestrel::assistant::testing::assistantTemplate();
  document::Formula expiry;
  expiry.name = u"到期日"_s;
  expiry.expr = u"DATEADD(今天, 18, \"月\")"_s;
  c.tpl.formulas.append(expiry);
  document::Formula edited;
  edited.name = u"编辑中"_s;
  edited.expr = u"1"_s;
  c.tpl.formulas.append(edited);
  c.editedName = u"编辑中"_s;
  return c;
}

TEST(FormulaAssist, AnswersAreCleanedAndChecked) {
  const struct {
    const char* reply;
    const char* expr;
    const char* name;
    QStringList warnings;
  } cases[] = {
      {R"({"expr":" =文本2 & 字段3 ","name":" {批 号：} ","explanation":" 拼接 "})",
       "文本2 & 字段3",
       "批号",
       {}},
      {R"({"expr":"到期日 & 流水号 & 序号 & 今天","name":"一二三四五六七八九十一二三四"})",
       "到期日 & 流水号 & 序号 & 今天",
       "一二三四五六七八九十一二",
       {}},
      {R"({"expr":"数量 * 单价 & 编辑中"})",
       "数量 * 单价 & 编辑中",
       "",
       {u"「数量」不是模板里的变量，请改成实际的变量名"_s,
        u"「单价」不是模板里的变量，请改成实际的变量名"_s,
        u"「编辑中」不是模板里的变量，请改成实际的变量名"_s}},
      {R"({"expr":"","explanation":"没有这种函数"})", "", "", {}},
      {R"({"expr":5,"name":["x"]})", "", "", {}},
  };
  for (const auto& c : cases) {
    // Checks on the answer: leading = and spaces are stripped from expr. " {批 号：} " becomes "批号",
    // and a 14-character name is cut to 12. Unknown names each give a warning, and that includes
    // the field being edited. A non-string expr or name gives an empty result.
    const FormulaAnswer answer = readFormulaAnswer(host::Json::parse(c.reply), context());
    EXPECT_EQ(answer.expr, QString::fromUtf8(c.expr)) << c.reply;
    EXPECT_EQ(answer.name, QString::fromUtf8(c.name)) << c.reply;
    EXPECT_EQ(answer.warnings, c.warnings) << c.reply;
  }
  const FormulaAnswer broken =
      readFormulaAnswer(host::Json::parse(R"({"expr":"文本2 &"})"), context());
  ASSERT_EQ(broken.warnings.size(), 1);
  EXPECT_TRUE(broken.warnings[0].startsWith(u"公式有语法问题："_s));
  EXPECT_EQ(broken.expr, u"文本2 &"_s);  // still filled in: the editor shows the error
}

TEST(FormulaAssist, TheUserMessageUsesThePreviewRowAndLeavesOutTheEditedField) {
  FormulaContext c = context();
  data::DataSource source;
  source.columns = {u"品名列"_s, u"条码"_s};
  // 品名列 holds 52 characters, and the message cuts its example to 40. 文本2 maps to 品名列 and so shows
  // the row's value. 字段3 maps to 批号列, which is not in the data, so it shows its default B2026. 条码
  // takes its own column.
  source.rows.append(
      {{u"品名列"_s,
        u"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十超出"_s},
       {u"条码"_s, u"6901234567892"_s}});
  c.dataset = source;
  // The field being edited is left out of the formula list, and the counter 流水号 is listed.
  EXPECT_EQ(formulaUserMessage(c, u"  把品名和批号连起来 "_s),
            u"可用的数据变量：\n"
            u"- "
            u"文本2（示例：一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六"
            u"七八九十）\n"
            u"- 字段3（示例：B2026）\n- 条码（示例：6901234567892）\n"
            u"已有计算字段：\n- 到期日 = DATEADD(今天, 18, \"月\")\n已有流水号：\n- 流水号\n"
            u"当前字段名：编辑中\n需求：把品名和批号连起来"_s);
  FormulaContext empty;
  empty.tpl = document::newTemplate();
  // With an empty template and no data, each section reads （无） and no current-field line is
  // written.
  EXPECT_EQ(
      formulaUserMessage(empty, u"今天的日期"_s),
      u"可用的数据变量：\n（无）\n已有计算字段：\n（无）\n已有流水号：\n（无）\n需求：今天的日期"_s);
}

TEST(FormulaAssist, TheSystemMessageCarriesTheWholeCatalogue) {
  const QString message = formulaSystemMessage();
  // Every function group header and every function's signature with its description must appear in
  // the message.
  for (const QString& group : data::formulaFunctionGroups())
    EXPECT_TRUE(message.contains(u"【"_s + group + u"】"_s)) << group.toStdString();
  for (const auto& f : data::standardFormulaFunctions().functions())
    EXPECT_TRUE(message.contains(u"- "_s + f->signature + u"："_s + f->description))
        << f->name.toStdString();
  EXPECT_TRUE(message.startsWith(
      u"你是标签排版软件里的公式助手。用户用一句话描述想算出什么，你写出一条公式。\n公式语法（类 Excel）：\n"_s));
  EXPECT_TRUE(message.endsWith(
      u"\n只输出 JSON：{\"expr\":\"公式\",\"name\":\"建议的字段名(2~6个汉字)\",\"explanation\":\"一句话说明每一步在做什么\"}。"_s));
}

}  // namespace
