// Converting import pages into label elements: the edge cases of cropping, tidying, merging code
// text, variable inference, stacking order and the width rule for texts.
#include "import/import_conversion.h"
#include "import/import_commit.h"

#include "document/document_store.h"
#include "document/element_factory.h"
#include "render/text_layout.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kestrel;
using import::ConversionOptions;
using import::ImportPage;

namespace {

// Tests convertImportPage, which turns an imported page of positioned texts, barcodes, pictures,
// rectangles and segments into label elements, with variable defaults, notes and per-kind counts.
// Options switch cropping, tidying, merging barcode text and variable inference. The text helper
// sets height to 1.2 × the font size and default width to 0.6 × the font size per character, with
// points converted as pt × 25.4 / 72 mm. Later tests commit the result into a DocumentStore and
// round-trip a page through JSON.
auto text(const QString& s, double x, double y, double fontSize = 10, double w = 0)
    -> import::ImportText {
  import::ImportText t;
  t.text = s;
  t.x = x;
  t.y = y;
  t.fontSize = fontSize;
  t.h = fontSize * 25.4 / 72 * 1.2;
  t.w = w > 0 ? w : fontSize * 25.4 / 72 * 0.6 * double(s.size());
  return t;
}

ImportPage page(double w = 100, double h = 60) {
  ImportPage p;
  p.widthMm = w;
  p.heightMm = h;
  return p;
}

const document::LabelElement* named(const import::ImportResult& r, const QString& name) {
  for (const auto& e : r.elements)
    if (e.name == name) return &e;
  return nullptr;
}

// Elements whose content() is empty are skipped, so the list follows the result's element order
// over the rest.
QStringList contents(const import::ImportResult& r) {
  QStringList out;
  for (const auto& e : r.elements)
    if (auto c = e.content()) out.append(*c);
  return out;
}

}  // namespace

// A label, a full-width colon and a value become the label plus a placeholder, and the value moves
// into the defaults. A second text with the same label gets the name with suffix 2, and each
// conversion adds a note.
TEST(ImportConversionTest, LabelValueTextsGiveNumberedVariables) {
  ImportPage p = page();
  p.texts = {text(QStringLiteral("批号：A1"), 5, 5), text(QStringLiteral("批号：B2"), 5, 15)};
  const auto r = import::convertImportPage(p, {});
  EXPECT_EQ(contents(r),
            (QStringList{QStringLiteral("批号：{{批号}}"), QStringLiteral("批号：{{批号2}}")}));
  EXPECT_EQ(r.defaults.value(QStringLiteral("批号")), QStringLiteral("A1"));
  EXPECT_EQ(r.defaults.value(QStringLiteral("批号2")), QStringLiteral("B2"));
  EXPECT_EQ(r.counts.variable, 2);
  EXPECT_EQ(r.notes.first(), QStringLiteral("「批号：A1」→ {{批号}}"));
}

// The name is the label with spaces, brackets, braces, bars and a leading "=" removed, so "规格
// (mm)" gives "规格mm". No variable is made, and the text is kept as it was, when the cleaned name
// is empty, when it is only digits, or when the value is blank.
TEST(ImportConversionTest, InferredNamesAreCleanedOrSkipped) {
  struct Case {
    QString text;
    QString content;   // the element's content afterwards
    QString variable;  // empty when no variable is made
  };
  const Case cases[] = {
      {QStringLiteral("规格 (mm)：20"), QStringLiteral("规格 (mm)：{{规格mm}}"),
       QStringLiteral("规格mm")},
      {QStringLiteral("{{a}}|b：7x"), QStringLiteral("{{a}}|b：{{ab}}"), QStringLiteral("ab")},
      {QStringLiteral("=单价：5元"), QStringLiteral("=单价：{{单价}}"), QStringLiteral("单价")},
      {QStringLiteral("{{}}：说明文字"), QStringLiteral("{{}}：说明文字"), QString()},
      {QStringLiteral("||：x"), QStringLiteral("||：x"), QString()},
      {QStringLiteral("123：456"), QStringLiteral("123：456"), QString()},
      {QStringLiteral("备注：  "), QStringLiteral("备注：  "), QString()},
  };
  for (const Case& c : cases) {
    ImportPage p = page();
    p.texts = {text(c.text, 5, 5, 8)};
    const auto r = import::convertImportPage(p, {});
    ASSERT_EQ(r.elements.size(), 1) << c.text.toStdString();
    EXPECT_EQ(*r.elements[0].content(), c.content) << c.text.toStdString();
    EXPECT_EQ(r.counts.variable, c.variable.isEmpty() ? 0 : 1) << c.text.toStdString();
    if (!c.variable.isEmpty()) EXPECT_TRUE(r.defaults.contains(c.variable));
  }
}

