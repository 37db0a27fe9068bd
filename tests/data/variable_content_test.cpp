// Contents made variables, variables made fixed, and toolbar elements born as variables.
#include "data/variable_content.h"
#include "document/element_factory.h"

#include <gtest/gtest.h>

using namespace kestrel::data;
using namespace kestrel::document;
using namespace Qt::StringLiterals;

namespace {

// Tests the helpers that turn an element's fixed content into a placeholder, freeze placeholders
// back into fixed text, and create new toolbar elements already bound to a variable. Each test
// builds elements with textNamed on a fresh newTemplate. Because names are made unique against the
// template's elements and placeholders, several cases first add an element that already uses a
// name. Then they check the suffix that the next derived name gets.
LabelElement textNamed(const QString& name, const QString& content) {
  LabelElement e = makeElement(ElementType::Text);
  e.name = name;
  e.text()->text = content;
  return e;
}

}  // namespace

TEST(VariableContent, DerivedNames) {
  LabelTemplate t = newTemplate();
  // The template already uses the name 文本 through a placeholder, so every case that falls back to
  // that default name expects the first free numbered form, 文本2.
  t.elements = {textNamed(u"x"_s, u"{{文本}}"_s)};
  struct Case {
    const char16_t* name;
    const char16_t* expected;
  };
  // A braced name gives its inner name and a plain usable name is kept. The names "文本 3", the
  // empty name and "text" all give the numbered default 文本2, not the number or text they carry.
  for (const Case c : {Case{u"{{批号}}", u"批号"}, Case{u"文本 3", u"文本2"}, Case{u"", u"文本2"},
                       Case{u"text", u"文本2"}, Case{u"品名", u"品名"}}) {
    const LabelElement e = textNamed(QString::fromUtf16(c.name), u"abc"_s);
    EXPECT_EQ(deriveVariableName(e, t), QString::fromUtf16(c.expected))
        << QString::fromUtf16(c.name).toStdString();
  }
  // For a datamatrix barcode the variable name is 二维码, even though the element's name holds both
  // words around a slash.
  LabelElement qr = makeElement(ElementType::Barcode, Json{{"kind", "datamatrix"}});
  qr.name = u"条码 / 二维码"_s;
  EXPECT_EQ(deriveVariableName(qr, t), u"二维码"_s);
}

TEST(VariableContent, LeadInLabelIsKept) {
  const LabelTemplate t = newTemplate();
  struct Case {
    const char16_t* name;
    const char16_t* content;
    const char16_t* newContent;
    const char16_t* oldValue;
  };
  // A short lead-in ending in a full-width or ASCII colon stays in the content, and only the
  // trimmed rest becomes the value and the placeholder. A lead-in over twelve characters, or a
  // content that is only a lead-in, is replaced whole and kept whole as the old value.
  const Case cases[] = {
      {u"批号", u"批号： 20261021A ", u"批号： {{批号}}", u"20261021A"},
      {u"规格", u"Spec: 500g", u"Spec: {{规格}}", u"500g"},
      {u"品名", u"有机鲜牛奶", u"{{品名}}", u"有机鲜牛奶"},
      {u"地址", u"这是一个超过十二个字的很长的前缀：内容", u"{{地址}}",
       u"这是一个超过十二个字的很长的前缀：内容"},
      {u"备注", u"备注：", u"{{备注}}", u"备注："},
  };
  for (const auto& c : cases) {
    const VariableContent v =
        contentAsVariable(textNamed(QString::fromUtf16(c.name), QString::fromUtf16(c.content)), t);
    EXPECT_EQ(v.content, QString::fromUtf16(c.newContent))
        << QString::fromUtf16(c.content).toStdString();
    EXPECT_EQ(v.oldValue, QString::fromUtf16(c.oldValue))
        << QString::fromUtf16(c.content).toStdString();
  }
}

TEST(VariableContent, FixedContentKeepsUnresolvedNames) {
  LabelTemplate t = newTemplate();
  t.variableDefaults.set(u"品名"_s, u"苹果"_s);
  // The placeholder with an inner trailing space still finds the default 苹果. 批号 has no default, so
  // it falls back to its bare name, and the division by zero becomes the error text #错误.
  EXPECT_EQ(contentMadeFixed(u"{{品名 }}-{{批号}}-{{=1/0}}"_s, t, std::nullopt),
            u"苹果-批号-#错误"_s);
}

TEST(VariableContent, ToolbarElementsAreBornAsVariables) {
  LabelTemplate t = newTemplate();
  // The first element created from the toolbar takes the type's default name. That name is also
  // its variable, its content is the matching placeholder, and the sample default is text.
  const NewVariableElement first = elementBornAsVariable(makeElement(ElementType::Text), t);
  EXPECT_EQ(first.element.name, u"文本"_s);
  EXPECT_EQ(first.variable, u"文本"_s);
  EXPECT_EQ(first.element.text()->text, u"{{文本}}"_s);
  EXPECT_EQ(first.sampleDefault, u"文本内容"_s);
  // Appending the first element makes its name taken, so the next element created from the toolbar
  // is numbered 文本2.
  t.elements.append(first.element);

  const NewVariableElement second = elementBornAsVariable(makeElement(ElementType::Text), t);
  EXPECT_EQ(second.element.name, u"文本2"_s);
  EXPECT_EQ(second.variable, u"文本2"_s);

  LabelElement qr = makeElement(ElementType::Barcode, Json{{"kind", "qrcode"}});
  qr.name = u"条码"_s;
  // The variable comes from the barcode kind (qrcode gives 二维码), not from the element name 条码. A
  // QR code's sample default is the web address from sampleWebAddress().
  const NewVariableElement code = elementBornAsVariable(qr, t);
  EXPECT_EQ(code.variable, u"二维码"_s);
  EXPECT_EQ(code.sampleDefault, sampleWebAddress());
}
