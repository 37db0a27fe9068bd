// The built-in example labels: sizes, names, well-formed contents and a sample of their layout.
#include "document/builtin_examples.h"
#include "data/placeholder.h"
#include "document/json_number.h"
#include "document/sample_templates.h"
#include "document/template_normalise.h"
#include "render/symbol_library.h"
#include "render/symbol_operations.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace kestrel::document;
using namespace Qt::StringLiterals;

namespace {

// Builds the example with builtinExample and the render library's symbol factory info. An unknown
// id records a non-fatal failure and returns a default LabelTemplate, so the test keeps running
// and reports its later expectations instead of reading an empty optional.
LabelTemplate example(const QString& id) {
  auto t = builtinExample(id, kestrel::render::symbolFactoryInfo);
  if (!t) ADD_FAILURE() << "no example " << id.toStdString();
  return t.value_or(LabelTemplate{});
}

// Returns the first element with this name by a linear search. The first test checks that names
// are unique within each example, so the first match is the only one.
const LabelElement& named(const LabelTemplate& t, const QString& name) {
  for (const LabelElement& e : t.elements)
    if (e.name == name) return e;
  ADD_FAILURE() << "no element " << name.toStdString();
  // The helper returns a reference, so the fallback for a missing name must be a function-local
  // static that outlives the call.
  static const LabelElement none;
  return none;
}

// Ids and times are fresh on every build; everything else must match.
LabelTemplate withoutIdentity(LabelTemplate t) {
  // Clearing these fields on both sides lets operator== compare only content. Element ids are
  // cleared one by one because each element carries its own id.
  t.id.clear();
  t.createdAt.clear();
  t.updatedAt.clear();
  for (LabelElement& e : t.elements) e.id.clear();
  return t;
}

}  // namespace

TEST(BuiltinExamples, EachExampleIsAWellFormedLabel) {
  struct Case {
    const char16_t* id;
    const char16_t* category;
    double width, height;
    const char16_t* name;
    qsizetype elements;
  };
  // Rows are matched to builtinExamples() by index, so they must stay in the listed order. Each
  // row gives the id, category, label size in mm, display name and element count.
  const Case cases[] = {
      {u"builtin-product", u"通用", 60, 40, u"示例 · 产品标签", 7},
      {u"builtin-price", u"通用", 40, 30, u"商品价签", 7},
      {u"builtin-asset", u"通用", 50, 30, u"固定资产标签", 8},
      {u"builtin-food", u"行业", 70, 50, u"食品标签", 11},
      {u"builtin-medical", u"行业", 80, 50, u"医疗器械 UDI 标签", 15},
      {u"builtin-shipping", u"行业", 100, 100, u"物流外箱标签", 15},
  };
  const QList<BuiltinExample>& listed = builtinExamples();
  // This is an ASSERT so that the loop below never indexes past the end of cases when the list
  // grows or shrinks.
  ASSERT_EQ(listed.size(), qsizetype(std::size(cases)));
  for (qsizetype i = 0; i < listed.size(); ++i) {
    const Case& c = cases[i];
    const QString id = QString::fromUtf16(c.id);
    SCOPED_TRACE(id.toStdString());
    EXPECT_EQ(listed[i].id, id);
    EXPECT_EQ(listed[i].category, QString::fromUtf16(c.category));
    EXPECT_FALSE(listed[i].note.isEmpty());
    // The library name ends with the label size, which must be the template's.
    EXPECT_TRUE(listed[i].libraryName.endsWith(u" %1×%2"_s.arg(c.width).arg(c.height)));

    // The built template must agree with its listing entry on size, name and element count, and it
    // must carry a non-empty id.
    const LabelTemplate t = example(id);
    EXPECT_EQ(t.label.widthMm, c.width);
    EXPECT_EQ(t.label.heightMm, c.height);
    EXPECT_EQ(t.name, QString::fromUtf16(c.name));
    EXPECT_EQ(t.elements.size(), c.elements);
    EXPECT_FALSE(t.id.isEmpty());

    // These sets are rebuilt for each example, so a name such as 条码 may appear in several examples
    // but only once within one template.
    QSet<QString> names, ids;
    for (const LabelElement& e : t.elements) {
      SCOPED_TRACE(e.name.toStdString());
      EXPECT_FALSE(names.contains(e.name));
      EXPECT_FALSE(ids.contains(e.id));
      names.insert(e.name);
      ids.insert(e.id);
      EXPECT_GE(e.x, 0);
      EXPECT_GE(e.y, 0);
      EXPECT_GT(e.w, 0);
      EXPECT_GT(e.h, 0);
      // The 1e-9 slack lets a floating-point sum x + w that lands a hair past the label edge still
      // count as inside.
      EXPECT_LE(e.x + e.w, t.label.widthMm + 1e-9);
      EXPECT_LE(e.y + e.h, t.label.heightMm + 1e-9);
      // Each coordinate must already be rounded to hundredths of a mm. For example, 7.5 passes and
      // 7.505 would not.
      for (double v : {e.x, e.y, e.w, e.h}) EXPECT_DOUBLE_EQ(v, roundTo100th(v));
      // Every placeholder used in an element's content needs a default value. value_or(QString())
      // lets elements without content contribute no names.
      for (const QString& variable : kestrel::data::namesUsed(e.content().value_or(QString())))
        EXPECT_TRUE(t.variableDefaults.contains(variable)) << variable.toStdString();
    }
    // Opening an example must not rewrite its variables or sheet.
    bool changed = true;
    // changed starts as true, so the test proves that normaliseTemplate explicitly reported no
    // change and did not merely leave the flag untouched.
    normaliseTemplate(t, &changed);
    EXPECT_FALSE(changed);
  }
}

