// Switching a barcode's symbology: readable text, square 2D boxes and GS1-128 contents shown
// in the bracketed form that is encoded.
#include "render/code_kind_change.h"
#include "document/element_factory.h"

#include <gtest/gtest.h>

using namespace kestrel;
using namespace kestrel::document;
using namespace Qt::StringLiterals;

namespace {

// Builds a barcode element through makeElement from JSON properties. Width and height are in
// millimetres and default to a 40 × 12 box with readable text on.
LabelElement code(const char* kind, const char* value, double w = 40, double h = 12,
                  bool showText = true) {
  return makeElement(
      ElementType::Barcode,
      Json{{"kind", kind}, {"value", value}, {"w", w}, {"h", h}, {"showText", showText}});
}

TEST(CodeKindChange, TwoDimensionalCodesAreSquareWithoutReadableText) {
  const LabelTemplate tpl = newTemplate();
  // The result's patch holds only the properties that change. Moving a 40 × 12 bar code to QR
  // turns the text off and sets the height to 40, squaring the box at its existing width.
  const auto toQr = render::codeKindChange(code("code128", "123"), u"qrcode"_s, tpl, std::nullopt);
  EXPECT_EQ(toQr.patch, (Json{{"kind", "qrcode"}, {"showText", false}, {"h", 40}}));
  // Back to a bar code: the readable text stays off, the box stays as it is.
  const auto back =
      render::codeKindChange(code("qrcode", "123", 40, 40, false), u"code128"_s, tpl, std::nullopt);
  // The reverse switch changes only the kind, so a 40 × 40 box with text off stays that way.
  EXPECT_EQ(back.patch, (Json{{"kind", "code128"}}));
  // 2D to 2D keeps the box.
  const auto dm = render::codeKindChange(code("qrcode", "1", 30, 20, false), u"datamatrix"_s, tpl,
                                         std::nullopt);
  EXPECT_EQ(dm.patch, (Json{{"kind", "datamatrix"}}));
  // Switching to the kind the element already has yields an empty patch.
  EXPECT_TRUE(
      render::codeKindChange(code("code128", "1"), u"code128"_s, tpl, std::nullopt).patch.empty());
}

TEST(CodeKindChange, Gs1ContentIsStoredBracketed) {
  LabelTemplate tpl = newTemplate();
  // The template default gives the `{{箱码}}` placeholder run-together GS1 content, which the
  // placeholder case below expects back in bracketed form.
  tpl.variableDefaults.set(u"箱码"_s, u"0106901234567892"_s);
  struct Case {
    const char* name;
    const char* value;
    std::optional<std::string> storedValue;
    std::optional<QString> storedDefault;
  };
  // Fixed content is rewritten in place in `value`. A value that is exactly one placeholder keeps
  // its value, and its variable's default is rewritten instead. In every other case only the kind
  // changes.
  const Case cases[] = {
      {"fixed run-together content", "0106901234567892", "(01)06901234567892", std::nullopt},
      {"one placeholder: its default", "{{箱码}}", std::nullopt, u"(01)06901234567892"_s},
      {"placeholder with more text: nothing", "x{{箱码}}", std::nullopt, std::nullopt},
      {"already bracketed: nothing", "(01)06901234567892", std::nullopt, std::nullopt},
      {"not GS1 at all: nothing", "hello", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto change =
        render::codeKindChange(code("code128", c.value), u"gs1-128"_s, tpl, std::nullopt);
    EXPECT_EQ(change.patch["kind"], "gs1-128");
    if (c.storedValue)
      EXPECT_EQ(change.patch["value"], *c.storedValue);
    else
      EXPECT_FALSE(change.patch.contains("value"));
    // `variableDefault` is a (variable name, new default) pair, present only when a default is
    // rewritten.
    ASSERT_EQ(change.variableDefault.has_value(), c.storedDefault.has_value());
    if (c.storedDefault) {
      EXPECT_EQ(change.variableDefault->first, u"箱码"_s);
      EXPECT_EQ(change.variableDefault->second, *c.storedDefault);
    }
  }
}

}  // namespace
