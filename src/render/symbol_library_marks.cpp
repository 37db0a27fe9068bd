// Symbol table: conformity marks, medical-device symbols, cosmetics and toy marks.
#include "render/symbol_library_data.h"

#include <cmath>
#include <numbers>

namespace kestrel::render::symbol_data {

namespace {

QString qs(const char* text) {
  return QString::fromUtf8(text);
}

// When filled, one polygon is drawn and the function returns, so the two variants never share
// shapes.
void factory(SymbolShapes& s, bool filled) {
  const QList<QPointF> filledOutline{{6, 6},     {24, 6},    {24, 50}, {47.3, 34}, {47.3, 50},
                                     {70.6, 34}, {70.6, 50}, {94, 34}, {94, 94},   {6, 94}};
  if (filled) {
    s.polygon(filledOutline);
    return;
  }
  // The outline band is centred on its points, so they sit half a band inside the box.
  const QList<QPointF> open{{10, 10}, {22, 10}, {22, 48}, {46, 32}, {46, 48},
                            {70, 32}, {70, 48}, {90, 31}, {90, 90}, {10, 90}};
  outline(s, open, 8);
}

}  // namespace

void appendMarkSymbols(QList<SymbolDef>& out) {
  {
    SymbolMaker m(out, "ce", "mark", "CE", 214, 100, 8, {"欧盟", "欧共体"});
    // Two C arcs of 284° from 38° leave a 76° opening centred on the +x axis. The E's bars all end
    // at x = 202, and its middle bar starts at 106.
    m.s.arcBand(48, 50, 46, 28, 38, 284);
    m.s.arcBand(156, 50, 46, 28, 38, 284);
    m.s.rect(150, 4, 52, 18);
    m.s.rect(106, 40, 96, 20);
    m.s.rect(150, 78, 52, 18);
  }
  {
    SymbolMaker m(out, "ukca", "mark", "UKCA", 360, 128, 6, {"英国"});
    // The 360 × 128 given to the maker is replaced by the measured box. Size 100 gives a margin of
    // 14 and a height of 128.
    marginText(m, qs("UKCA"), 100);
  }
  {
    SymbolMaker m(out, "ccc", "mark", "CCC", 100, 100, 10, {"3C", "中国强制认证"});
    m.s.ring(50, 50, 47, 6);
    centredBlockText(m.s, qs("CCC"), 100, 100, 26);
  }
  {
    SymbolMaker m(out, "eac", "mark", "EAC", 270, 128, 6, {"欧亚"});
    marginText(m, qs("EAC"), 100);
  }
  {
    SymbolMaker m(out, "kc", "mark", "KC", 190, 128, 8, {"韩国"});
    marginText(m, qs("KC"), 100);
  }
  {
    SymbolMaker m(out, "pse-diamond", "mark", "PSE 菱形", 100, 100, 10, {"日本", "特定电气"});
    m.s.polygon({{50, 3}, {97, 50}, {50, 97}, {3, 50}});
    m.s.polygon({{50, 16}, {84, 50}, {50, 84}, {16, 50}}, true);
    centredBlockText(m.s, qs("PSE"), 100, 100, 26);
  }
  {
    SymbolMaker m(out, "pse-circle", "mark", "PSE 圆形", 100, 100, 10, {"日本"});
    m.s.ring(50, 50, 47, 7);
    centredBlockText(m.s, qs("PSE"), 100, 100, 28);
  }
  {
    SymbolMaker m(out, "rcm", "mark", "RCM", 288, 128, 6, {"澳新", "澳大利亚"});
    marginText(m, qs("RCM"), 100);
  }
  {
    SymbolMaker m(out, "fcc", "mark", "FCC", 268, 128, 6, {"美国"});
    marginText(m, qs("FCC"), 100);
  }
  {
    SymbolMaker m(out, "weee", "mark", "废弃电器", 100, 100, 10, {"WEEE", "垃圾桶"});
    weeeBin(m.s);
  }
  {
    SymbolMaker m(out, "efup", "mark", "环保期限 未超标", 100, 100, 10, {"中国RoHS", "EFUP"});
    m.s.ring(50, 50, 46, 8);
    centredBlockText(m.s, qs("e"), 100, 100, 52);
  }
  {
    SymbolMaker m(out, "efup-10", "mark", "环保期限 10 年", 100, 100, 10, {"EFUP"});
    m.s.ring(50, 50, 46, 8);
    centredBlockText(m.s, qs("10"), 100, 100, 40);
  }
  {
    SymbolMaker m(out, "efup-20", "mark", "环保期限 20 年", 100, 100, 10, {"EFUP"});
    m.s.ring(50, 50, 46, 8);
    centredBlockText(m.s, qs("20"), 100, 100, 40);
  }
}

void appendMedicalSymbols(QList<SymbolDef>& out) {
  {
    SymbolMaker m(out, "mfr", "med", "制造商", 100, 100, 8, {"厂家", "生产商"});
    factory(m.s, true);
  }
  {
    SymbolMaker m(out, "mfg-date", "med", "生产日期", 100, 100, 8, {"制造日期"});
    // The same factory shape as the manufacturer mark, here as an 8-wide band.
    factory(m.s, false);
  }
  {
    // An hourglass in outline with sand in both bulbs.
    SymbolMaker m(out, "expiry", "med", "有效期", 100, 100, 8, {"失效日期", "沙漏"});
    m.s.rect(14, 2, 72, 10);
    m.s.rect(14, 88, 72, 10);
    // An hourglass outline whose waist narrows to x = 45–55 at y = 50, between caps at y 2–12 and
    // 88–98.
    outline(m.s, {{24, 12}, {76, 12}, {55, 50}, {76, 88}, {24, 88}, {45, 50}}, 6);
    m.s.polygon({{38, 24}, {62, 24}, {50, 42}});
    m.s.polygon({{50, 62}, {66, 82}, {34, 82}});
  }
  {
    // The width 188.52 is replaced by the box boxedText measures; the height 98 is 62 + 36 either
    // way.
    SymbolMaker m(out, "lot", "med", "批号", 188.52, 98, 6, {"LOT", "批次"});
    boxedText(m, qs("LOT"));
  }
  {
    SymbolMaker m(out, "sn", "med", "序列号", 130.24, 98, 6, {"SN"});
    boxedText(m, qs("SN"));
  }
  {
    SymbolMaker m(out, "ref", "med", "货号", 173.64, 98, 6, {"REF", "目录号", "型号"});
    boxedText(m, qs("REF"));
  }
  {
    SymbolMaker m(out, "ec-rep", "med", "欧盟代表", 353.52, 100, 6, {"EC REP", "欧代"});
    // EC is set at x = 0, a 5-wide rule 16 past its end and REP 36 past its end. The box ends at
    // REP's right edge and stays 100 high for size-84 text set at y = 8.
    const double ecWidth = blockTextWidth(qs("EC"), 84);
    blockText(m.s, qs("EC"), 0, 8, 84);
    m.s.rect(ecWidth + 16, 16, 5, 68);
    blockText(m.s, qs("REP"), ecWidth + 36, 8, 84);
    m.setBox(ecWidth + 36 + blockTextWidth(qs("REP"), 84), 100);
  }
  {
    // A house with an arrow coming in.
    SymbolMaker m(out, "importer", "med", "进口商", 100, 100, 8);
    outline(m.s, {{50, 6}, {94, 40}, {94, 94}, {6, 94}, {6, 40}}, 8);
    m.s.rect(20, 56, 36, 12);
    m.s.polygon({{54, 44}, {78, 62}, {54, 80}});
  }
  {
    SymbolMaker m(out, "md", "med", "医疗器械", 196, 128, 5, {"MD"});
    marginText(m, qs("MD"), 100);
  }
  {
    SymbolMaker m(out, "udi", "med", "UDI", 212, 128, 5, {"唯一器械标识"});
    marginText(m, qs("UDI"), 100);
  }
  {
    SymbolMaker m(out, "ivd", "med", "体外诊断", 218, 128, 5, {"IVD"});
    marginText(m, qs("IVD"), 100);
  }
  {
    // Size 78 gives a margin of 11 and the height of 100.
    SymbolMaker m(out, "sterile", "med", "无菌", 405.76, 100, 5, {"STERILE"});
    marginText(m, qs("STERILE"), 78);
  }
  {
    SymbolMaker m(out, "sterile-eo", "med", "环氧乙烷灭菌", 524, 90, 5, {"EO", "STERILE EO"});
    marginText(m, qs("STERILE EO"), 70);
  }
  {
    SymbolMaker m(out, "no-resterile", "med", "禁止再次灭菌", 205.12, 64, 6);
    // Size 36 with margins of 14 gives a height of 64. The strike runs from (10, 48) near the
    // lower left to (w − 10, 14) near the upper right.
    const double size = 36;
    const double w = blockTextWidth(qs("STERILE"), size) + 28;
    const double h = size + 28;
    m.s.frame(0, 0, w, h, 6);
    blockText(m.s, qs("STERILE"), 14, 12, size);
    m.s.bar(10, h - 16, w - 10, 14, 6);
    m.setBox(w, h);
  }
  {
    SymbolMaker m(out, "single-use", "med", "禁止重复使用", 100, 100, 8, {"一次性"});
    m.s.ring(50, 50, 46, 8);
    centredBlockText(m.s, qs("2"), 100, 100, 52);
    m.s.bar(22, 78, 78, 22, 8);
  }
  {
    SymbolMaker m(out, "non-sterile", "med", "非无菌", 518.96, 80, 5);
    // Size 62 gives a margin of 9 and a height of 80.
    marginText(m, qs("NON STERILE"), 62);
  }
  {
    // An open book with an "i" knocked out of its right page.
    SymbolMaker m(out, "ifu", "med", "参阅说明书", 100, 100, 8, {"说明书", "IFU"});
    m.s.polygon({{4, 14}, {47, 22}, {47, 92}, {4, 84}});
    m.s.polygon({{53, 22}, {96, 14}, {96, 84}, {53, 92}});
    m.s.circle(74.5, 32, 6, true);
    m.s.rect(69.5, 44, 10, 34, true);
    for (int i = 0; i < 4; ++i)
      m.s.polygon(
          {{12, 32.0 + 14 * i}, {39, 37.0 + 14 * i}, {39, 42.0 + 14 * i}, {12, 37.0 + 14 * i}},
          true);
  }
  {
    SymbolMaker m(out, "latex", "med", "含乳胶", 327.76, 100, 5, {"LATEX"});
    marginText(m, qs("LATEX"), 78);
  }
  {
    // Three crescents opening outwards, held together by a ring, with a clear centre.
    SymbolMaker m(out, "bio", "med", "生物危险", 100, 100, 9);
    const QPointF c(50, 54);
    // Three directions 120° apart, starting at 270°, around the centre (50, 54).
    for (double angle : {270.0, 30.0, 150.0}) {
      const double a = angle * std::numbers::pi / 180;
      const QPointF dir(std::cos(a), std::sin(a));
      // Each crescent is a circle of radius 19 set 25 out, bitten by a circle of radius 14 set 34
      // out. Their centres are 9 apart, so the bite opens away from the centre.
      crescent(m.s, c + dir * 25, 19, c + dir * 34, 14);
    }
    // With radius 17 the ring crosses all three crescents, whose bodies reach from 6 to 44 out.
    m.s.ring(50, 54, 17, 5);
  }
  {
    // A thermometer between an upper and a lower limit.
    SymbolMaker m(out, "temp", "med", "温度范围", 70, 100, 10);
    // The stem runs from y 8 to 70 into the bulb at (16, 84); the two ticks at x 40–70 are the
    // limits.
    m.s.bar(16, 8, 16, 70, 14);
    m.s.circle(16, 84, 16);
    m.s.rect(40, 6, 30, 6);
    m.s.rect(40, 88, 30, 6);
  }
  {
    // A torn package, struck out.
    SymbolMaker m(out, "damaged", "med", "包装破损勿用", 100, 100, 8);
    m.s.ring(50, 50, 46, 7);
    outline(m.s, {{26, 36}, {36, 28}, {44, 37}, {54, 28}, {64, 37}, {74, 30}, {74, 72}, {26, 72}},
            6);
    m.s.bar(20, 80, 80, 20, 7);
  }
}

void appendCosmeticAndToySymbols(QList<SymbolDef>& out) {
  {
    SymbolMaker m(out, "pao", "cos", "开封后期限", 100, 100, 9, {"PAO", "开封"});
    m.s.roundRect(24, 38, 52, 52, 12);
    m.s.roundRect(32, 48, 36, 34, 8);
    // The two rounded rects form one even-odd part, so the inner one opens the jar whatever its
    // winding. The lid and the bar come after this call, so they land in the final default part
    // and are not cut where they overlap the jar.
    m.part(true);
    m.s.rect(20, 34, 60, 8);
    m.s.bar(36, 36, 86, 10, 7);
  }
  {
    // An hourglass in its stand, glass filled.
    SymbolMaker m(out, "best-before", "cos", "限期使用", 100, 100, 8, {"沙漏"});
    m.s.rect(12, 2, 76, 10);
    m.s.rect(12, 88, 76, 10);
    m.s.rect(16, 12, 7, 76);
    m.s.rect(77, 12, 7, 76);
    m.s.polygon({{30, 12}, {70, 12}, {53, 50}, {70, 88}, {30, 88}, {47, 50}});
  }
  {
    // A hand pointing at an open book.
    SymbolMaker m(out, "leaflet", "cos", "见随附说明", 100, 100, 8);
    m.s.polygon({{36, 4}, {66, 10}, {66, 56}, {36, 50}});
    m.s.polygon({{70, 10}, {98, 4}, {98, 50}, {70, 56}});
    m.s.roundRect(4, 60, 32, 36, 8);
    m.s.bar(30, 68, 58, 68, 10);
    m.s.bar(30, 80, 44, 80, 9);
    m.s.bar(26, 90, 40, 90, 9);
    m.s.bar(14, 62, 22, 48, 9);
  }
  {
    SymbolMaker m(out, "age-0-3", "toy", "不适合 3 岁以下", 100, 100, 12, {"年龄", "0-3", "玩具"});
    m.s.ring(50, 50, 46, 8);
    m.s.bar(24, 76, 76, 24, 8);
    // The ring and the slash are flushed as one red part. The face drawn afterwards goes into the
    // destructor's default part, so only the ring and the slash carry red.
    m.part(false, true);
    m.s.ring(50, 52, 22, 6);
    m.s.circle(42, 48, 3.2);
    m.s.circle(58, 48, 3.2);
    m.s.arcBand(50, 64, 10, 6, 205, 130);
  }
}

}  // namespace kestrel::render::symbol_data
