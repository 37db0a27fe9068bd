// The symbol table: its contents against the published list, path data, bounds, drawing,
// distinctness and search.
#include "render/symbol_path.h"
#include "render/symbol_render_fixture.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace kestrel::render {
namespace {

using test::isInk;
using test::renderSymbolImage;

// Checks the symbol library against an expected table and by rendering. kTable lists each symbol's
// id, category, name, design box and default height in library order, and the first test compares
// allSymbols with it row by row. The other tests parse each part's path text, compare the union of
// path bounds with the design box, and render symbols through the fixture helpers to check where
// ink falls, colour, centring, even-odd filling and how different the symbols look. The rest query
// categories, captions, aspect ratios and search. In Expected, w and h are the design box and
// heightMm the default height.
struct Expected {
  const char* id;
  const char* category;
  const char* name;
  double w;
  double h;
  double heightMm;
};

// The library as published: id, category, name, design box and default height, in order.
const Expected kTable[] = {
    {"ce", "mark", "CE", 214, 100, 8},
    {"ukca", "mark", "UKCA", 360, 128, 6},
    {"ccc", "mark", "CCC", 100, 100, 10},
    {"eac", "mark", "EAC", 270, 128, 6},
    {"kc", "mark", "KC", 190, 128, 8},
    {"pse-diamond", "mark", "PSE 菱形", 100, 100, 10},
    {"pse-circle", "mark", "PSE 圆形", 100, 100, 10},
    {"rcm", "mark", "RCM", 288, 128, 6},
    {"fcc", "mark", "FCC", 268, 128, 6},
    {"weee", "mark", "废弃电器", 100, 100, 10},
    {"efup", "mark", "环保期限 未超标", 100, 100, 10},
    {"efup-10", "mark", "环保期限 10 年", 100, 100, 10},
    {"efup-20", "mark", "环保期限 20 年", 100, 100, 10},
    {"mfr", "med", "制造商", 100, 100, 8},
    {"mfg-date", "med", "生产日期", 100, 100, 8},
    {"expiry", "med", "有效期", 100, 100, 8},
    {"lot", "med", "批号", 188.52, 98, 6},
    {"sn", "med", "序列号", 130.24, 98, 6},
    {"ref", "med", "货号", 173.64, 98, 6},
    {"ec-rep", "med", "欧盟代表", 353.52, 100, 6},
    {"importer", "med", "进口商", 100, 100, 8},
    {"md", "med", "医疗器械", 196, 128, 5},
    {"udi", "med", "UDI", 212, 128, 5},
    {"ivd", "med", "体外诊断", 218, 128, 5},
    {"sterile", "med", "无菌", 405.76, 100, 5},
    {"sterile-eo", "med", "环氧乙烷灭菌", 524, 90, 5},
    {"no-resterile", "med", "禁止再次灭菌", 205.12, 64, 6},
    {"single-use", "med", "禁止重复使用", 100, 100, 8},
    {"non-sterile", "med", "非无菌", 518.96, 80, 5},
    {"ifu", "med", "参阅说明书", 100, 100, 8},
    {"latex", "med", "含乳胶", 327.76, 100, 5},
    {"bio", "med", "生物危险", 100, 100, 9},
    {"temp", "med", "温度范围", 70, 100, 10},
    {"damaged", "med", "包装破损勿用", 100, 100, 8},
    {"pao", "cos", "开封后期限", 100, 100, 9},
    {"best-before", "cos", "限期使用", 100, 100, 8},
    {"leaflet", "cos", "见随附说明", 100, 100, 8},
    {"age-0-3", "toy", "不适合 3 岁以下", 100, 100, 12},
    {"food-contact", "food", "食品接触", 156, 72, 8},
    {"estimate", "food", "定量 e 标志", 80, 100, 7},
    {"resin-1", "food", "塑料 1 PET", 100, 100, 8},
    {"resin-2", "food", "塑料 2 HDPE", 100, 100, 8},
    {"resin-3", "food", "塑料 3 PVC", 100, 100, 8},
    {"resin-4", "food", "塑料 4 LDPE", 100, 100, 8},
    {"resin-5", "food", "塑料 5 PP", 100, 100, 8},
    {"resin-6", "food", "塑料 6 PS", 100, 100, 8},
    {"resin-7", "food", "塑料 7 其他", 100, 100, 8},
    {"mobius", "food", "可回收", 100, 100, 8},
    {"radura", "food", "辐照", 100, 100, 9},
    {"wash-30", "care", "水洗 30℃", 100, 118, 9},
    {"wash-40", "care", "水洗 40℃", 100, 118, 9},
    {"wash-60", "care", "水洗 60℃", 100, 118, 9},
    {"wash-hand", "care", "手洗", 100, 100, 9},
    {"wash-no", "care", "不可水洗", 100, 100, 9},
    {"bleach", "care", "可漂白", 100, 100, 8},
    {"bleach-no", "care", "不可漂白", 100, 100, 8},
    {"tumble", "care", "可转笼干燥", 100, 100, 8},
    {"tumble-no", "care", "不可转笼", 100, 100, 8},
    {"dry-line", "care", "悬挂晾干", 100, 100, 8},
    {"iron-1", "care", "低温熨烫", 100, 100, 8},
    {"iron-2", "care", "中温熨烫", 100, 100, 8},
    {"iron-3", "care", "高温熨烫", 100, 100, 8},
    {"iron-no", "care", "不可熨烫", 100, 100, 8},
    {"dryclean", "care", "可干洗", 100, 100, 8},
    {"dryclean-no", "care", "不可干洗", 100, 100, 8},
    {"ac", "elec", "交流", 100, 70, 6},
    {"dc", "elec", "直流", 100, 70, 6},
    {"earth", "elec", "保护接地", 100, 100, 8},
    {"class2", "elec", "双重绝缘", 100, 100, 8},
    {"hot", "elec", "热表面", 100, 100, 8},
    {"indoor", "elec", "仅室内使用", 100, 100, 8},
    {"voltage", "elec", "危险电压", 100, 100, 8},
    {"esd", "elec", "静电敏感", 100, 100, 8},
    {"battery", "elec", "电池单独回收", 100, 112, 10},
    {"battery-pb", "elec", "含铅电池", 100, 130, 11},
    {"laser", "elec", "激光警告", 100, 100, 10},
    {"fragile", "ship", "易碎", 80, 100, 10},
    {"this-way-up", "ship", "向上", 100, 100, 10},
    {"keep-dry", "ship", "防潮", 100, 100, 10},
    {"no-sun", "ship", "避光", 100, 100, 9},
    {"no-stack", "ship", "禁止堆码", 100, 100, 9},
    {"stack-limit", "ship", "限堆层数", 100, 100, 9},
    {"no-hook", "ship", "禁用手钩", 100, 100, 9},
    {"cog", "ship", "重心", 100, 100, 9},
    {"open-here", "ship", "由此开启", 100, 100, 8},
    {"warning", "safe", "警告", 100, 100, 9},
    {"no-flame", "safe", "禁止明火", 100, 100, 9},
    {"radiation", "safe", "电离辐射", 100, 100, 9},
    {"check", "safe", "勾", 100, 100, 8},
    {"cross", "safe", "叉", 100, 100, 8},
    {"scissors", "safe", "剪刀", 100, 100, 8},
    {"phone", "safe", "电话", 100, 100, 8},
    {"snow", "safe", "雪花", 100, 100, 8},
    {"arrow-up", "safe", "箭头向上", 64, 100, 8},
};

// Unites the bounds of each part's path. A null QRectF united with a rectangle yields that
// rectangle, so the first part sets the start.
QRectF inkBounds(const SymbolDef& def) {
  QRectF bounds;
  for (const SymbolPart& part : def.parts) bounds = bounds.united(part.path.boundingRect());
  return bounds;
}

TEST(SymbolLibrary, MatchesThePublishedTableInOrder) {
  const auto& symbols = allSymbols();
  // Sizes are asserted first so the loop below cannot index past kTable.
  ASSERT_EQ(symbols.size(), qsizetype(std::size(kTable)));
  QSet<QString> ids;
  for (qsizetype i = 0; i < symbols.size(); ++i) {
    const Expected& e = kTable[i];
    const SymbolDef& def = symbols[i];
    SCOPED_TRACE(e.id);
    EXPECT_EQ(def.id, QString::fromUtf8(e.id));
    EXPECT_EQ(def.category, QString::fromUtf8(e.category));
    EXPECT_EQ(def.name, QString::fromUtf8(e.name));
    // Boxes of text marks follow from the block font's advances, so this checks the font too.
    EXPECT_NEAR(def.vbW, e.w, 1e-9);
    EXPECT_NEAR(def.vbH, e.h, 1e-9);
    // def.h is the default height, compared exactly.
    EXPECT_EQ(def.h, e.heightMm);
    ids.insert(def.id);
    // getSymbol must return a pointer to this same entry, not to another object.
    EXPECT_EQ(getSymbol(def.id), &def);
  }
  // A set as large as the list proves that no id appears twice.
  EXPECT_EQ(ids.size(), symbols.size());
}

TEST(SymbolLibrary, CategoriesInPickerOrderHoldEverySymbol) {
  QStringList order;
  qsizetype total = 0;
  for (const SymbolCategory& c : symbolCategories()) {
    order.append(c.id);
    EXPECT_FALSE(c.name.isEmpty());
    EXPECT_FALSE(c.note.isEmpty());
    // Each category's count is added up; the total must equal the library size.
    total += symbolsInCategory(c.id).size();
  }
  EXPECT_EQ(order.join(u','), QStringLiteral("mark,med,cos,toy,food,care,elec,ship,safe"));
  EXPECT_EQ(total, allSymbols().size());
  EXPECT_EQ(symbolCategories()[0].name, QStringLiteral("准入标志"));
}

TEST(SymbolLibrary, PathTextParsesWithTwoDecimalNumbersAndKnownCommands) {
  // A number is an optional minus, digits and at most two decimals. The match must cover the whole
  // word, so "1.234" matches only "1.23" and fails, as does "1e3".
  const QRegularExpression token(QStringLiteral("[A-Z]|-?\\d+(\\.\\d{1,2})?"));
  for (const SymbolDef& def : allSymbols()) {
    SCOPED_TRACE(def.id.toStdString());
    ASSERT_FALSE(def.parts.isEmpty());
    for (const SymbolPart& part : def.parts) {
      const auto parsed = parseSymbolPath(part.d);
      ASSERT_TRUE(parsed.path) << parsed.error.message.toStdString();
      EXPECT_FALSE(parsed.path->isEmpty());
      for (const QString& word : part.d.split(u' ', Qt::SkipEmptyParts)) {
        // Commands are glued to their first number ("M10"), so split that off first.
        const QString number = word[0].isLetter() ? word.mid(1) : word;
        if (word[0].isLetter()) {
          // Only upper-case, that is absolute, move, line, horizontal, vertical, arc and close
          // commands are accepted.
          EXPECT_TRUE(QStringLiteral("MLHVAZ").contains(word[0]));
        }
        // A bare command such as "Z" leaves no number to check.
        if (!number.isEmpty()) {
          EXPECT_TRUE(token.match(number).capturedLength() == number.size())
              << number.toStdString();
        }
      }
    }
  }
}

TEST(SymbolLibrary, EveryDrawingLiesInsideAndSpansItsDesignBox) {
  for (const SymbolDef& def : allSymbols()) {
    SCOPED_TRACE(def.id.toStdString());
    const QRectF ink = inkBounds(def);
    // A hundredth of a unit of slack on each side absorbs rounding in the path numbers.
    EXPECT_GE(ink.left(), -0.01);
    EXPECT_GE(ink.top(), -0.01);
    EXPECT_LE(ink.right(), def.vbW + 0.01);
    EXPECT_LE(ink.bottom(), def.vbH + 0.01);
    // The box is the mark's own: no side is left mostly empty.
    EXPECT_LT(ink.left(), def.vbW * 0.25);
    EXPECT_GT(ink.right(), def.vbW * 0.75);
    // The same holds for height: a 100-high box needs ink above 25 and below 75.
    EXPECT_LT(ink.top(), def.vbH * 0.25);
    EXPECT_GT(ink.bottom(), def.vbH * 0.75);
  }
}

TEST(SymbolLibrary, FramedMarksFillTheirBoxExactly) {
  // These framed marks must touch all four edges within 0.01, which is tighter than the quarter
  // rule above.
  for (const char* id : {"lot", "sn", "ref", "no-resterile"}) {
    const SymbolDef* def = getSymbol(QString::fromUtf8(id));
    ASSERT_TRUE(def);
    const QRectF ink = inkBounds(*def);
    EXPECT_NEAR(ink.left(), 0, 0.01) << id;
    EXPECT_NEAR(ink.top(), 0, 0.01) << id;
    EXPECT_NEAR(ink.right(), def->vbW, 0.01) << id;
    EXPECT_NEAR(ink.bottom(), def->vbH, 0.01) << id;
  }
}

TEST(SymbolLibrary, EverySymbolDrawsInkInsideItsBoxOnly) {
  for (const SymbolDef& def : allSymbols()) {
    SCOPED_TRACE(def.id.toStdString());
    // Height is fixed at 60 px and width follows the aspect, rounded up so the mark fits. For
    // example, ce at 2.14 gives ceil(128.4) = 129.
    const int h = 60;
    const int w = int(std::ceil(h * def.aspect()));
    // The box sits in the middle of a larger image so spill outside would show.
    const QRectF box(20, 20, w, h);
    const QImage image = renderSymbolImage(def.id, w + 40, h + 40, box);
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        if (!isInk(image.pixel(x, y))) continue;
        (box.contains(x + 0.5, y + 0.5) ? inside : outside) += 1;
      }
    EXPECT_EQ(outside, 0);
    // At least 2% of the box must be ink. A 60 × 60 box needs more than 72 pixels, so a symbol
    // that draws almost nothing fails.
    EXPECT_GT(inside, w * h / 50);
  }
}

