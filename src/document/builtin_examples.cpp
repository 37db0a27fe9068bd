// The built-in example labels, laid out element by element. Every key not set here keeps its
// factory default, so an example changes when the factories do, as a new element would.
#include "document/builtin_examples.h"

#include "document/json_number.h"
#include "document/sample_templates.h"

namespace kestrel::document {

namespace {

// Position and size in millimetres, copied as given by place().
struct Box {
  double x, y, w, h;
};

// Text settings that differ from the factory; unset members keep the factory value.
struct TextStyle {
  bool bold = false;
  // Null keeps the factory value. The text is read as Latin-1, so only plain ASCII names such as
  // "right" belong here.
  const char* align = nullptr;
  const char* vAlign = nullptr;
  // Optional rather than a sentinel number, so that any line height can be requested and nullopt
  // alone means keep the factory value.
  std::optional<double> lineHeight = std::nullopt;
  const char* font = nullptr;
};

// The contents are char16_t literals, so the Chinese text does not depend on how the source file's
// narrow strings are encoded.
QString qs(const char16_t* text) {
  return QString::fromUtf16(text);
}

void place(LabelElement& e, const Box& box) {
  e.x = box.x;
  e.y = box.y;
  e.w = box.w;
  e.h = box.h;
}

LabelElement text(const char16_t* name, const Box& box, const char16_t* content, double fontSize,
                  const TextStyle& style = {}) {
  LabelElement e = makeElement(ElementType::Text);
  e.name = qs(name);
  place(e, box);
  TextProps& t = *e.text();
  t.text = qs(content);
  t.fontSize = fontSize;
  // Bold is always written, unlike the other style members, so a factory bold would be cleared to
  // false unless the style asks for it.
  t.bold = style.bold;
  if (style.align) t.align = QString::fromLatin1(style.align);
  if (style.vAlign) t.vAlign = QString::fromLatin1(style.vAlign);
  if (style.lineHeight) t.lineHeight = *style.lineHeight;
  if (style.font) t.fontFamily = QString::fromLatin1(style.font);
  return e;
}

// A code element; `textSize` shows the human-readable line at that size, nothing hides it.
LabelElement code(const char16_t* name, const char* kind, const Box& box, const char16_t* content,
                  std::optional<double> textSize) {
  // The kind goes into the factory's JSON so the element is created as that code type before the
  // value and text settings are filled in.
  LabelElement e = makeElement(ElementType::Barcode, Json{{"kind", kind}});
  e.name = qs(name);
  place(e, box);
  BarcodeProps& b = *e.barcode();
  b.value = qs(content);
  b.showText = textSize.has_value();
  if (textSize) b.textSize = *textSize;
  return e;
}

// A horizontal rule of the factory thickness; its name comes from the factory.
LabelElement rule(double x, double y, double w) {
  LabelElement e = makeElement(ElementType::Line);
  e.x = x;
  e.y = y;
  e.w = w;
  return e;
}

// The width follows the symbol's aspect ratio at the given height, as the factory computes it.
LabelElement symbol(const SymbolLookup& symbols, const char* symbolId, const char16_t* name,
                    double x, double y, double h) {
  const QString id = QString::fromLatin1(symbolId);
  // The factory receives the height and the looked-up symbol info and derives the width from them.
  // With an empty lookup no info is passed, and the width is whatever the factory chooses without
  // it.
  LabelElement e = makeElement(ElementType::Symbol, Json{{"h", h}},
                               symbols ? symbols(id) : std::optional<SymbolInfo>{});
  // The id is written after creation, so it is kept even when the lookup found nothing for it.
  e.symbol()->symbolId = id;
  e.name = qs(name);
  e.x = x;
  e.y = y;
  return e;
}

LabelTemplate assemble(double widthMm, double heightMm, const char16_t* name,
                       const QList<LabelElement>& elements, const StringMap& defaults) {
  LabelTemplate t = newTemplate(widthMm, heightMm);
  t.name = qs(name);
  // Unnamed pieces (the rules) share the factory name; the naming rule keeps names distinct,
  // so layer lists and messages can tell them apart.
  for (LabelElement e : elements) {
    e.name = uniqueElementName(t, e.name);
    t.elements.append(e);
  }
  // The keys match the placeholder names used in the element contents, such as {{品名}}.
  t.variableDefaults = defaults;
  return t;
}

StringMap defaults(std::initializer_list<std::pair<const char16_t*, const char16_t*>> pairs) {
  StringMap out;
  for (const auto& [key, value] : pairs) out.set(qs(key), qs(value));
  return out;
}

// This label has no symbols. The lookup parameter only keeps the signature shared by every builder
// in the catalogue.
LabelTemplate priceLabel(const SymbolLookup&) {
  // The unit box, from 28 to 38 mm, overlaps the right end of the price box, from 8 to 38 mm. It
  // is right-aligned so both end at the same edge.
  return assemble(40, 30, u"商品价签",
                  {text(u"品名", {2, 1.5, 36, 6}, u"{{品名}}", 9, {.bold = true}),
                   text(u"规格", {2, 7.5, 36, 4}, u"规格：{{规格}}", 6.5),
                   text(u"单价符号", {2, 12, 6, 9}, u"¥", 12, {.bold = true, .vAlign = "bottom"}),
                   text(u"单价", {8, 11, 30, 10}, u"{{单价}}", 22,
                        {.bold = true, .vAlign = "bottom", .font = "Arial"}),
                   text(u"单位", {28, 11, 10, 4}, u"元/{{单位}}", 6, {.align = "right"}),
                   code(u"条码", "ean13", {2, 21.5, 30, 8}, u"{{条码}}", 6.5),
                   text(u"产地", {33, 24, 6, 5}, u"{{产地}}", 5.5, {.align = "right"})},
                  defaults({{u"品名", u"有机鲜牛奶"},
                            {u"规格", u"1 L/盒"},
                            {u"单价", u"16.80"},
                            {u"单位", u"盒"},
                            {u"条码", u"6901234567892"},
                            {u"产地", u"内蒙古"}}));
}

LabelTemplate assetLabel(const SymbolLookup&) {
  // The frame is built outside the list because its corner radius and stroke are set through
  // rect() after creation. It is listed first, so it lies beneath every other element.
  LabelElement frame = makeElement(ElementType::Rect);
  frame.name = qs(u"边框");
  place(frame, {1, 1, 48, 28});
  frame.rect()->cornerRadius = 1.5;
  frame.rect()->strokeWidth = 0.3;
  // The QR code passes nullopt, so it shows no human-readable line. It encodes the same
  // placeholder as the number text row.
  return assemble(
      50, 30, u"固定资产标签",
      {frame, text(u"单位", {3, 2, 44, 5}, u"{{单位}}", 9, {.bold = true, .align = "center"}),
       rule(3, 7.5, 44), text(u"资产名称", {3, 8.5, 28, 5}, u"名称：{{资产名称}}", 7),
       text(u"资产编号", {3, 13.5, 28, 5}, u"编号：{{资产编号}}", 7),
       text(u"使用部门", {3, 18.5, 28, 5}, u"部门：{{使用部门}}", 7),
       text(u"启用日期", {3, 23.5, 28, 4.5}, u"启用：{{启用日期}}", 7),
       code(u"二维码", "qrcode", {32, 9, 15, 15}, u"{{资产编号}}", std::nullopt)},
      defaults({{u"单位", u"某某科技有限公司"},
                {u"资产名称", u"笔记本电脑"},
                {u"资产编号", u"ZC-2026-0001"},
                {u"使用部门", u"研发部"},
                {u"启用日期", u"2026-10"}}));
}

LabelTemplate foodLabel(const SymbolLookup&) {
  // Top alignment with a 1.3 line height is shared by the boxes whose text can run over several
  // lines.
  const TextStyle paragraph{.vAlign = "top", .lineHeight = 1.3};
  return assemble(
      70, 50, u"食品标签",
      {text(u"品名", {3, 2, 64, 8}, u"{{品名}}", 16, {.bold = true, .align = "center"}),
       rule(3, 10.5, 64), text(u"配料", {3, 11.5, 64, 9}, u"配料：{{配料}}", 7, paragraph),
       text(u"净含量", {3, 21, 30, 5}, u"净含量：{{净含量}}", 8),
       text(u"保质期", {36, 21, 31, 5}, u"保质期：{{保质期}}", 8),
       text(u"生产日期", {3, 26, 30, 5}, u"生产日期：{{生产日期}}", 8),
       text(u"生产许可证", {36, 26, 31, 5}, u"SC：{{生产许可证}}", 8),
       text(u"生产商", {3, 31, 64, 4.5}, u"生产商：{{生产商}}", 7),
       text(u"地址", {3, 35.5, 64, 4.5}, u"地址：{{地址}}", 7),
       code(u"条码", "ean13", {3, 40, 34, 8.5}, u"{{条码}}", 7),
       text(u"储存条件", {40, 41, 27, 8}, u"储存条件：{{储存条件}}", 7, paragraph)},
      defaults({{u"品名", u"手工曲奇饼干"},
                {u"配料", u"小麦粉、黄油、白砂糖、鸡蛋、食用盐"},
                {u"净含量", u"200 g"},
                {u"保质期", u"9 个月"},
                {u"生产日期", u"2026-10-24"},
                {u"生产许可证", u"SC1234567890123"},
                {u"生产商", u"某某食品有限公司"},
                {u"地址", u"某省某市某区某路 1 号"},
                {u"条码", u"6901234567892"},
                {u"储存条件", u"阴凉干燥处密封保存"}}));
}

LabelTemplate medicalLabel(const SymbolLookup& symbols) {
  struct Row {
    double y;
    const char* symbolId;
    const char16_t* symbolName;
    double symbolHeight;
    const char16_t* textName;
    const char16_t* content;
  };
  // Each row pairs a symbol at x 3 with a 6 mm text box at x 14 that starts 0.5 mm above the
  // symbol's top. The rows step down 7 mm at a time.
  const Row rows[] = {{10, "ref", u"货号符号", 5, u"货号", u"{{货号}}"},
                      {17, "lot", u"批号符号", 5, u"批号", u"{{批号}}"},
                      {24, "mfg-date", u"生产日期符号", 6, u"生产日期", u"{{生产日期}}"},
                      {31, "expiry", u"有效期符号", 6, u"有效期", u"{{有效期}}"}};
  QList<LabelElement> elements{text(u"品名", {3, 2, 74, 7}, u"{{品名}}", 13, {.bold = true})};
  // The symbol is appended before its text, so the layers alternate symbol, text down the list.
  for (const Row& row : rows) {
    elements.append(symbol(symbols, row.symbolId, row.symbolName, 3, row.y, row.symbolHeight));
    elements.append(
        text(row.textName, {14, row.y - 0.5, 28, 6}, row.content, 8, {.vAlign = "middle"}));
  }
  elements.append(code(u"UDI 二维码", "datamatrix", {54, 10, 23, 23}, u"{{UDI}}", std::nullopt));
  elements.append(symbol(symbols, "mfr", u"制造商符号", 3, 38, 6));
  elements.append(text(u"生产商", {11, 38, 44, 6}, u"{{生产商}}", 7, {.vAlign = "middle"}));
  // These two symbols use their short ids as their names; assemble still makes the names unique if
  // they collide.
  elements.append(symbol(symbols, "md", u"MD", 56, 40, 4.5));
  elements.append(symbol(symbols, "ce", u"CE", 66, 39.5, 5.5));
  // The text sits just below the DataMatrix (y 10 to 33) and is wider than it, running from 52 to
  // 79 mm on the 80 mm label.
  elements.append(text(u"UDI 文本", {52, 33.5, 27, 4.5}, u"{{UDI}}", 4.5,
                       {.align = "center", .font = "Arial"}));
  return assemble(80, 50, u"医疗器械 UDI 标签", elements,
                  defaults({{u"品名", u"一次性使用无菌注射器"},
                            {u"货号", u"REF-2026-01"},
                            {u"批号", u"B20261024"},
                            {u"生产日期", u"2026-10-24"},
                            {u"有效期", u"2029-10-23"},
                            {u"UDI", u"(01)06901234567892(17)291023(10)B20261024"},
                            {u"生产商", u"某某医疗器械有限公司"}}));
}

LabelTemplate shippingLabel(const SymbolLookup& symbols) {
  const TextStyle paragraph{.vAlign = "top", .lineHeight = 1.3};
  // Starts from the paragraph style and only adds bold, so both address blocks wrap the same way.
  TextStyle recipient = paragraph;
  recipient.bold = true;
  // The three handling symbols start 13 mm apart at the same height. Their widths come from each
  // symbol's aspect, so the remark box begins at x 44 to leave room.
  return assemble(
      100, 100, u"物流外箱标签",
      {text(u"收件人标题", {4, 3, 20, 5}, u"收件人", 8, {.bold = true}),
       text(u"收件人", {4, 8, 92, 14}, u"{{收件人}}  {{收件电话}}\n{{收件地址}}", 11, recipient),
       rule(4, 24, 92), text(u"寄件人标题", {4, 25.5, 20, 4.5}, u"寄件人", 7),
       text(u"寄件人", {4, 30, 92, 9}, u"{{寄件人}}  {{寄件电话}}\n{{寄件地址}}", 7.5, paragraph),
       rule(4, 41, 92), text(u"订单号", {4, 43, 50, 6}, u"订单号：{{订单号}}", 9),
       text(u"箱号", {56, 43, 40, 6}, u"箱号：{{箱号}}", 9, {.align = "right"}),
       text(u"数量", {4, 50, 44, 6}, u"数量：{{数量}}", 9),
       text(u"重量", {50, 50, 46, 6}, u"毛重：{{重量}} kg", 9, {.align = "right"}),
       code(u"运单条码", "code128", {8, 60, 84, 22}, u"{{运单号}}", 9),
       symbol(symbols, "fragile", u"易碎", 4, 86, 10),
       symbol(symbols, "this-way-up", u"向上", 17, 86, 10),
       symbol(symbols, "keep-dry", u"防潮", 30, 86, 10),
       text(u"备注", {44, 86, 52, 10}, u"{{备注}}", 8, {.align = "right", .vAlign = "middle"})},
      defaults({{u"收件人", u"张三"},
                {u"收件电话", u"138 0000 0000"},
                {u"收件地址", u"某省某市某区某街道 88 号 某某大厦 12 层"},
                {u"寄件人", u"某某电子商务有限公司"},
                {u"寄件电话", u"0755-0000 0000"},
                {u"寄件地址", u"某省某市某区工业园 3 栋"},
                {u"订单号", u"SO20261024001"},
                {u"箱号", u"1/3"},
                {u"数量", u"24"},
                {u"重量", u"12.5"},
                {u"运单号", u"SF1234567890123"},
                {u"备注", u"轻拿轻放"}}));
}

// Pairs the catalogue metadata with a plain function pointer; every builder here is a free
// function with no captured state.
struct Entry {
  BuiltinExample example;
  LabelTemplate (*build)(const SymbolLookup&);
};

// Adapts sampleProductLabel to the builder signature, so the catalogue can treat the sample like
// the others.
LabelTemplate productLabel(const SymbolLookup&) {
  return sampleProductLabel();
}

// A function-local static, so it is built once on first use; C++ makes that initialisation
// thread-safe. The order of the list is the order the catalogue shows.
const QList<Entry>& entries() {
  static const QList<Entry> list{
      {{qs(u"builtin-product"), qs(u"产品标签 60×40"), qs(u"通用"),
        qs(u"品名、规格、批号、日期加条码和二维码，最常用的起步版式。")},
       productLabel},
      {{qs(u"builtin-price"), qs(u"商品价签 40×30"), qs(u"通用"),
        qs(u"大字号价格，带 EAN-13 商品条码。")},
       priceLabel},
      {{qs(u"builtin-asset"), qs(u"固定资产标签 50×30"), qs(u"通用"),
        qs(u"单位、名称、编号、部门，二维码直接编码资产编号。")},
       assetLabel},
      {{qs(u"builtin-food"), qs(u"食品标签 70×50"), qs(u"行业"),
        qs(u"按预包装食品标签的常见项目排好：配料、净含量、保质期、生产许可证。")},
       foodLabel},
      {{qs(u"builtin-medical"), qs(u"医疗器械 UDI 80×50"), qs(u"行业"),
        qs(u"货号、批号、日期用医疗器械符号，右侧 DataMatrix 装 UDI。")},
       medicalLabel},
      {{qs(u"builtin-shipping"), qs(u"物流外箱标签 100×100"), qs(u"行业"),
        qs(u"收寄件信息、订单与箱号、运单条码和储运符号。")},
       shippingLabel}};
  return list;
}

}  // namespace

const QList<BuiltinExample>& builtinExamples() {
  // Copies only the metadata, once, in the same order as entries(), so listing examples never
  // builds a template.
  static const QList<BuiltinExample> list = [] {
    QList<BuiltinExample> out;
    for (const Entry& entry : entries()) out.append(entry.example);
    return out;
  }();
  return list;
}

// Linear search by id; an unknown id gives nullopt. Every call builds a fresh template, so callers
// may edit the result freely.
std::optional<LabelTemplate> builtinExample(const QString& id, const SymbolLookup& symbols) {
  for (const Entry& entry : entries()) {
    if (entry.example.id != id) continue;
    LabelTemplate t = entry.build(symbols);
    // Geometry goes through roundTo100th after building because some sizes are computed by the
    // factory rather than written here, such as a symbol's width from its aspect.
    for (LabelElement& e : t.elements) {
      e.x = roundTo100th(e.x);
      e.y = roundTo100th(e.y);
      e.w = roundTo100th(e.w);
      e.h = roundTo100th(e.h);
    }
    return t;
  }
  return std::nullopt;
}

}  // namespace kestrel::document
