// Inserting and replacing library symbols through the document store.
#include "render/symbol_operations.h"
#include "document/document_store.h"
#include "document/element_factory.h"

#include <gtest/gtest.h>

namespace kestrel::render {
namespace {

using document::DocumentStore;
using document::Json;
using document::LabelElement;

// Exercises insertSymbol, planSymbolInsertion and replaceSymbol on a DocumentStore that starts
// from a fresh template. Insertion places the symbol at (2, 2) with its default height and a width
// from its aspect ratio. It can add a caption text element to the right and seed the caption's
// variable default, all as one undoable step that also selects the new elements. Planning returns
// elements and defaults without touching the template. Replacement swaps the symbol id, keeps the
// height and recomputes the width, renaming the element only when it carries the old symbol's name
// or the old id is unknown.
TEST(SymbolInsert, LotComesWithItsCaptionAndSampleDefaultInOneStep) {
  DocumentStore store(document::newTemplate(60, 40));
  ASSERT_TRUE(insertSymbol(store, QStringLiteral("lot"), true));
  const auto& elements = store.current().elements;
  ASSERT_EQ(elements.size(), 2);
  const LabelElement& symbol = elements[0];
  ASSERT_TRUE(symbol.symbol());
  EXPECT_EQ(symbol.symbol()->symbolId, QStringLiteral("lot"));
  EXPECT_EQ(symbol.symbol()->color, QStringLiteral("#000000"));
  EXPECT_EQ(symbol.name, QStringLiteral("批号"));
  EXPECT_DOUBLE_EQ(symbol.x, 2);
  EXPECT_DOUBLE_EQ(symbol.y, 2);
  // Width is height × aspect, rounded to hundredths: 6 × 188.52 / 98 = 11.542 gives 11.54.
  EXPECT_DOUBLE_EQ(symbol.w, 11.54);
  EXPECT_DOUBLE_EQ(symbol.h, 6);

  const LabelElement& caption = elements[1];
  ASSERT_TRUE(caption.text());
  EXPECT_EQ(caption.name, QStringLiteral("批号"));
  // The caption starts 1.2 mm right of the symbol: 2 + 11.54 + 1.2 = 14.74.
  EXPECT_DOUBLE_EQ(caption.x, 14.74);
  EXPECT_DOUBLE_EQ(caption.y, 2);
  EXPECT_DOUBLE_EQ(caption.w, 22);
  EXPECT_DOUBLE_EQ(caption.h, 6);
  // A 6 mm symbol gets 8.4; the geometry cases below show taller symbols stopping at 11.
  EXPECT_DOUBLE_EQ(caption.text()->fontSize, 8.4);
  EXPECT_EQ(caption.text()->text, QStringLiteral("{{批号}}"));
  EXPECT_EQ(caption.text()->vAlign, QStringLiteral("middle"));
  EXPECT_EQ(store.current().variableDefaults.value(QStringLiteral("批号")),
            QStringLiteral("B20261024"));

  // Symbol and caption are selected in the order they were added.
  EXPECT_EQ(store.selection(), (QStringList{symbol.id, caption.id}));
  // One undo removes both elements and the added default, so the insertion was a single step.
  store.undo();
  EXPECT_TRUE(store.current().elements.isEmpty());
  EXPECT_FALSE(store.current().variableDefaults.contains(QStringLiteral("批号")));
}

TEST(SymbolInsert, AnExistingDefaultIsKept) {
  DocumentStore store(document::newTemplate(60, 40));
  // A default set beforehand must not be overwritten by the caption's sample B20261024.
  store.setVariableDefault(QStringLiteral("批号"), QStringLiteral("A1"));
  ASSERT_TRUE(insertSymbol(store, QStringLiteral("lot"), true));
  EXPECT_EQ(store.current().variableDefaults.value(QStringLiteral("批号")), QStringLiteral("A1"));
}

struct CaptionCase {
  const char* id;
  bool withCaption;
  qsizetype elements;
  const char* captionText;  // null when no caption is expected
  double captionX;
  double captionY;
  double captionH;
  double fontSize;
};

TEST(SymbolInsert, CaptionGeometryFollowsTheSymbol) {
  // Caption x follows the same 2 + width + 1.2 rule: temp 2 + 7 + 1.2 = 10.2, and ec-rep 2 + 21.21
  // + 1.2 = 24.41. lot without a caption and ce, which has none, each give one element.
  const CaptionCase cases[] = {
      // 10 mm high, 7 mm wide: e = 10, font capped at 11 pt; no variable default.
      {"temp", true, 2, "10–30℃", 10.2, 2, 10, 11},
      // 6 mm high, 21.21 mm wide.
      {"ec-rep", true, 2, "{{欧代}}", 24.41, 2, 6, 8.4},
      // 9 mm high and square; a caption without a placeholder.
      {"pao", true, 2, "12M", 12.2, 2, 9, 11},
      {"lot", false, 1, nullptr, 0, 0, 0, 0},
      {"ce", true, 1, nullptr, 0, 0, 0, 0},
  };
  for (const CaptionCase& c : cases) {
    SCOPED_TRACE(c.id);
    DocumentStore store(document::newTemplate(60, 40));
    ASSERT_TRUE(insertSymbol(store, QString::fromUtf8(c.id), c.withCaption));
    const auto& elements = store.current().elements;
    ASSERT_EQ(elements.size(), c.elements);
    // Cases without a caption stop after the element count.
    if (!c.captionText) continue;
    const LabelElement& caption = elements[1];
    EXPECT_EQ(caption.text()->text, QString::fromUtf8(c.captionText));
    EXPECT_DOUBLE_EQ(caption.x, c.captionX);
    EXPECT_DOUBLE_EQ(caption.y, c.captionY);
    EXPECT_DOUBLE_EQ(caption.h, c.captionH);
    EXPECT_DOUBLE_EQ(caption.text()->fontSize, c.fontSize);
  }
}

TEST(SymbolInsert, PlanLeavesTheTemplateAlone) {
  const auto tpl = document::newTemplate();
  const auto plan = planSymbolInsertion(tpl, QStringLiteral("sn"), true);
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->elements.size(), 2);
  // sn's sample SN0001 appears under 序列号 only in the plan; the template keeps no elements.
  EXPECT_EQ(plan->sampleDefaults.value(QStringLiteral("序列号")), QStringLiteral("SN0001"));
  EXPECT_TRUE(tpl.elements.isEmpty());
  // An unknown id gives an empty plan.
  EXPECT_FALSE(planSymbolInsertion(tpl, QStringLiteral("nope"), true));
}

TEST(SymbolInsert, NamesAreMadeUniqueAndTemperatureBringsNoDefault) {
  DocumentStore store(document::newTemplate(60, 40));
  ASSERT_TRUE(insertSymbol(store, QStringLiteral("temp"), true));
  ASSERT_TRUE(insertSymbol(store, QStringLiteral("temp"), true));
  const auto& elements = store.current().elements;
  ASSERT_EQ(elements.size(), 4);
  // The second pair's names collide with the first, so each gets "2" appended. temp's caption has
  // no placeholder, so no default is added.
  EXPECT_EQ(elements[2].name, QStringLiteral("温度范围2"));
  EXPECT_EQ(elements[3].name, QStringLiteral("温度2"));
  EXPECT_TRUE(store.current().variableDefaults.isEmpty());
}

TEST(SymbolInsert, UnknownIdChangesNothing) {
  DocumentStore store(document::newTemplate(60, 40));
  EXPECT_FALSE(insertSymbol(store, QStringLiteral("no-such-mark"), true));
  EXPECT_TRUE(store.current().elements.isEmpty());
  // A refused insert leaves no undo history.
  EXPECT_FALSE(store.canUndo());
}

// Builds a Symbol element directly from JSON so replacement can start from any id, name and
// height, including ids the library lacks.
LabelElement symbolElement(const QString& id, const QString& name, double h) {
  return document::makeElement(
      document::ElementType::Symbol,
      Json{{"symbolId", id.toStdString()}, {"name", name.toStdString()}, {"h", h}});
}

struct ReplaceCase {
  const char* fromId;
  const char* name;
  const char* toId;
  double expectedW;
  const char* expectedName;
};

TEST(SymbolReplace, KeepsHeightAndRenamesOnlyDefaultNames) {
  const ReplaceCase cases[] = {
      {"ce", "CE", "ukca", 22.5, "UKCA"},
      {"ce", "我的标志", "ukca", 22.5, "我的标志"},
      {"lot", "批号", "arrow-up", 3.84, "箭头向上"},
      // An id from another library version: the element takes the new name.
      {"gone", "旧符号", "weee", 8, "废弃电器"},
  };
  for (const ReplaceCase& c : cases) {
    SCOPED_TRACE(c.toId);
    // Heights are lot's default 6 mm and 8 otherwise. Widths then follow: 8 × 360 / 128 = 22.5 for
    // ukca, 6 × 64 / 100 = 3.84 for arrow-up, and 8 for the square weee.
    const double h = QString::fromUtf8(c.fromId) == u"lot" ? 6 : 8;
    DocumentStore store(document::newTemplate(60, 40));
    const LabelElement element =
        symbolElement(QString::fromUtf8(c.fromId), QString::fromUtf8(c.name), h);
    store.addElement(element);
    ASSERT_TRUE(replaceSymbol(store, element.id, QString::fromUtf8(c.toId)));
    const LabelElement* after = store.current().findElement(element.id);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->symbol()->symbolId, QString::fromUtf8(c.toId));
    EXPECT_DOUBLE_EQ(after->h, h);
    EXPECT_DOUBLE_EQ(after->w, c.expectedW);
    EXPECT_EQ(after->name, QString::fromUtf8(c.expectedName));
  }
}

TEST(SymbolReplace, LeavesCaptionsAndRefusesUnknownTargets) {
  DocumentStore store(document::newTemplate(60, 40));
  ASSERT_TRUE(insertSymbol(store, QStringLiteral("lot"), true));
  const auto before = store.current();
  const QString symbolId = before.elements[0].id;
  const QString captionId = before.elements[1].id;
  EXPECT_FALSE(replaceSymbol(store, symbolId, QStringLiteral("no-such-mark")));
  // The caption is a text element, so it cannot take a symbol id.
  EXPECT_FALSE(replaceSymbol(store, captionId, QStringLiteral("sn")));  // not a symbol
  // Both refusals left the document exactly as it was.
  EXPECT_EQ(store.current(), before);
  ASSERT_TRUE(replaceSymbol(store, symbolId, QStringLiteral("sn")));
  // Replacing the symbol leaves its caption untouched.
  EXPECT_EQ(*store.current().findElement(captionId), before.elements[1]);
  // sn at lot's 6 mm: 6 × 130.24 / 98 = 7.974, which gives 7.97.
  EXPECT_DOUBLE_EQ(store.current().findElement(symbolId)->w, 7.97);
}

}  // namespace
}  // namespace kestrel::render