// The text sits just below the code and equals its value. By default it merges into the code: the
// code shows its text at the text's 9 pt size, the value becomes a placeholder and the sample goes
// into the defaults.
TEST(ImportConversionTest, BarcodeTextMergesOrBecomesPlaceholder) {
  ImportPage p = page();
  import::ImportBarcode code;
  code.x = 10;
  code.y = 10;
  code.w = 40;
  code.h = 12;
  code.kind = QStringLiteral("ean13");
  code.value = QStringLiteral("6901234567892");
  p.barcodes = {code};
  p.texts = {text(QStringLiteral("6901234567892"), 15, 22.3, 9, 30)};

  ConversionOptions merge;
  const auto merged = import::convertImportPage(p, merge);
  ASSERT_EQ(merged.elements.size(), 1);
  const auto& b = *merged.elements[0].barcode();
  EXPECT_TRUE(b.showText);
  EXPECT_EQ(b.textSize, 9);
  EXPECT_EQ(b.value, QStringLiteral("{{条码}}"));
  // The height runs from the code's top at 10 to the text's bottom: 22.3 + 3.81 − 10 = 16.11 mm,
  // where 3.81 is 9 pt × 25.4 / 72 × 1.2.
  EXPECT_NEAR(merged.elements[0].h, 22.3 + p.texts[0].h - 10, 0.01);
  EXPECT_EQ(merged.defaults.value(QStringLiteral("条码")), QStringLiteral("6901234567892"));
  EXPECT_EQ(merged.notes, QStringList{QStringLiteral("条码 → {{条码}}，示例 6901234567892")});

  ConversionOptions apart;
  apart.mergeBarcodeText = false;
  // With merging off, the text stays separate but shares the code's placeholder, the code hides
  // its own text, and only one variable is counted.
  const auto separate = import::convertImportPage(p, apart);
  EXPECT_EQ(contents(separate),
            (QStringList{QStringLiteral("{{条码}}"), QStringLiteral("{{条码}}")}));
  EXPECT_FALSE(separate.elements[0].barcode()->showText);
  EXPECT_EQ(separate.counts.variable, 1);
}

// Matching ignores spaces and hyphens and accepts a text that is a prefix of the value, such as
// one missing its last digit. It rejects a changed character, and a text made only of separators
// does not match.
TEST(ImportConversionTest, MatchingAndFuzzyMerging) {
  EXPECT_TRUE(import::importTextMatchesValue(QStringLiteral("6 901234 567892"),
                                             QStringLiteral("6901234567892")));
  EXPECT_TRUE(import::importTextMatchesValue(QStringLiteral("(01)0690-1234"),
                                             QStringLiteral("(01)06901234")));
  EXPECT_TRUE(import::importTextMatchesValue(QStringLiteral("690123456789"),
                                             QStringLiteral("6901234567892")));  // prefix
  EXPECT_FALSE(import::importTextMatchesValue(QStringLiteral("ABC"), QStringLiteral("ABD")));
  EXPECT_FALSE(import::importTextMatchesValue(QStringLiteral(" - "), QStringLiteral("-")));

  ImportPage p = page();
  import::ImportBarcode code;
  code.x = 10;
  code.y = 10;
  code.w = 40;
  code.h = 12;
  code.value = QStringLiteral("XYZ");
  p.barcodes = {code};
  p.texts = {text(QStringLiteral("misread"), 15, 22.3, 8, 30),
             text(QStringLiteral("中文"), 15, 22.5, 8, 30)};
  // With inference off the code keeps its literal value "XYZ", so the contents can be compared
  // directly.
  ConversionOptions fuzzy;
  fuzzy.fuzzyBarcodeText = true;
  fuzzy.inferVariables = false;
  const auto r = import::convertImportPage(p, fuzzy);
  // The Latin text goes into the code, the Chinese one stays.
  EXPECT_EQ(contents(r), (QStringList{QStringLiteral("XYZ"), QStringLiteral("中文")}));
}