// 48 × 48 grey thumbnails; two symbols must differ in a clear share of their pixels.
TEST(SymbolLibrary, EverySymbolLooksDifferentFromEveryOther) {
  const auto& symbols = allSymbols();
  QList<QImage> thumbs;
  for (const SymbolDef& def : symbols)
    thumbs.append(renderSymbolImage(def.id, 48, 48, QRectF(0, 0, 48, 48))
                      .convertToFormat(QImage::Format_Grayscale8));
  for (qsizetype a = 0; a < thumbs.size(); ++a) {
    for (qsizetype b = a + 1; b < thumbs.size(); ++b) {
      int differing = 0;
      for (int y = 0; y < 48; ++y) {
        const uchar* ra = thumbs[a].constScanLine(y);
        const uchar* rb = thumbs[b].constScanLine(y);
        // Levels more than 96 apart count as a difference, so slight anti-aliasing changes are
        // ignored.
        for (int x = 0; x < 48; ++x) differing += std::abs(int(ra[x]) - int(rb[x])) > 96;
      }
      // Each unordered pair is compared once, and more than 20 of its 2304 pixels must differ.
      EXPECT_GT(differing, 20) << symbols[a].id.toStdString() << " vs "
                               << symbols[b].id.toStdString();
    }
  }
}