TEST(BuiltinExamples, ProductExampleIsTheStartingDocument) {
  // Once ids and timestamps are stripped, the product example and sampleProductLabel must be
  // identical field by field.
  EXPECT_EQ(withoutIdentity(example(u"builtin-product"_s)), withoutIdentity(sampleProductLabel()));
}

TEST(BuiltinExamples, UnknownIdBuildsNothing) {
  // Lookup is exact. An empty id, a case change (Price) and a missing prefix each yield an empty
  // optional.
  for (const QString& id : {u""_s, u"builtin-Price"_s, u"product"_s})
    EXPECT_FALSE(builtinExample(id, kestrel::render::symbolFactoryInfo)) << id.toStdString();
}

TEST(BuiltinExamples, PriceLabelSettings) {
  const LabelTemplate t = example(u"builtin-price"_s);
  // The element is dereferenced as text directly, because the example defines 单价 as a text
  // element.
  const TextProps& price = *named(t, u"单价"_s).text();
  EXPECT_EQ(price.text, u"{{单价}}"_s);
  EXPECT_EQ(price.fontSize, 22);
  EXPECT_TRUE(price.bold);
  EXPECT_EQ(price.vAlign, u"bottom"_s);
  EXPECT_EQ(price.fontFamily, u"Arial"_s);
  EXPECT_EQ(price.align, u"left"_s);
  const LabelElement& code = named(t, u"条码"_s);
  EXPECT_EQ(code.barcode()->kind, u"ean13"_s);
  EXPECT_TRUE(code.barcode()->showText);
  EXPECT_EQ(code.barcode()->textSize, 6.5);
  EXPECT_EQ(named(t, u"产地"_s).text()->align, u"right"_s);
  // Defaults are stored as strings, so the trailing zero of 16.80 is kept.
  EXPECT_EQ(t.variableDefaults.value(u"单价"_s), u"16.80"_s);
}

TEST(BuiltinExamples, AssetLabelSettings) {
  const LabelTemplate t = example(u"builtin-asset"_s);
  // The frame is read by position, so the rounded rect must remain the first element of the asset
  // example.
  const LabelElement& frame = t.elements.first();
  ASSERT_TRUE(frame.rect());
  EXPECT_EQ(frame.name, u"边框"_s);
  EXPECT_EQ(frame.rect()->cornerRadius, 1.5);
  EXPECT_EQ(frame.rect()->strokeWidth, 0.3);
  const LabelElement& rule = named(t, u"线条"_s);
  EXPECT_EQ(rule.y, 7.5);
  EXPECT_EQ(rule.w, 44);
  // A line's height equals its stroke width, the same rule the line factory applies when
  // strokeWidth is overridden.
  EXPECT_EQ(rule.h, rule.line()->strokeWidth);
  const LabelElement& qr = named(t, u"二维码"_s);
  EXPECT_EQ(qr.barcode()->kind, u"qrcode"_s);
  EXPECT_EQ(qr.barcode()->value, u"{{资产编号}}"_s);
  EXPECT_FALSE(qr.barcode()->showText);
}

