// Automatic column matching, name similarity and the data variables of a template.
#include "data/column_matching.h"
#include "data/data_variables.h"
#include "document/element_factory.h"

#include <gtest/gtest.h>

using namespace kestrel::data;
using namespace kestrel::document;
using namespace Qt::StringLiterals;

// Equal names after normalisation score 1; "Lot_No" and "lot no" count as equal. An empty name
// scores 0. When one name contains the other, the score is 0.85 × shorter / longer + 0.1, so 品名 in
// 产品名称 gives 0.85 × 2/4 + 0.1 = 0.525. Otherwise it is the Dice score over character pairs. 生产日期
// and 生产批次 share one of three pairs each, giving 2 × 1/6. For aaa and aab, the multiset {aa, aa}
// matches {aa, ab} once, giving 2/4.
TEST(ColumnMatching, Similarity) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    double score;
  };
  const Case cases[] = {
      {u"品名", u"品名", 1},
      {u"Lot_No", u"lot no", 1},
      {u"", u"品名", 0},
      {u"品名", u"产品名称", 0.85 * 2 / 4 + 0.1},  // containment
      {u"生产日期", u"生产批次", 2.0 * 1 / 6},     // one common pair of three each
      {u"a", u"ab", 0.85 * 1 / 2 + 0.1},
      {u"x", u"y", 0},
      {u"aaa", u"aab", 2.0 * 1 / 4},  // multiset: aa,aa vs aa,ab
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.a).toStdString() + " / " +
                 QString::fromUtf16(c.b).toStdString());
    // EXPECT_DOUBLE_EQ tolerates a few ULPs, so results computed by division still match these
    // literal fractions.
    EXPECT_DOUBLE_EQ(nameSimilarity(QString::fromUtf16(c.a), QString::fromUtf16(c.b)), c.score);
  }
}

TEST(ColumnMatching, Cases) {
  struct Case {
    const char* what;
    QStringList variables;
    QStringList columns;
    StringMap mapping;
  };
  // The mapping goes from variable to column and keeps the column text as written (" 批号 " with its
  // spaces). A pair must score at least 0.5. Each column is used at most once, and on a tie the
  // earlier column wins.
  const Case cases[] = {
      {"synonyms tie: the earlier column wins",
       {u"品名"_s},
       {u"名称"_s, u"产品名称"_s},
       {{u"品名"_s, u"名称"_s}}},
      {"exact after normalisation",
       {u"批号"_s},
       {u"批次"_s, u" 批号 "_s},
       {{u"批号"_s, u" 批号 "_s}}},
      {"nothing scores 0.5", {u"重量"_s, u"品名"_s}, {u"颜色"_s}, {}},
      {"a column is taken once", {u"品名"_s, u"名称"_s}, {u"名称"_s}, {{u"名称"_s, u"名称"_s}}},
      {"reverse synonym scores 0.9", {u"名称"_s}, {u"品名"_s}, {{u"名称"_s, u"品名"_s}}},
      {"english synonyms",
       {u"条码"_s, u"有效期"_s, u"数量"_s},
       {u"Qty"_s, u"EAN"_s, u"Expiry Date"_s},
       {{u"条码"_s, u"EAN"_s}, {u"有效期"_s, u"Expiry Date"_s}, {u"数量"_s, u"Qty"_s}}},
      {"containment",
       {u"生产日期"_s},
       {u"生产日期(年月日)"_s},
       {{u"生产日期"_s, u"生产日期(年月日)"_s}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(autoMatchColumns(c.variables, c.columns), c.mapping);
  }
}

// Variables are listed by first appearance. Inline {{= …}} expressions contribute the names they
// use. Formula names (总价), counter names (流水), 今天 and 序号 are left out. Formula inputs (折扣), showIf
// references (库存) and a counter's resetBy column (批号) are added after the element texts, and
// duplicates such as 品名 and 单价 appear once.
TEST(DataVariables, OrderAndExclusions) {
  LabelTemplate tpl;
  LabelElement a =
      makeElement(ElementType::Text,
                  Json{{"text", "{{品名}} {{今天}} {{总价}} {{= 单价 * 数量}} {{序号}} {{流水}}"}});
  LabelElement b = makeElement(ElementType::Barcode, Json{{"value", "{{条码}}{{品名}}"}});
  b.showIf = u"[库存] > 0"_s;
  const LabelElement c = makeElement(ElementType::Line, Json::object());
  tpl.elements = {a, b, c};
  tpl.formulas = {Formula{u"总价"_s, u"单价 * 折扣"_s, {}, {}}};
  Counter counter;
  counter.name = u"流水"_s;
  counter.resetBy = u"批号"_s;
  tpl.counters = {counter};
  EXPECT_EQ(dataVariables(tpl), (QStringList{u"品名"_s, u"单价"_s, u"数量"_s, u"条码"_s, u"折扣"_s,
                                             u"库存"_s, u"批号"_s}));
}
