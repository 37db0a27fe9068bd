// Built-in example labels, laid out element by element.
#include "document/sample_templates.h"

#include "document/element_factory.h"

namespace kestrel::document {

namespace {

// Starts from the text type's factory element and overrides only name, box, content and font size;
// every other text property keeps what makeElement gives.
LabelElement textAt(const char16_t* name, double x, double y, double w, double h,
                    const char16_t* content, double fontSize) {
  LabelElement e = makeElement(ElementType::Text);
  e.name = QString::fromUtf16(name);
  e.x = x;
  e.y = y;
  e.w = w;
  e.h = h;
  e.text()->text = QString::fromUtf16(content);
  e.text()->fontSize = fontSize;
  return e;
}

}  // namespace

LabelTemplate sampleProductLabel() {
  LabelTemplate t = newTemplate(60, 40);
  t.name = QStringLiteral("示例 · 产品标签");

  // At x = 3 and 54 wide the title ends at 57, leaving the same 3 mm on each side of the 60 mm
  // width passed to newTemplate.
  LabelElement title = textAt(u"标题", 3, 2, 54, 7, u"{{品名}}", 14);
  title.text()->bold = true;
  title.text()->align = QStringLiteral("center");

  // The rule sets no height, so its thickness is the one the Line factory gives.
  LabelElement rule = makeElement(ElementType::Line);
  rule.x = 3;
  rule.y = 9.5;
  rule.w = 54;

  // The kind goes in with the creation properties, so the element is built as that kind of code.
  LabelElement barcode = makeElement(ElementType::Barcode, {{"kind", "code128"}});
  barcode.name = QStringLiteral("条码");
  barcode.x = 3;
  barcode.y = 27;
  barcode.w = 36;
  barcode.h = 11;
  barcode.barcode()->value = QStringLiteral("{{条码}}");
  barcode.barcode()->showText = true;

  // The 15 × 15 code at x = 42, y = 22 ends at 57 × 37, inside the 60 × 40 label next to the
  // linear code that ends at x = 39.
  LabelElement qr = makeElement(ElementType::Barcode, {{"kind", "qrcode"}});
  qr.name = QStringLiteral("二维码");
  qr.x = 42;
  qr.y = 22;
  qr.w = 15;
  qr.h = 15;
  qr.barcode()->value = QStringLiteral("{{二维码}}");
  qr.barcode()->showText = false;

  // The three 5 mm text rows at y 11, 16 and 21 stack without gaps between the rule at 9.5 and the
  // codes below.
  t.elements = {title,
                rule,
                textAt(u"规格", 3, 11, 30, 5, u"规格：{{规格}}", 8),
                textAt(u"批号", 3, 16, 30, 5, u"批号：{{批号}}", 8),
                textAt(u"日期", 3, 21, 30, 5, u"生产日期：{{生产日期}}", 8),
                barcode,
                qr};
  // Each default is keyed by the name written between double braces in the elements above, so
  // every placeholder there has a value.
  t.variableDefaults = {{QStringLiteral("品名"), QStringLiteral("示例产品名称")},
                        {QStringLiteral("规格"), QStringLiteral("500g/袋")},
                        {QStringLiteral("批号"), QStringLiteral("20261021A")},
                        {QStringLiteral("生产日期"), QStringLiteral("2026-10-21")},
                        {QStringLiteral("条码"), sampleBarcodeValue()},
                        {QStringLiteral("二维码"), sampleWebAddress()}};
  return t;
}

}  // namespace kestrel::document
