// Template normalisation: code variable split and sheet normal form.
#include "document/element_factory.h"
#include "document/sample_templates.h"
#include "document/sheet_layout.h"
#include "document/template_codec.h"
#include "document/template_normalise.h"

#include <gtest/gtest.h>

using namespace kestrel::document;
using namespace Qt::StringLiterals;

namespace {

// Builds a barcode element of the given kind through makeElement, then overwrites its content so
// each case controls exactly which variable placeholder the code refers to.
LabelElement code(const char* kind, const QString& value) {
  LabelElement e = makeElement(ElementType::Barcode, Json{{"kind", kind}});
  e.barcode()->value = value;
  return e;
}

}  // namespace

TEST(Normalise, SampleLabelIsAlreadyNormal) {
  // Starts as true so the later check shows that normaliseTemplate writes false when nothing is
  // rewritten, rather than leaving the flag as it found it.
  bool changed = true;
  const LabelTemplate sample = sampleProductLabel();
  const LabelTemplate out = normaliseTemplate(sample, &changed);
  EXPECT_FALSE(changed);
  EXPECT_EQ(out, sample);
}

TEST(Normalise, BarAndQrSharingTheQrNameSplitTheBarCodeOff) {
  LabelTemplate t = newTemplate();
  // A code128 and a QR code both refer to {{二维码}}. Only the linear code is moved to {{条码}}. The
  // old name's default 123 and its mapping are copied under the new name.
  t.elements = {code("code128", u"{{二维码}}"_s), code("qrcode", u"{{二维码}}"_s)};
  t.variableDefaults.set(u"二维码"_s, u"123"_s);
  t.mapping.set(u"二维码"_s, u"链接"_s);
  bool changed = false;
  const LabelTemplate out = normaliseTemplate(t, &changed);
  EXPECT_TRUE(changed);
  EXPECT_EQ(out.elements[0].barcode()->value, u"{{条码}}"_s);
  EXPECT_EQ(out.elements[1].barcode()->value, u"{{二维码}}"_s);
  EXPECT_EQ(out.variableDefaults.value(u"条码"_s), u"123"_s);
  EXPECT_EQ(out.mapping.value(u"条码"_s), u"链接"_s);
  // The QR code still uses the old name, so its default stays.
  EXPECT_EQ(out.variableDefaults.value(u"二维码"_s), u"123"_s);
}

TEST(Normalise, NewNameSkipsNamesOtherElementsUse) {
  LabelTemplate t = newTemplate();
  // The ean13 already uses 条码, so the renamed code128 must take the next free name, 条码2, and the
  // ean13 keeps its own.
  t.elements = {code("code128", u"{{二维码}}"_s), code("qrcode", u"{{二维码}}"_s),
                code("ean13", u"{{条码}}"_s)};
  const LabelTemplate out = normaliseTemplate(t);
  EXPECT_EQ(out.elements[0].barcode()->value, u"{{条码2}}"_s);
  EXPECT_EQ(out.elements[2].barcode()->value, u"{{条码}}"_s);
  // No default was set for 二维码, so the new variable gets sampleBarcodeValue() as its default
  // instead of a copied value.
  EXPECT_EQ(out.variableDefaults.value(u"条码2"_s), sampleBarcodeValue());
}