// Both date spellings and a year-month become numbered date variables in text order. An
// eight-digit run and a letter-digit mix become numbered serial variables, while a five-digit
// number stays plain text.
TEST(ImportConversionTest, DatesAndSerialNumbers) {
  ImportPage p = page();
  p.texts = {
      text(QStringLiteral("2026-10-21"), 5, 5, 8), text(QStringLiteral("2026年10月21日"), 5, 10, 8),
      text(QStringLiteral("2026-10"), 5, 15, 8),   text(QStringLiteral("20261021"), 5, 20, 8),
      text(QStringLiteral("AB12345x"), 5, 25, 8),  text(QStringLiteral("12345"), 5, 30, 8)};
  const auto r = import::convertImportPage(p, {});
  EXPECT_EQ(contents(r), (QStringList{QStringLiteral("{{日期}}"), QStringLiteral("{{日期2}}"),
                                      QStringLiteral("{{日期3}}"), QStringLiteral("{{编号}}"),
                                      QStringLiteral("{{编号2}}"), QStringLiteral("12345")}));
  EXPECT_EQ(r.defaults.value(QStringLiteral("日期2")), QStringLiteral("2026年10月21日"));
}

// The largest short text without a colon becomes the product-name variable, and the first of two
// equal sizes wins. The 20 pt text with a colon is handled as a label and value instead. A lone
// 8.5 pt text is not promoted.
TEST(ImportConversionTest, LargestShortTextBecomesProductName) {
  ImportPage p = page();
  p.texts = {text(QStringLiteral("小字"), 5, 5, 8), text(QStringLiteral("有机大米"), 5, 20, 14),
             text(QStringLiteral("同样大"), 5, 30, 14),
             text(QStringLiteral("产地：五常"), 5, 40, 20)};
  const auto r = import::convertImportPage(p, {});
  EXPECT_EQ(contents(r), (QStringList{QStringLiteral("小字"), QStringLiteral("{{品名}}"),
                                      QStringLiteral("同样大"), QStringLiteral("产地：{{产地}}")}));
  ImportPage small = page();
  small.texts = {text(QStringLiteral("小字"), 5, 5, 8.5)};
  EXPECT_EQ(contents(import::convertImportPage(small, {})), QStringList{QStringLiteral("小字")});
}

TEST(ImportConversionTest, RectanglesBecomeLinesOrBoxesOrNothing) {
  struct Case {
    double w, h;
    bool outline;
    document::ElementType type;  // Unknown = dropped
    double x, y, length, thickness, rotation;
  };
  const Case cases[] = {
      {0.5, 30, false, document::ElementType::Line, 10.5, 10, 30, 0.5, 90},
      {30, 0.5, false, document::ElementType::Line, 10, 10, 30, 0.5, 0},
      {0.2, 0.2, false, document::ElementType::Unknown, 0, 0, 0, 0, 0},
      {0.5, 1.5, false, document::ElementType::Rect, 10, 10, 0.5, 1.5, 0},
      {0.5, 30, true, document::ElementType::Rect, 10, 10, 0.5, 30, 0},
      {20, 10, true, document::ElementType::Rect, 10, 10, 20, 10, 0},
  };
  for (const Case& c : cases) {
    ImportPage p = page();
    import::ImportRect r;
    r.x = 10;
    r.y = 10;
    r.w = c.w;
    r.h = c.h;
    r.fill = QStringLiteral("#112233");
    if (c.outline) r.stroke = import::ImportStroke{QStringLiteral("#ff0000"), 0.05, false};
    p.rects = {r};
    const auto out = import::convertImportPage(p, {});
    if (c.type == document::ElementType::Unknown) {
      EXPECT_TRUE(out.elements.isEmpty());
      continue;
    }
    ASSERT_EQ(out.elements.size(), 1);
    const auto& e = out.elements[0];
    EXPECT_EQ(e.type(), c.type);
    EXPECT_DOUBLE_EQ(e.x, c.x);
    EXPECT_DOUBLE_EQ(e.y, c.y);
    EXPECT_DOUBLE_EQ(e.w, c.length);
    EXPECT_DOUBLE_EQ(e.h, c.thickness);
    EXPECT_EQ(e.rotation, c.rotation);
    if (const auto* line = e.line()) {
      EXPECT_EQ(line->color, QStringLiteral("#112233"));
      EXPECT_DOUBLE_EQ(line->strokeWidth, c.thickness);
    }
    if (const auto* rect = e.rect()) {
      EXPECT_EQ(rect->fill, QStringLiteral("#112233"));
      EXPECT_EQ(rect->stroke, c.outline ? QStringLiteral("#ff0000") : QStringLiteral("#112233"));
      EXPECT_DOUBLE_EQ(rect->strokeWidth, c.outline ? 0.1 : 0);
    }
  }
}

