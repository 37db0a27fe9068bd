// Top-bar inserts: geometry that fits the label, names, the variable a text or code is born
// bound to, picture placement, and one undo step per insert.
#include "document/toolbar_inserts.h"

#include "document/element_factory.h"

#include <gtest/gtest.h>

using namespace kestrel::document;

namespace {

// Compared with exact double equality, so each expected box must match the planned values exactly.
struct Box {
  double x, y, w, h;
  friend bool operator==(const Box&, const Box&) = default;
};

// Lets gtest print a Box in failure messages.
void PrintTo(const Box& b, std::ostream* os) {
  *os << "(" << b.x << ", " << b.y << ", " << b.w << ", " << b.h << ")";
}

Box boxOf(const LabelElement& e) {
  return {e.x, e.y, e.w, e.h};
}

TEST(ToolbarInsertsTest, ElementsFitTheLabel) {
  struct Case {
    const char* name;
    double labelW, labelH;
    ToolbarElement kind;
    Box expected;
  };
  // In these cases, text, barcode, QR and line widths are capped at the label size less 2 × 3 mm.
  // Text on a 20 mm label gets 20 − 6 = 14, and a QR on a 20 mm-high label gets 14. On 5 mm labels
  // that formula gives −1, yet the box still gets size 1.
  const Case cases[] = {
      {"text", 60, 40, ToolbarElement::Text, {3, 3, 30, 6}},
      {"text on a narrow label", 20, 40, ToolbarElement::Text, {3, 3, 14, 6}},
      {"barcode", 60, 40, ToolbarElement::Barcode, {3, 12, 40, 12}},
      {"barcode on a narrow label", 30, 40, ToolbarElement::Barcode, {3, 12, 24, 12}},
      {"qr", 60, 40, ToolbarElement::Qr, {3, 12, 15, 15}},
      {"qr on a label 20 mm high", 60, 20, ToolbarElement::Qr, {3, 12, 14, 14}},
      {"qr on a label 12.5 mm wide", 12.5, 40, ToolbarElement::Qr, {3, 12, 6.5, 6.5}},
      {"line spans the label", 60, 40, ToolbarElement::Line, {3, 20, 54, 0.3}},
      {"rect keeps its defaults", 60, 40, ToolbarElement::Rect, {3, 3, 30, 15}},
      {"circle", 60, 40, ToolbarElement::Ellipse, {3, 3, 14, 14}},
      {"circle on a low label", 60, 15, ToolbarElement::Ellipse, {3, 3, 9, 9}},
      {"circle on a label under 10 mm wide", 8, 40, ToolbarElement::Ellipse, {3, 3, 4, 4}},
      // Tiny labels still get a box with a size (the margins alone would leave none).
      {"text on a 5 mm label", 5, 5, ToolbarElement::Text, {3, 3, 1, 6}},
      {"qr on a 5 mm label", 5, 5, ToolbarElement::Qr, {3, 12, 1, 1}},
  };
  for (const auto& c : cases) {
    // Adds the case name to any failure message.
    SCOPED_TRACE(c.name);
    const LabelTemplate tpl = newTemplate(c.labelW, c.labelH);
    const auto plan = planToolbarElement(tpl, c.kind);
    EXPECT_EQ(boxOf(plan.element), c.expected);
  }
}

TEST(ToolbarInsertsTest, TextsAndCodesAreBornAsVariables) {
  struct Case {
    ToolbarElement kind;
    const char16_t* name;
    const char16_t* variable;
    QString sample;
  };
  // Text, barcode and QR take the element's name as a variable name, hold {{variable}} as content,
  // and come with a sample default.
  const Case cases[] = {
      {ToolbarElement::Text, u"文本", u"文本", QStringLiteral("文本内容")},
      {ToolbarElement::Barcode, u"条码", u"条码", sampleBarcodeValue()},
      {ToolbarElement::Qr, u"二维码", u"二维码", sampleWebAddress()},
  };
  for (const auto& c : cases) {
    const auto plan = planToolbarElement(newTemplate(), c.kind);
    const QString variable = QString::fromUtf16(c.variable);
    EXPECT_EQ(plan.element.name, QString::fromUtf16(c.name));
    EXPECT_EQ(plan.variable, variable);
    EXPECT_EQ(plan.element.content(), QStringLiteral("{{") + variable + QStringLiteral("}}"));
    EXPECT_EQ(plan.variableDefault, c.sample);
  }
  // The QR uses kind qrcode with no readable text; the barcode uses code128.
  const auto qr = planToolbarElement(newTemplate(), ToolbarElement::Qr).element;
  EXPECT_EQ(qr.barcode()->kind, QStringLiteral("qrcode"));
  EXPECT_FALSE(qr.barcode()->showText);
  EXPECT_EQ(planToolbarElement(newTemplate(), ToolbarElement::Barcode).element.barcode()->kind,
            QStringLiteral("code128"));
}

TEST(ToolbarInsertsTest, ShapesKeepTheFactoryNameAndContent) {
  // Even with a line already in the template, the planned line is called 线条 and gets no variable.
  LabelTemplate tpl = newTemplate();
  tpl.elements.append(makeElement(ElementType::Line));
  const auto plan = planToolbarElement(tpl, ToolbarElement::Line);
  EXPECT_EQ(plan.element.name, QStringLiteral("线条"));
  EXPECT_TRUE(plan.variable.isEmpty());
  const auto circle = planToolbarElement(tpl, ToolbarElement::Ellipse).element;
  EXPECT_TRUE(circle.ellipse()->circle);
}

TEST(ToolbarInsertsTest, TwoTextsInARowGetTheirOwnNamesAndVariables) {
  DocumentStore store(newTemplate());
  // Each insert goes through the store: the second text gets 文本2 as both its name and variable,
  // and each variable gets the sample default.
  insertToolbarElement(store, ToolbarElement::Text);
  insertToolbarElement(store, ToolbarElement::Text);
  const auto& elements = store.current().elements;
  ASSERT_EQ(elements.size(), 2);
  EXPECT_EQ(elements[0].name, QStringLiteral("文本"));
  EXPECT_EQ(elements[1].name, QStringLiteral("文本2"));
  EXPECT_EQ(elements[0].content(), QStringLiteral("{{文本}}"));
  EXPECT_EQ(elements[1].content(), QStringLiteral("{{文本2}}"));
  const auto& defaults = store.current().variableDefaults;
  EXPECT_EQ(defaults.value(QStringLiteral("文本")), QStringLiteral("文本内容"));
  EXPECT_EQ(defaults.value(QStringLiteral("文本2")), QStringLiteral("文本内容"));
  // The latest insert is selected, and each insert makes exactly one history step.
  EXPECT_EQ(store.selection(), QStringList{elements[1].id});
  EXPECT_EQ(store.past().size(), 2);

  // One undo takes the element and its default away together.
  store.undo();
  EXPECT_EQ(store.current().elements.size(), 1);
  EXPECT_FALSE(store.current().variableDefaults.contains(QStringLiteral("文本2")));
  EXPECT_TRUE(store.current().variableDefaults.contains(QStringLiteral("文本")));
}

// An existing default is not overwritten by the sample, and the insert is still one history step.
TEST(ToolbarInsertsTest, AnExistingDefaultIsKept) {
  DocumentStore store(newTemplate());
  store.setVariableDefault(QStringLiteral("条码"), QStringLiteral("123"));
  insertToolbarElement(store, ToolbarElement::Barcode);
  EXPECT_EQ(store.current().variableDefaults.value(QStringLiteral("条码")), QStringLiteral("123"));
  EXPECT_EQ(store.past().size(), 1);
}

TEST(ToolbarInsertsTest, PicturesArePlacedAtTheirProportions) {
  struct Case {
    const char* name;
    double labelW;
    PlacedPicture picture;
    Box expected;
  };
  // The picture's third value sets the height and the width follows the pixel ratio: 18 × 200 /
  // 100 = 36. A width over the label less 4 mm is capped, and the height is scaled to match:
  // 400:100 on 30 mm gives 26 × 6.5. A 0 × 0 size counts as square. 10 × 300 / 700 = 4.2857 is
  // rounded to 4.29.
  const Case cases[] = {
      {"wide picture", 60, {{}, QStringLiteral("logo"), 18, 200, 100}, {2, 2, 36, 18}},
      {"tall picture", 60, {{}, QStringLiteral("logo"), 32, 100, 200}, {2, 2, 16, 32}},
      {"no wider than the label less 4 mm",
       30,
       {{}, QStringLiteral("logo"), 9, 400, 100},
       {2, 2, 26, 6.5}},
      {"unknown size counts as square", 60, {{}, QStringLiteral("logo"), 12, 0, 0}, {2, 2, 12, 12}},
      {"rounded to 0.01 mm", 60, {{}, QStringLiteral("logo"), 10, 300, 700}, {2, 2, 4.29, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LabelElement e = planImageElement(newTemplate(c.labelW, 40), c.picture);
    EXPECT_EQ(boxOf(e), c.expected);
    ASSERT_NE(e.image(), nullptr);
    EXPECT_TRUE(e.image()->keepAspect);
    // naturalW is positive even when the given size was 0 × 0.
    EXPECT_GT(e.image()->naturalW, 0);
  }
}

TEST(ToolbarInsertsTest, PictureNamesAreTrimmedAndUnique) {
  LabelTemplate tpl = newTemplate();
  tpl.elements.append(makeElement(ElementType::Image, Json{{"name", "logo"}}));
  PlacedPicture picture{QStringLiteral("data:image/png;base64,AA=="), QStringLiteral(" logo "), 12,
                        10, 10};
  // " logo " is trimmed and clashes with the existing logo, so it becomes logo2. A blank name
  // falls back to 组件.
  EXPECT_EQ(planImageElement(tpl, picture).name, QStringLiteral("logo2"));
  picture.name = QStringLiteral("  ");
  EXPECT_EQ(planImageElement(tpl, picture).name, QStringLiteral("组件"));

  DocumentStore store(tpl);
  // Inserting through the store appends the picture with its src, selects it, and adds one history
  // step.
  insertImageElement(store, picture);
  EXPECT_EQ(store.current().elements.size(), 2);
  EXPECT_EQ(store.current().elements.last().image()->src, picture.src);
  EXPECT_EQ(store.selection(), QStringList{store.current().elements.last().id});
  EXPECT_EQ(store.past().size(), 1);
}

}  // namespace
