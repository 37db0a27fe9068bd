// Element factories, identifiers and the naming rule.
#include "document/element_factory.h"
#include "document/identifiers.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace kestrel::document;
using namespace Qt::StringLiterals;

// Each row gives a type's default name and geometry. For barcodes the kind decides: qrcode and
// azteccode become a 15×15 二维码, while code128 and pdf417 become a 40×12 条码. A null kind means no
// overrides.
TEST(ElementFactory, GeometryAndNamesPerType) {
  struct Case {
    ElementType type;
    const char* kind;
    const char16_t* name;
    double x, y, w, h;
  };
  const Case cases[] = {
      {ElementType::Text, nullptr, u"文本", 3, 3, 30, 6},
      {ElementType::Barcode, "code128", u"条码", 3, 12, 40, 12},
      {ElementType::Barcode, "pdf417", u"条码", 3, 12, 40, 12},
      {ElementType::Barcode, "qrcode", u"二维码", 3, 12, 15, 15},
      {ElementType::Barcode, "azteccode", u"二维码", 3, 12, 15, 15},
      {ElementType::Image, nullptr, u"图片", 3, 3, 20, 20},
      {ElementType::Symbol, nullptr, u"符号", 2, 2, 8, 8},
      {ElementType::Line, nullptr, u"线条", 3, 20, 40, 0.3},
      {ElementType::Rect, nullptr, u"矩形", 3, 3, 30, 15},
      {ElementType::Ellipse, nullptr, u"椭圆", 3, 3, 14, 14},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.name).toStdString() + (c.kind ? c.kind : ""));
    const LabelElement e = makeElement(c.type, c.kind ? Json{{"kind", c.kind}} : Json::object());
    EXPECT_EQ(e.type(), c.type);
    EXPECT_EQ(e.name, QString::fromUtf16(c.name));
    EXPECT_EQ(e.x, c.x);
    EXPECT_EQ(e.y, c.y);
    EXPECT_EQ(e.w, c.w);
    EXPECT_EQ(e.h, c.h);
    EXPECT_EQ(e.rotation, 0);
    EXPECT_FALSE(e.locked);
    EXPECT_TRUE(e.visible);
  }
  // A qrcode hides its human-readable text and defaults to sampleWebAddress. The default barcode
  // carries a numeric value instead.
  EXPECT_EQ(makeElement(ElementType::Barcode, Json{{"kind", "qrcode"}}).barcode()->showText, false);
  EXPECT_EQ(makeElement(ElementType::Barcode, Json{{"kind", "qrcode"}}).barcode()->value,
            sampleWebAddress());
  EXPECT_EQ(makeElement(ElementType::Barcode).barcode()->value, u"6901234567892"_s);
}

TEST(ElementFactory, OverridesWinAndInvariantsHold) {
  // An ellipse stays a circle unless circle is false, so giving only w or only h copies that value
  // to the other side.
  const LabelElement circle = makeElement(ElementType::Ellipse, Json{{"w", 10}});
  EXPECT_EQ(circle.w, 10);
  EXPECT_EQ(circle.h, 10);
  const LabelElement byHeight = makeElement(ElementType::Ellipse, Json{{"h", 6}});
  EXPECT_EQ(byHeight.w, 6);
  const LabelElement oval =
      makeElement(ElementType::Ellipse, Json{{"circle", false}, {"w", 20}, {"h", 8}});
  EXPECT_EQ(oval.w, 20);
  EXPECT_EQ(oval.h, 8);
  // A line's height follows its overridden stroke width.
  const LabelElement line = makeElement(ElementType::Line, Json{{"strokeWidth", 0.8}});
  EXPECT_EQ(line.h, 0.8);
  const LabelElement text = makeElement(ElementType::Text, Json{{"text", "{{品名}}"}, {"x", 7}});
  EXPECT_EQ(text.text()->text, u"{{品名}}"_s);
  EXPECT_EQ(text.x, 7);
  const LabelElement symbol =
      makeElement(ElementType::Symbol, Json{{"h", 5}}, SymbolInfo{u"CE 标志"_s, 1.4, 6});
  EXPECT_EQ(symbol.name, u"CE 标志"_s);
  EXPECT_EQ(symbol.h, 5);
  EXPECT_EQ(symbol.w, 7);
}

TEST(Identifiers, UrlSafeRandomAndDistinct) {
  static const QRegularExpression pattern(u"^[A-Za-z0-9_-]{10}$"_s);
  QSet<QString> seen;
  // All 2000 ids must match the 10-character URL-safe pattern and be distinct. Library ids use
  // lowercase letters and digits, at least 13 of them.
  for (int i = 0; i < 2000; ++i) {
    const QString id = newId();
    ASSERT_TRUE(pattern.match(id).hasMatch()) << id.toStdString();
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 2000);
  static const QRegularExpression library(u"^[0-9a-z]{13,}$"_s);
  EXPECT_TRUE(library.match(newLibraryId()).hasMatch());
}

TEST(Identifiers, TimestampsAreIsoUtcWithMilliseconds) {
  const QDateTime t = QDateTime::fromMSecsSinceEpoch(1792829730123LL, Qt::UTC);
  // The formatter writes UTC with exactly three millisecond digits and a Z suffix. nowTimestamp is
  // checked only by shape, since its value changes.
  EXPECT_EQ(isoTimestamp(t), u"2026-10-24T08:15:30.123Z"_s);
  static const QRegularExpression pattern(
      u"^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"_s);
  EXPECT_TRUE(pattern.match(nowTimestamp()).hasMatch());
}

TEST(ElementFactory, UniqueNames) {
  LabelTemplate t = newTemplate();
  // A free base name is returned unchanged. If it is taken, a number is appended starting at 2 and
  // raised while taken, giving 文本2 and then 文本3. An empty base falls back to 组件.
  EXPECT_EQ(uniqueElementName(t, u"文本"_s), u"文本"_s);
  t.elements.append(makeElement(ElementType::Text));
  EXPECT_EQ(uniqueElementName(t, u"文本"_s), u"文本2"_s);
  LabelElement second = makeElement(ElementType::Text);
  second.name = u"文本2"_s;
  t.elements.append(second);
  EXPECT_EQ(uniqueElementName(t, u"文本"_s), u"文本3"_s);
  EXPECT_EQ(uniqueElementName(t, QString()), u"组件"_s);
}