// The vertical check tolerates the 0.03 mm drift. With thickness 0.4, the vertical line lands at x
// 50.2, half its thickness beside the path, and the dash flag of the first segment carries over.
TEST(ImportConversionTest, SegmentsBecomeLinesCentredOnThePath) {
  ImportPage p = page();
  p.segs = {{10, 20, 40, 20, QStringLiteral("#000000"), 0.2, true},
            {50, 5, 50.03, 35, QStringLiteral("#00ff00"), 0.4, false},
            {0, 0, 10, 10, QStringLiteral("#000000"), 0.3, false}};
  const auto r = import::convertImportPage(p, {});
  ASSERT_EQ(r.elements.size(), 2);  // the slanted one is dropped
  const auto& h = r.elements[0];
  EXPECT_DOUBLE_EQ(h.y, 19.9);  // centred on the path
  EXPECT_DOUBLE_EQ(h.w, 30);
  EXPECT_DOUBLE_EQ(h.h, 0.2);
  EXPECT_TRUE(h.line()->dash);
  const auto& v = r.elements[1];
  EXPECT_EQ(v.rotation, 90);
  EXPECT_DOUBLE_EQ(v.x, 50.2);
  EXPECT_DOUBLE_EQ(v.w, 30);
  EXPECT_EQ(r.counts.line, 2);
}

// The content box of 50 × 30 mm gains 1.5 mm on every side, giving 53 × 33 mm, and elements shift
// so that the first starts at (1.5, 1.5).
TEST(ImportConversionTest, CroppingGrowsTheContentBox) {
  ImportPage p = page(210, 297);
  import::ImportRect a;
  a.x = 10;
  a.y = 20;
  a.w = 20;
  a.h = 10;
  a.stroke = import::ImportStroke{};
  import::ImportRect b = a;
  b.x = 40;
  b.y = 40;
  p.rects = {a, b};  // content spans (10, 20) to (60, 50)
  ConversionOptions crop;
  crop.cropToContent = true;
  const auto r = import::convertImportPage(p, crop);
  EXPECT_DOUBLE_EQ(r.widthMm, 53);
  EXPECT_DOUBLE_EQ(r.heightMm, 33);
  EXPECT_DOUBLE_EQ(r.elements[0].x, 1.5);
  EXPECT_DOUBLE_EQ(r.elements[0].y, 1.5);
  EXPECT_TRUE(import::suggestCropToContent(p));

  const auto uncropped = import::convertImportPage(p, {});
  EXPECT_DOUBLE_EQ(uncropped.widthMm, 210);
  EXPECT_DOUBLE_EQ(uncropped.elements[0].x, 10);
}