TEST(Normalise, SingleKindUsingTheOtherKindsName) {
  struct Case {
    const char* kind;
    const char16_t* content;
    const char16_t* expected;
  };
  // Each case is a single element. A 2D kind that names the linear variable, or the alias barcode,
  // moves to 二维码. A linear kind that names qr moves to 条码. Text around the placeholder and filters
  // such as "| upper" are kept. Unrelated names, and names that already suit the kind, are left as
  // they are.
  const Case cases[] = {
      {"qrcode", u"{{条码}}", u"{{二维码}}"},
      {"datamatrix", u"A{{barcode | upper}}B", u"A{{二维码 | upper}}B"},
      {"code128", u"{{qr}}", u"{{条码}}"},
      {"code128", u"{{品名}}", u"{{品名}}"},
      {"qrcode", u"{{二维码}}", u"{{二维码}}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    LabelTemplate t = newTemplate();
    t.elements = {code(c.kind, QString::fromUtf16(c.content))};
    const LabelTemplate out = normaliseTemplate(t);
    EXPECT_EQ(out.elements[0].barcode()->value, QString::fromUtf16(c.expected));
  }
}

// Unlike the shared case above, nothing refers to 条码 once the QR code moves to 二维码. The default
// 690 is therefore moved, not copied.
TEST(Normalise, OldDefaultIsDeletedWhenNothingUsesIt) {
  LabelTemplate t = newTemplate();
  t.elements = {code("qrcode", u"{{条码}}"_s)};
  t.variableDefaults.set(u"条码"_s, u"690"_s);
  const LabelTemplate out = normaliseTemplate(t);
  EXPECT_FALSE(out.variableDefaults.contains(u"条码"_s));
  EXPECT_EQ(out.variableDefaults.value(u"二维码"_s), u"690"_s);
}

TEST(Normalise, SheetValuesTakeTheirNormalForm) {
  // Worked through: the unknown mode grid becomes single, cols 30 is clamped to 24, rows 0 rises
  // to 1, and the negative gap becomes 0. The numeric strings "5" and " 2.5 " are parsed with the
  // spaces ignored, the unreadable width "x" becomes 1, fit fixed is kept and center comes out
  // false.
  const Json stored = Json::parse(R"({"mode": "grid", "cols": 30, "rows": 0, "gapXMm": -3,
    "marginLeftMm": "5", "marginTopMm": " 2.5 ", "sheetWidthMm": "x", "fit": "fixed", "center": true})");
  const SheetLayout s = normaliseSheet(sheetFromJson(stored));
  EXPECT_EQ(s.mode, u"single"_s);
  EXPECT_EQ(s.cols, 24);
  EXPECT_EQ(s.rows, 1);
  EXPECT_EQ(s.gapXMm, 0);
  EXPECT_EQ(s.marginLeftMm, 5);
  EXPECT_EQ(s.marginTopMm, 2.5);
  EXPECT_EQ(s.sheetWidthMm, 1);
  EXPECT_EQ(s.fit, u"fixed"_s);
  EXPECT_FALSE(s.center);
}

TEST(Normalise, LegacyMarginsAreResetOnlyForOldSingleA4Cells) {
  struct Case {
    const char* sheet;
    double left;
  };
  // Only the first case has its margin cleared: auto fit, a single cell, an A4 page and all four
  // margins at 10. A left margin of 7, fixed fit or two columns each keep the stored margin. The
  // last case has no fit key, a width of 210.4 and margins 0/5/0/5, and it is also cleared to 0.
  const Case cases[] = {
      {R"({"fit": "auto", "cols": 1, "rows": 1, "sheetWidthMm": 210, "sheetHeightMm": 297,
           "marginTopMm": 10, "marginRightMm": 10, "marginBottomMm": 10, "marginLeftMm": 10})",
       0},
      {R"({"fit": "auto", "cols": 1, "rows": 1, "sheetWidthMm": 210, "sheetHeightMm": 297,
           "marginTopMm": 10, "marginRightMm": 10, "marginBottomMm": 10, "marginLeftMm": 7})",
       7},
      {R"({"fit": "fixed", "cols": 1, "rows": 1, "sheetWidthMm": 210, "sheetHeightMm": 297,
           "marginTopMm": 5, "marginRightMm": 5, "marginBottomMm": 5, "marginLeftMm": 5})",
       5},
      {R"({"fit": "auto", "cols": 2, "rows": 1, "sheetWidthMm": 210, "sheetHeightMm": 297,
           "marginTopMm": 5, "marginRightMm": 5, "marginBottomMm": 5, "marginLeftMm": 5})",
       5},
      {R"({"cols": 1, "rows": 1, "sheetWidthMm": 210.4, "sheetHeightMm": 297,
           "marginTopMm": 0, "marginRightMm": 5, "marginBottomMm": 0, "marginLeftMm": 5})",
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sheet);
    EXPECT_EQ(normaliseSheet(sheetFromJson(Json::parse(c.sheet))).marginLeftMm, c.left);
  }
}

TEST(Normalise, UnchangedSheetKeepsItsKeyOrder) {
  // Every value here is already in normal form. So changed must come out false, and sheetToJson
  // must still start with the stored first key, center, rather than a rebuilt order.
  const Json stored = Json::parse(R"({"center": false, "fit": "fixed", "mode": "sheet",
    "sheetWidthMm": 210, "sheetHeightMm": 297, "marginTopMm": 0, "marginRightMm": 0,
    "marginBottomMm": 0, "marginLeftMm": 0, "cols": 2, "rows": 3, "gapXMm": 0, "gapYMm": 0})");
  LabelTemplate t = newTemplate();
  t.sheet = sheetFromJson(stored);
  bool changed = true;
  const LabelTemplate out = normaliseTemplate(t, &changed);
  EXPECT_FALSE(changed);
  EXPECT_EQ(sheetToJson(out.sheet).begin().key(), "center");
}
