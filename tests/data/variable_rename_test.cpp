// Variable rename across contents, conditions, fields, counters, defaults and mapping.
#include "data/variable_rename.h"
#include "document/element_factory.h"

#include <gtest/gtest.h>

using namespace kestrel::data;
using namespace kestrel::document;
using namespace Qt::StringLiterals;

namespace {

LabelElement text(const QString& name, const QString& content) {
  LabelElement e = makeElement(ElementType::Text);
  e.name = name;
  e.text()->text = content;
  return e;
}

}  // namespace

TEST(VariableRename, RewritesPlaceholdersAndMovesDefaults) {
  LabelTemplate t = newTemplate();
  t.elements = {text(u"品名"_s, u"{{品名}}"_s), text(u"标题"_s, u"名：{{品名 | upper|trim}}！"_s),
                text(u"公式"_s, u"{{ = 品名 & \"|\" & 规格 }}"_s)};
  t.elements[2].showIf = u"=品名<>\"\""_s;
  t.variableDefaults.set(u"品名"_s, u"苹果"_s);
  t.mapping.set(u"品名"_s, u"名称列"_s);
  bool changed = false;
  const LabelTemplate out = renameVariables(t, {{u"{{品名}}"_s, u"名称"_s}}, &changed);
  ASSERT_TRUE(changed);
  EXPECT_EQ(out.elements[0].text()->text, u"{{名称}}"_s);
  EXPECT_EQ(out.elements[0].name, u"名称"_s);
  EXPECT_EQ(out.elements[1].text()->text, u"名：{{名称 | upper | trim}}！"_s);
  EXPECT_EQ(out.elements[1].name, u"标题"_s);
  EXPECT_EQ(out.elements[2].text()->text, u"{{= 名称 & \"|\" & 规格}}"_s);
  EXPECT_EQ(out.elements[2].showIf, u"=名称<>\"\""_s);
  EXPECT_EQ(out.variableDefaults.value(u"名称"_s), u"苹果"_s);
  EXPECT_FALSE(out.variableDefaults.contains(u"品名"_s));
  EXPECT_EQ(out.mapping.value(u"名称"_s), u"名称列"_s);
}

TEST(VariableRename, NamesThatNeedBracketsGetThem) {
  LabelTemplate t = newTemplate();
  t.formulas = {Formula{u"到期"_s, u"DATEADD(生产日期, 30)"_s, {}, {}}};
  t.counters = {Counter{}};
  t.counters[0].name = u"箱号"_s;
  t.counters[0].resetBy = u"生产日期"_s;
  const LabelTemplate out =
      renameVariables(t, {{u"生产日期"_s, u"生产 日期"_s}, {u"到期"_s, u"到期日"_s}});
  EXPECT_EQ(out.formulas[0].expr, u"DATEADD([生产 日期], 30)"_s);
  EXPECT_EQ(out.formulas[0].name, u"到期日"_s);
  EXPECT_EQ(out.counters[0].resetBy, u"生产 日期"_s);
}

TEST(VariableRename, NothingUsingTheNameLeavesTheTemplateAlone) {
  LabelTemplate t = newTemplate();
  t.elements = {text(u"a"_s, u"{{批号}}"_s)};
  t.variableDefaults.set(u"品名"_s, u"苹果"_s);
  for (const RenamePairs& pairs :
       {RenamePairs{{u"品名"_s, u"名称"_s}}, RenamePairs{{u""_s, u"x"_s}},
        RenamePairs{{u"批号"_s, u" {批号} "_s}}, RenamePairs{}}) {
    bool changed = true;
    const LabelTemplate out = renameVariables(t, pairs, &changed);
    EXPECT_FALSE(changed);
    EXPECT_EQ(out, t);
  }
}

TEST(VariableRename, FunctionCallsAreNotRenamed) {
  LabelTemplate t = newTemplate();
  t.elements = {text(u"a"_s, u"{{=IF(IF, 2)}}"_s)};
  const LabelTemplate out = renameVariables(t, {{u"IF"_s, u"左"_s}});
  EXPECT_EQ(out.elements[0].text()->text, u"{{=IF(左, 2)}}"_s);
}