// Whatever the input order, output stacks lines, then rectangles, pictures, barcodes and texts,
// each named after its kind. An artwork picture takes the icon name, and a 2D code with no value
// becomes a QR code. A blank page gives no elements.
TEST(ImportConversionTest, StackingOrderAndEmptyResult) {
  ImportPage p = page();
  p.texts = {text(QStringLiteral("文字"), 5, 5, 8)};
  import::ImportBarcode code;
  code.twoD = true;
  code.w = code.h = 10;
  p.barcodes = {code};
  import::ImportPicture pic;
  pic.w = pic.h = 10;
  pic.artwork = true;
  pic.x = 60;
  p.images = {pic};
  p.segs = {{0, 50, 20, 50, QStringLiteral("#000000"), 0.2, false}};
  import::ImportRect r;
  r.w = r.h = 5;
  r.x = 70;
  r.stroke = import::ImportStroke{};
  p.rects = {r};
  const auto result = import::convertImportPage(p, {});
  QList<document::ElementType> order;
  QStringList names;
  for (const auto& e : result.elements) {
    order.append(e.type());
    names.append(e.name);
  }
  EXPECT_EQ(order, (QList<document::ElementType>{
                       document::ElementType::Line, document::ElementType::Rect,
                       document::ElementType::Image, document::ElementType::Barcode,
                       document::ElementType::Text}));
  EXPECT_EQ(names,
            (QStringList{QStringLiteral("线条"), QStringLiteral("矩形"), QStringLiteral("图标"),
                         QStringLiteral("二维码"), QStringLiteral("文字")}));
  // Undecoded code: the variable carries the sample content.
  EXPECT_EQ(result.elements[3].barcode()->kind, QStringLiteral("qrcode"));
  EXPECT_EQ(result.elements[3].barcode()->value, QStringLiteral("{{二维码}}"));
  EXPECT_FALSE(result.defaults.value(QStringLiteral("二维码")).isEmpty());
  EXPECT_EQ(result.notes.first(), QStringLiteral("二维码 → {{二维码}}（未解出内容）"));

  EXPECT_TRUE(import::convertImportPage(page(), {}).elements.isEmpty());
}

// The "R" lies wholly inside the 12 mm artwork and is dropped, while the text beside it stays.
TEST(ImportConversionTest, TextInsideSmallArtworkIsDropped) {
  ImportPage p = page();
  import::ImportPicture icon;
  icon.x = 10;
  icon.y = 10;
  icon.w = 12;
  icon.h = 12;
  icon.artwork = true;
  p.images = {icon};
  p.texts = {text(QStringLiteral("R"), 14, 14, 8), text(QStringLiteral("外面"), 40, 14, 8)};
  const auto r = import::convertImportPage(p, {});
  EXPECT_EQ(contents(r), QStringList{QStringLiteral("外面")});
}

TEST(ImportConversionTest, TextWidthCoversTheMeasuredText) {
  ImportPage p = page();
  import::ImportText t = text(QStringLiteral("WWWWWWWW"), 5, 5, 12, 1.0);  // narrow run
  p.texts = {t};
  ConversionOptions plain;
  plain.inferVariables = false;
  const auto r = import::convertImportPage(p, plain);
  render::TextStyle style;
  style.family = t.fontFamily;
  style.pixelSize = 12 * 25.4 / 72;
  style.wrap = false;
  const double measured = render::layoutText(t.text, style, 1e6, -1).lines[0].width;
  EXPECT_GT(measured, 10);
  EXPECT_NEAR(r.elements[0].w, measured + std::max(0.5, 12 * 25.4 / 72 * 0.15), 0.011);
  EXPECT_DOUBLE_EQ(r.elements[0].h, 5.08);  // 1.2 × 12 pt
  const auto& tp = *r.elements[0].text();
  EXPECT_FALSE(tp.wrap);
  EXPECT_FALSE(tp.autoShrink);
  EXPECT_EQ(tp.vAlign, QStringLiteral("middle"));
  EXPECT_EQ(r.elements[0].name, QStringLiteral("WWWWWWWW"));

  ImportPage longer = page();
  longer.texts = {text(QStringLiteral("一二三四五六七八九"), 5, 5, 8)};
  EXPECT_EQ(import::convertImportPage(longer, plain).elements[0].name,
            QStringLiteral("一二三四五六七八…"));
}

// Default tidying pulls 10.3 onto the group's 10, but 11.0, a full 1.0 mm away, keeps its place.
TEST(ImportConversionTest, TidyAlignsLeftEdgesSizesAndGrid) {
  ImportPage p = page();
  p.texts = {text(QStringLiteral("甲"), 10.0, 5, 10), text(QStringLiteral("乙"), 10.3, 10, 10.5),
             text(QStringLiteral("丙"), 11.0, 15, 11)};
  ConversionOptions plain;
  plain.inferVariables = false;
  auto r = import::convertImportPage(p, plain);
  EXPECT_DOUBLE_EQ(r.elements[0].x, 10);
  EXPECT_DOUBLE_EQ(r.elements[1].x, 10);  // within 0.35 of the group's first
  EXPECT_DOUBLE_EQ(r.elements[2].x, 11);

  plain.tidy = import::TidyOptions::photo();
  r = import::convertImportPage(p, plain);
  for (const auto& e : r.elements) {
    EXPECT_DOUBLE_EQ(e.x, 10);                   // one group within 1.2 mm, then the 0.25 grid
    EXPECT_DOUBLE_EQ(e.text()->fontSize, 10.5);  // the median size
  }
}