TEST(SymbolDrawing, RedPartsKeepTheirRedAndTheRestTakesTheColour) {
  const QImage image = renderSymbolImage(QStringLiteral("age-0-3"), 200, 200,
                                         QRectF(0, 0, 200, 200), QColor(0, 0, 255));
  // Left edge of the ring, and the centre of the face's outline at its top.
  EXPECT_EQ(image.pixel(10, 100), QColor(QStringLiteral("#d01212")).rgb());
  // Exact equality means both sampled pixels must be fully covered by one colour.
  EXPECT_EQ(image.pixel(100, 66), QColor(0, 0, 255).rgb());
}

TEST(SymbolDrawing, ScalesUniformlyAndCentresInAWiderBox) {
  // A 100 × 100 mark in a 300 × 100 box occupies the middle third.
  const QImage image =
      renderSymbolImage(QStringLiteral("class2"), 300, 100, QRectF(0, 0, 300, 100));
  int minX = 300;
  int maxX = -1;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 300; ++x)
      if (isInk(image.pixel(x, y))) minX = std::min(minX, x), maxX = std::max(maxX, x);
  // The scale is min(300/100, 100/100) = 1, so the 100-wide design is centred at x 100 to 199. Ink
  // at 104 to 195 leaves the mark's own margin inside that span.
  EXPECT_NEAR(minX, 104, 1);
  EXPECT_NEAR(maxX, 195, 1);
}

