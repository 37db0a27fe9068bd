// The symbol table's lookup, categories, notes and captions, and search.
#include "render/symbol_library.h"

#include "render/symbol_library_data.h"
#include "render/symbol_path.h"

#include <QHash>

namespace kestrel::render {

namespace {

// Notes are attached by symbol id after the table is built. An id with no matching symbol is
// skipped.
struct NoteEntry {
  const char* id;
  const char* note;
};

const NoteEntry kNotes[] = {
    {"ce", "高度不要小于 5 mm。公告机构号写在标志旁边。"},
    {"ukca", "高度不要小于 5 mm。"},
    {"ccc", "仅在已获 3C 认证时使用，正式印刷请与获证图形核对。"},
    {"pse-diamond", "菱形用于特定电气用品，圆形用于非特定电气用品。"},
    {"pao", "12M 表示开封后 12 个月内使用，月数直接改旁边的文字。"},
    {"age-0-3", "彩色印刷时圆圈和斜杠为红色，并同时印 Warning。此标志只表示不适合 36 个月以下。"},
    {"radura", "彩色印刷常用绿色。热敏打印为黑色。"},
    {"laser", "正式激光标签还要黄底和规定的级别文字。这里只提供警告图形。"},
    {"stack-limit", "层数写在旁边，按实际限堆修改。"},
};

// text goes into the symbol's caption, and sample, when given, accompanies it. All four values are
// copied into SymbolCaption unchanged.
struct CaptionEntry {
  const char* id;
  const char* name;
  const char* text;
  const char* sample;  // empty for none
  double w;
};

const CaptionEntry kCaptions[] = {
    {"mfr", "生产商", "{{生产商}}", "某某医疗器械有限公司", 36},
    {"mfg-date", "生产日期", "{{生产日期}}", "2026-10-24", 24},
    {"expiry", "有效期", "{{有效期}}", "2028-10-24", 24},
    {"lot", "批号", "{{批号}}", "B20261024", 22},
    {"sn", "序列号", "{{序列号}}", "SN0001", 22},
    {"ref", "货号", "{{货号}}", "REF-001", 22},
    {"ec-rep", "欧代", "{{欧代}}", "Example EU Rep, Berlin", 36},
    {"importer", "进口商", "{{进口商}}", "某某贸易公司", 28},
    {"temp", "温度", "10–30℃", "", 18},
    {"pao", "开封期限", "12M", "", 12},
    {"best-before", "限期使用", "{{限期使用}}", "2030-10", 22},
    {"stack-limit", "层数", "5", "", 8},
};

// byId maps an id to its index in symbols. The indices stay valid because the list is never
// changed after it is built. With duplicate ids, the later symbol wins the lookup.
struct Library {
  QList<SymbolDef> symbols;
  QHash<QString, qsizetype> byId;
  QList<SymbolCategory> categories;
};

Library buildLibrary() {
  using namespace symbol_data;
  // The order of these appends is the order of allSymbols, symbolsInCategory and searchSymbols
  // results.
  Library lib;
  appendMarkSymbols(lib.symbols);
  appendMedicalSymbols(lib.symbols);
  appendCosmeticAndToySymbols(lib.symbols);
  appendFoodSymbols(lib.symbols);
  appendCareSymbols(lib.symbols);
  appendElectricalSymbols(lib.symbols);
  appendShippingSymbols(lib.symbols);
  appendSafetySymbols(lib.symbols);

  for (qsizetype i = 0; i < lib.symbols.size(); ++i) {
    SymbolDef& def = lib.symbols[i];
    lib.byId.insert(def.id, i);
    // Each path is parsed once here, so drawing never parses. The fill rule is set after parsing
    // because the parsed path replaces the old one.
    for (SymbolPart& part : def.parts) {
      // The table is our own data; a part that fails to parse draws nothing rather than
      // taking the process down, and the library tests catch it.
      part.path = parseSymbolPath(part.d).path.value_or(QPainterPath());
      part.path.setFillRule(part.evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    }
  }
  // Notes and captions are applied only after byId is complete, since they are found through it.
  for (const NoteEntry& n : kNotes)
    if (auto it = lib.byId.constFind(QString::fromUtf8(n.id)); it != lib.byId.constEnd())
      lib.symbols[*it].note = QString::fromUtf8(n.note);
  for (const CaptionEntry& c : kCaptions)
    if (auto it = lib.byId.constFind(QString::fromUtf8(c.id)); it != lib.byId.constEnd())
      lib.symbols[*it].caption = SymbolCaption{QString::fromUtf8(c.name), QString::fromUtf8(c.text),
                                               QString::fromUtf8(c.sample), c.w};

  auto category = [](const char* id, const char* name, const char* note) {
    return SymbolCategory{QString::fromUtf8(id), QString::fromUtf8(name), QString::fromUtf8(note)};
  };
  // This list gives the order of the categories. symbolsInCategory matches def.category against
  // these ids.
  lib.categories = {
      category(
          "mark", "准入标志",
          "仅在产品已经取得对应认证时使用。CE、UKCA 高度不要小于 5 mm。正式印刷请与获证图形核对。"),
      category(
          "med", "医疗器械",
          "按标签上的常见含义绘制，不是标准原图。批号、日期等文字在符号旁边，可改成自己的内容。"),
      category("cos", "化妆品", "开封期限的月数、限期使用日期都可以直接改旁边的文字。"),
      category("toy", "玩具",
               "彩色印刷时圆圈和斜杠用红色，并同时印 Warning。热敏机会把红色印成黑色。"),
      category("food", "食品与材质", "塑料代号里的数字对应 PET、HDPE、PVC、LDPE、PP、PS 和其他。"),
      category("care", "洗涤护理", "盆下数字是水温。熨斗下的圆点越多，温度越高。"),
      category("elec", "电气与电池", "废弃电器和电池是单独回收，不要和普通可回收箭头混用。"),
      category("ship", "包装储运", "易碎、向上、防潮、限堆是运输包装上最常用的一组。"),
      category("safe", "安全与常用",
               "易燃和激光只是示意。正式危险品菱形、激光黄标签请用获证原图，以图片方式放入。"),
  };
  return lib;
}

const Library& library() {
  // The library is built on first use, with thread-safe initialisation, and never changed
  // afterwards. Pointers and references into it stay valid for the life of the process.
  static const Library lib = buildLibrary();
  return lib;
}

}  // namespace

const QList<SymbolDef>& allSymbols() {
  return library().symbols;
}

const QList<SymbolCategory>& symbolCategories() {
  return library().categories;
}

// A linear scan in library order. An unknown category gives an empty list.
QList<const SymbolDef*> symbolsInCategory(const QString& categoryId) {
  QList<const SymbolDef*> out;
  for (const SymbolDef& def : library().symbols)
    if (def.category == categoryId) out.append(&def);
  return out;
}

const SymbolDef* getSymbol(const QString& id) {
  const Library& lib = library();
  const auto it = lib.byId.constFind(id);
  return it == lib.byId.constEnd() ? nullptr : &lib.symbols[*it];
}

// An unknown id counts as square (aspect 1).
double symbolAspect(const QString& id) {
  const SymbolDef* def = getSymbol(id);
  return def ? def->aspect() : 1;
}

// The query is trimmed and lower-cased, and an empty query finds nothing. A symbol matches when
// the query is a substring of its name, id and aliases joined by spaces. A query containing a
// space can therefore match across the end of one field and the start of the next.
QList<const SymbolDef*> searchSymbols(const QString& query) {
  const QString q = query.trimmed().toLower();
  QList<const SymbolDef*> out;
  if (q.isEmpty()) return out;
  for (const SymbolDef& def : library().symbols) {
    const QString haystack =
        (QStringList{def.name, def.id} + def.aliases).join(QLatin1Char(' ')).toLower();
    if (haystack.contains(q)) out.append(&def);
  }
  return out;
}

}  // namespace kestrel::render