// The template name drops the folder and the extension regardless of case. A name left empty falls
// back to the default import name.
TEST(ImportConversionTest, CommitAsNewTemplateOrAppend) {
  ImportPage p = page(50, 30);
  p.texts = {text(QStringLiteral("批号：A1"), 5, 5)};
  const auto result = import::convertImportPage(p, {});
  EXPECT_EQ(
      import::importTemplateName(QStringLiteral("/tmp/产品 标签.PDF"), QStringLiteral(".pdf")),
      QStringLiteral("产品 标签"));
  EXPECT_EQ(import::importTemplateName(QStringLiteral(".pdf"), QStringLiteral(".pdf")),
            QStringLiteral("导入的标签"));

  document::DocumentStore store;
  store.newTemplate(document::newTemplate(60, 40));
  const int before = int(store.current().elements.size());
  // Appending adds the elements and their variable defaults as one undoable step.
  EXPECT_EQ(import::commitByAppending(store, result), QStringLiteral("已追加 1 个组件"));
  EXPECT_EQ(store.current().elements.size(), before + 1);
  EXPECT_EQ(store.current().variableDefaults.value(QStringLiteral("批号")), QStringLiteral("A1"));
  EXPECT_TRUE(store.canUndo());
  store.undo();
  EXPECT_EQ(store.current().elements.size(), before);
  EXPECT_TRUE(import::importSizeDiffers(result, document::newTemplate(60, 40)));
  // A 0.6 mm difference on one side counts as a different size, and 0.4 mm does not.
  EXPECT_TRUE(import::importSizeDiffers(result, document::newTemplate(50, 30.6)));
  EXPECT_FALSE(import::importSizeDiffers(result, document::newTemplate(50.4, 29.6)));

  // A new template takes the given name and the imported size, the source label is trimmed in the
  // message, and undo history starts empty.
  EXPECT_EQ(
      import::commitAsNewTemplate(store, result, QStringLiteral("导入"), QStringLiteral(" PDF ")),
      QStringLiteral("已从 PDF 导入 1 个组件"));
  EXPECT_EQ(store.current().name, QStringLiteral("导入"));
  EXPECT_DOUBLE_EQ(store.current().label.widthMm, 50);
  EXPECT_FALSE(store.canUndo());
  EXPECT_FALSE(import::importSizeDiffers(result, store.current()));
}

// The round trip keeps the texts, the optional barcode value and the warnings, and an unset
// barcode kind stays unset.
TEST(ImportConversionTest, PageModelRoundTripsAndRejectsBadSizes) {
  ImportPage p = page(40, 30);
  p.texts = {text(QStringLiteral("文字"), 1, 2)};
  import::ImportBarcode code;
  code.value = QStringLiteral("123");
  p.barcodes = {code};
  p.warnings = {QStringLiteral("注意")};
  const auto back = import::importPageFromJson(import::importPageToJson(p));
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.value().texts[0].text, QStringLiteral("文字"));
  EXPECT_EQ(*back.value().barcodes[0].value, QStringLiteral("123"));
  EXPECT_FALSE(back.value().barcodes[0].kind.has_value());
  EXPECT_EQ(back.value().warnings, p.warnings);

  // A zero, negative, quoted or missing width, or a top level that is not an object, each fails
  // with the parse-error prefix.
  for (const char* bad : {R"({"widthMm":0,"heightMm":30})", R"({"widthMm":-5,"heightMm":30})",
                          R"({"widthMm":"40","heightMm":30})", R"({"heightMm":30})", R"([])",
                          R"({"widthMm":1e400,"heightMm":30})"}) {
    document::Json json;
    try {
      json = document::Json::parse(bad);
    } catch (...) {
      continue;  // 1e400 does not even parse as a number here
    }
    const auto r = import::importPageFromJson(json);
    ASSERT_FALSE(r.ok()) << bad;
    EXPECT_TRUE(r.error().startsWith(QStringLiteral("解析失败："))) << bad;
  }
}