TEST(SymbolDrawing, EvenOddPartLeavesTheJarHollow) {
  // The jar of the opened-jar mark is two rounded rectangles filled even-odd.
  const QImage image = renderSymbolImage(QStringLiteral("pao"), 100, 100, QRectF(0, 0, 100, 100));
  // (50, 65) must stay unpainted where the inner outline cancels the outer one, while (50, 86)
  // must be ink.
  EXPECT_FALSE(isInk(image.pixel(50, 65)));
  EXPECT_TRUE(isInk(image.pixel(50, 86)));
}

TEST(SymbolDrawing, UnknownIdDrawsADashedGreyBox) {
  const QImage image =
      renderSymbolImage(QStringLiteral("no-such-mark"), 40, 40, QRectF(0, 0, 40, 40));
  int grey = 0;
  int white = 0;
  for (int x = 0; x < 40; ++x) {
    const QRgb p = image.pixel(x, 0);
    // "Grey" is anything darker than 200 and "white" only pure white, so anti-aliased pixels may
    // count as neither.
    if (qGray(p) < 200) ++grey;
    if (p == qRgb(255, 255, 255)) ++white;
  }
  EXPECT_GE(grey, 12);   // dashes ...
  EXPECT_GE(white, 12);  // ... and the gaps between them
  // The centre stays white because the box is only outlined.
  EXPECT_EQ(image.pixel(20, 20), qRgb(255, 255, 255));
  // Dark enough to print in 1-bit output.
  EXPECT_LT(qGray(image.pixel(1, 0)), 160);
}

