// Variable rename across contents, conditions, fields, counters, defaults and mapping.
#include "data/variable_rename.h"
#include "document/element_factory.h"

#include <gtest/gtest.h>

using namespace kestrel::data;
using namespace kestrel::document;
using namespace Qt::StringLiterals;

namespace {

// Tests renameVariables, which takes a template and a list of old-to-new name pairs and returns a
// renamed copy. It can also report through an optional flag whether anything changed. The rename
// reaches placeholders in text (with filters and formulas), showIf conditions, formula names and
// expressions, counter reset fields, element names equal to the old name, variable defaults and
// column mappings. The text helper builds the named text elements the cases rely on. Defaults and
// mappings are renamed in one step from the original maps, so swaps and chains keep each value
// with the right new name.
LabelElement text(const QString& name, const QString& content) {
  LabelElement e = makeElement(ElementType::Text);
  e.name = name;
  e.text()->text = content;
  return e;
}

}  // namespace

TEST(VariableRename, RewritesPlaceholdersAndMovesDefaults) {
  LabelTemplate t = newTemplate();
  // The three elements cover a plain placeholder, a placeholder with filters, and a formula
  // placeholder that uses the name and a quoted pipe character.
  t.elements = {text(u"品名"_s, u"{{品名}}"_s), text(u"标题"_s, u"名：{{品名 | upper|trim}}！"_s),
                text(u"公式"_s, u"{{ = 品名 & \"|\" & 规格 }}"_s)};
  // A showIf condition starting with = is a formula and must be rewritten as well.
  t.elements[2].showIf = u"=品名<>\"\""_s;
  t.variableDefaults.set(u"品名"_s, u"苹果"_s);
  t.mapping.set(u"品名"_s, u"名称列"_s);
  bool changed = false;
  // The old name may be given in braces; it still matches the bare name 品名.
  const LabelTemplate out = renameVariables(t, {{u"{{品名}}"_s, u"名称"_s}}, &changed);
  ASSERT_TRUE(changed);
  EXPECT_EQ(out.elements[0].text()->text, u"{{名称}}"_s);
  // An element whose name equals the old variable is renamed with it, while 标题 keeps its name.
  EXPECT_EQ(out.elements[0].name, u"名称"_s);
  // A rewritten placeholder comes back with its filters spaced as "a | b", and a formula
  // placeholder comes back trimmed as "{{= ...}}".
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
  // A formula both defines a name (到期) and uses another (生产日期), and a counter resets by that
  // second name.
  t.formulas = {Formula{u"到期"_s, u"DATEADD(生产日期, 30)"_s, {}, {}}};
  t.counters = {Counter{}};
  t.counters[0].name = u"箱号"_s;
  t.counters[0].resetBy = u"生产日期"_s;
  // Both pairs apply in one call. The first new name contains a space.
  const LabelTemplate out =
      renameVariables(t, {{u"生产日期"_s, u"生产 日期"_s}, {u"到期"_s, u"到期日"_s}});
  // Inside a formula expression a name containing a space must be written in brackets, but the
  // counter's resetBy holds the bare name.
  EXPECT_EQ(out.formulas[0].expr, u"DATEADD([生产 日期], 30)"_s);
  EXPECT_EQ(out.formulas[0].name, u"到期日"_s);
  EXPECT_EQ(out.counters[0].resetBy, u"生产 日期"_s);
}

TEST(VariableRename, NothingUsingTheNameLeavesTheTemplateAlone) {
  LabelTemplate t = newTemplate();
  t.elements = {text(u"a"_s, u"{{批号}}"_s)};
  t.variableDefaults.set(u"品名"_s, u"苹果"_s);
  // These pair lists leave the template unchanged. One renames a name used only by a default
  // entry, one has an empty old name, one has a new name written in braces with spaces, and one is
  // empty.
  for (const RenamePairs& pairs :
       {RenamePairs{{u"品名"_s, u"名称"_s}}, RenamePairs{{u""_s, u"x"_s}},
        RenamePairs{{u"批号"_s, u" {批号} "_s}}, RenamePairs{}}) {
    // changed starts true so the test shows renameVariables writes false, rather than leaving the
    // flag alone.
    bool changed = true;
    const LabelTemplate out = renameVariables(t, pairs, &changed);
    EXPECT_FALSE(changed);
    EXPECT_EQ(out, t);
  }
}

TEST(VariableRename, FunctionCallsAreNotRenamed) {
  LabelTemplate t = newTemplate();
  // IF appears both as a function call and as a variable argument.
  t.elements = {text(u"a"_s, u"{{=IF(IF, 2)}}"_s)};
  const LabelTemplate out = renameVariables(t, {{u"IF"_s, u"左"_s}});
  // Only the argument is renamed; a name directly followed by "(" is treated as a function.
  EXPECT_EQ(out.elements[0].text()->text, u"{{=IF(左, 2)}}"_s);
}

// Defaults and column mappings are renamed from the original maps in one step: a swap or a
// chain keeps every value with the name that now carries it.
TEST(VariableRename, SwapsAndChainsKeepDefaultsAndMappings) {
  LabelTemplate t = newTemplate();
  t.elements = {text(u"一"_s, u"{{甲}} {{乙}} {{丙}}"_s)};
  t.variableDefaults = {{u"甲"_s, u"1"_s}, {u"乙"_s, u"2"_s}, {u"丙"_s, u"3"_s}};
  t.mapping = {{u"甲"_s, u"列甲"_s}, {u"乙"_s, u"列乙"_s}};

  // Renaming 甲 to 乙 and 乙 to 甲 together swaps the placeholders, and each default and mapping
  // follows its old name.
  const LabelTemplate swapped = renameVariables(t, {{u"甲"_s, u"乙"_s}, {u"乙"_s, u"甲"_s}});
  EXPECT_EQ(swapped.elements[0].text()->text, u"{{乙}} {{甲}} {{丙}}"_s);
  EXPECT_EQ(swapped.variableDefaults,
            StringMap({{u"乙"_s, u"1"_s}, {u"甲"_s, u"2"_s}, {u"丙"_s, u"3"_s}}));
  EXPECT_EQ(swapped.mapping, StringMap({{u"乙"_s, u"列甲"_s}, {u"甲"_s, u"列乙"_s}}));

  // The chain reads from the original maps. 乙 gets 甲's default 1 and 丁 gets 乙's default 2, and a
  // second rename of the value just moved does not happen.
  const LabelTemplate chained = renameVariables(t, {{u"甲"_s, u"乙"_s}, {u"乙"_s, u"丁"_s}});
  EXPECT_EQ(chained.elements[0].text()->text, u"{{乙}} {{丁}} {{丙}}"_s);
  EXPECT_EQ(chained.variableDefaults,
            StringMap({{u"乙"_s, u"1"_s}, {u"丁"_s, u"2"_s}, {u"丙"_s, u"3"_s}}));
  EXPECT_EQ(chained.mapping, StringMap({{u"乙"_s, u"列甲"_s}, {u"丁"_s, u"列乙"_s}}));

  // Onto a name that stays, the staying value wins (as before).
  const LabelTemplate merged = renameVariables(t, {{u"甲"_s, u"丙"_s}});
  // 甲's default 1 is dropped because 丙 already has the default 3.
  EXPECT_EQ(merged.variableDefaults, StringMap({{u"乙"_s, u"2"_s}, {u"丙"_s, u"3"_s}}));
}