TEST(BuiltinExamples, FoodLabelSettings) {
  const LabelTemplate t = example(u"builtin-food"_s);
  const TextProps& ingredients = *named(t, u"配料"_s).text();
  EXPECT_EQ(ingredients.vAlign, u"top"_s);
  EXPECT_EQ(ingredients.lineHeight, 1.3);
  EXPECT_EQ(ingredients.fontSize, 7);
  // Literal text and a placeholder can mix in one string. Only the {{…}} part is substituted.
  EXPECT_EQ(named(t, u"生产许可证"_s).text()->text, u"SC：{{生产许可证}}"_s);
  const LabelElement& storage = named(t, u"储存条件"_s);
  EXPECT_EQ(storage.x, 40);
  EXPECT_EQ(storage.h, 8);
  EXPECT_EQ(named(t, u"条码"_s).barcode()->textSize, 7);
}

TEST(BuiltinExamples, MedicalLabelSymbolsKeepTheirAspect) {
  const LabelTemplate t = example(u"builtin-medical"_s);
  struct Case {
    const char16_t* name;
    const char* symbolId;
    double x, y, h;
  };
  const Case cases[] = {{u"货号符号", "ref", 3, 10, 5},
                        {u"批号符号", "lot", 3, 17, 5},
                        {u"生产日期符号", "mfg-date", 3, 24, 6},
                        {u"有效期符号", "expiry", 3, 31, 6},
                        {u"制造商符号", "mfr", 3, 38, 6},
                        {u"MD", "md", 56, 40, 4.5},
                        {u"CE", "ce", 66, 39.5, 5.5}};
  // Each symbol's width must be its height times the symbol's aspect, rounded to hundredths. For
  // example, an aspect of 1.4 at h 5 gives w 7.00.
  for (const Case& c : cases) {
    const LabelElement& e = named(t, QString::fromUtf16(c.name));
    SCOPED_TRACE(e.name.toStdString());
    ASSERT_TRUE(e.symbol());
    const QString id = QString::fromLatin1(c.symbolId);
    EXPECT_EQ(e.symbol()->symbolId, id);
    EXPECT_EQ(e.x, c.x);
    EXPECT_EQ(e.y, c.y);
    EXPECT_EQ(e.h, c.h);
    EXPECT_DOUBLE_EQ(e.w, roundTo100th(c.h * kestrel::render::symbolAspect(id)));
  }
  const LabelElement& lot = named(t, u"批号"_s);
  // The lot text sits at 16.5, half a mm above its symbol at 17. It is vertically centred so that
  // it lines up with the 5 mm symbol.
  EXPECT_EQ(lot.y, 16.5);
  EXPECT_EQ(lot.text()->vAlign, u"middle"_s);
  const LabelElement& udi = named(t, u"UDI 二维码"_s);
  EXPECT_EQ(udi.barcode()->kind, u"datamatrix"_s);
  EXPECT_FALSE(udi.barcode()->showText);
  const TextProps& udiText = *named(t, u"UDI 文本"_s).text();
  EXPECT_EQ(udiText.fontFamily, u"Arial"_s);
  EXPECT_EQ(udiText.align, u"center"_s);
  EXPECT_EQ(udiText.fontSize, 4.5);
}

TEST(BuiltinExamples, ShippingLabelSettings) {
  const LabelTemplate t = example(u"builtin-shipping"_s);
  const TextProps& recipient = *named(t, u"收件人"_s).text();
  // One text element spans two lines. The name and phone, separated by two spaces, come first, and
  // the address follows the newline.
  EXPECT_EQ(recipient.text, u"{{收件人}}  {{收件电话}}\n{{收件地址}}"_s);
  EXPECT_TRUE(recipient.bold);
  EXPECT_EQ(recipient.fontSize, 11);
  EXPECT_EQ(recipient.vAlign, u"top"_s);
  EXPECT_EQ(recipient.lineHeight, 1.3);
  EXPECT_FALSE(named(t, u"寄件人"_s).text()->bold);
  // Both rules keep the factory name, made distinct by the naming rule.
  EXPECT_EQ(named(t, u"线条"_s).y, 24);
  // The first rule keeps 线条 at y 24. The second gets the suffix 2 and sits at y 41.
  EXPECT_EQ(named(t, u"线条2"_s).y, 41);
  const BarcodeProps& waybill = *named(t, u"运单条码"_s).barcode();
  EXPECT_EQ(waybill.kind, u"code128"_s);
  EXPECT_EQ(waybill.value, u"{{运单号}}"_s);
  EXPECT_EQ(waybill.textSize, 9);
  const LabelElement& note = named(t, u"备注"_s);
  EXPECT_EQ(note.text()->align, u"right"_s);
  EXPECT_EQ(note.text()->vAlign, u"middle"_s);
  EXPECT_EQ(named(t, u"向上"_s).symbol()->symbolId, u"this-way-up"_s);
}