TEST(SymbolLibrary, AspectRatioIsOneForAnUnknownId) {
  // ce's 214 × 100 design box gives 2.14. An unknown id falls back to a square.
  EXPECT_DOUBLE_EQ(symbolAspect(QStringLiteral("ce")), 2.14);
  EXPECT_DOUBLE_EQ(symbolAspect(QStringLiteral("nope")), 1);
  EXPECT_EQ(getSymbol(QStringLiteral("nope")), nullptr);
}

TEST(SymbolLibrary, CaptionsAndNotes) {
  const SymbolDef* lot = getSymbol(QStringLiteral("lot"));
  ASSERT_TRUE(lot && lot->caption);
  EXPECT_EQ(lot->caption->name, QStringLiteral("批号"));
  // The caption's text is a placeholder, and sample is the default value it supplies.
  EXPECT_EQ(lot->caption->text, QStringLiteral("{{批号}}"));
  EXPECT_EQ(lot->caption->sample, QStringLiteral("B20261024"));
  EXPECT_EQ(lot->caption->w, 22);
  const SymbolDef* temp = getSymbol(QStringLiteral("temp"));
  ASSERT_TRUE(temp && temp->caption);
  EXPECT_EQ(temp->caption->text, QStringLiteral("10–30℃"));
  // temp's caption is fixed text, so it has no sample.
  EXPECT_TRUE(temp->caption->sample.isEmpty());
  EXPECT_FALSE(getSymbol(QStringLiteral("ce"))->caption);
  EXPECT_EQ(getSymbol(QStringLiteral("stack-limit"))->note,
            QStringLiteral("层数写在旁边，按实际限堆修改。"));
}

// ids lists the expected results in library order.
struct SearchCase {
  const char* query;
  QStringList ids;
};

TEST(SymbolSearch, FindsByNameIdAndAliasInLibraryOrder) {
  // Queries are trimmed and ignore case ("  LOT " finds lot), and blank queries find nothing.
  // "3c", "沙漏" and "雨伞" occur in neither id nor name, so they can only match through aliases.
  const SearchCase cases[] = {
      {"lot", {QStringLiteral("lot")}},
      {"  LOT ", {QStringLiteral("lot")}},
      {"沙漏", {QStringLiteral("expiry"), QStringLiteral("best-before")}},
      {"3c", {QStringLiteral("ccc")}},
      {"efup", {QStringLiteral("efup"), QStringLiteral("efup-10"), QStringLiteral("efup-20")}},
      {"电池", {QStringLiteral("battery"), QStringLiteral("battery-pb")}},
      {"熨烫",
       {QStringLiteral("iron-1"), QStringLiteral("iron-2"), QStringLiteral("iron-3"),
        QStringLiteral("iron-no")}},
      {"pet", {QStringLiteral("resin-1")}},
      {"雨伞", {QStringLiteral("keep-dry")}},
      {"", {}},
      {"   ", {}},
      {"no such thing", {}},
  };
  for (const SearchCase& c : cases) {
    QStringList found;
    for (const SymbolDef* def : searchSymbols(QString::fromUtf8(c.query))) found.append(def->id);
    EXPECT_EQ(found, c.ids) << c.query;
  }
}

}  // namespace
}  // namespace kestrel::render
