// Symbol path text and the primitive shapes written as path text.
#include "render/symbol_path.h"
#include "render/block_font.h"
#include "render/symbol_shapes.h"

#include <gtest/gtest.h>

namespace kestrel::render {
namespace {

QPainterPath parsed(const QString& text) {
  const auto result = parseSymbolPath(text);
  EXPECT_TRUE(result.path) << text.toStdString() << ": " << result.error.message.toStdString();
  return result.path.value_or(QPainterPath());
}

void expectRect(const QRectF& actual, const QRectF& expected) {
  EXPECT_NEAR(actual.left(), expected.left(), 0.01);
  EXPECT_NEAR(actual.top(), expected.top(), 0.01);
  EXPECT_NEAR(actual.right(), expected.right(), 0.01);
  EXPECT_NEAR(actual.bottom(), expected.bottom(), 0.01);
}

TEST(SymbolPath, ParsesLinesAndArcs) {
  struct Case {
    const char* text;
    QRectF bounds;
  };
  const Case cases[] = {
      {"M10 20 L30 20 L30 40 Z", {10, 20, 20, 20}},
      {"M10 20 H50 V60 H10 Z", {10, 20, 40, 40}},
      {"M 0 0 10 0 10 10", {0, 0, 10, 10}},  // pairs after M continue as lines
      {"M0 50 A50 50 0 0 1 100 50 A50 50 0 0 1 0 50 Z", {0, 0, 100, 100}},
      // A quarter arc, then the radius grows when it cannot reach the end point.
      {"M0 10 A10 10 0 0 1 10 0 L10 10 Z", {0, 0, 10, 10}},
      {"M0 0 A1 1 0 0 1 20 0 Z", {0, -10, 20, 10}},
      {"M1.5,2.25 L-3e1 2 L4 -5 Z", {-30, -5, 34, 7.25}},
  };
  for (const Case& c : cases)
    expectRect(parsed(QString::fromUtf8(c.text)).boundingRect(), c.bounds);
}

TEST(SymbolPath, RejectsMalformedText) {
  for (const char* text :
       {"L1 2", "M1", "M0 0 A5 5 0 2 1 10 0", "M0 0 Q1 2 3 4", "M0 0 L1 x", "5 5", "M0 0 Z 1 2"}) {
    const auto result = parseSymbolPath(QString::fromUtf8(text));
    EXPECT_FALSE(result.path) << text;
    EXPECT_FALSE(result.error.message.isEmpty()) << text;
  }
}

TEST(SymbolShapes, NumbersAreRoundedToTwoDecimals) {
  EXPECT_EQ(pathNumber(1.0 / 3), QStringLiteral("0.33"));
  EXPECT_EQ(pathNumber(100), QStringLiteral("100"));
  EXPECT_EQ(pathNumber(2.5), QStringLiteral("2.5"));
  EXPECT_EQ(pathNumber(-0.001), QStringLiteral("0"));
  EXPECT_EQ(pathNumber(-12.345), QStringLiteral("-12.35"));
}

// Holes come from opposite winding under the non-zero rule.
TEST(SymbolShapes, ReversedShapesPunchHoles) {
  struct Probe {
    QPointF point;
    bool filled;
  };
  auto check = [](SymbolShapes& s, std::initializer_list<Probe> probes) {
    const QString text = s.take();
    QPainterPath path = parsed(text);
    path.setFillRule(Qt::WindingFill);
    for (const Probe& p : probes)
      EXPECT_EQ(path.contains(p.point), p.filled)
          << text.toStdString() << " at " << p.point.x() << "," << p.point.y();
  };
  SymbolShapes s;
  s.ring(50, 50, 40, 10);
  check(s, {{{50, 50}, false}, {{15, 50}, true}, {{50, 88}, true}, {{5, 50}, false}});
  s.frame(0, 0, 100, 60, 8);
  check(s, {{{50, 30}, false}, {{4, 30}, true}, {{50, 56}, true}});
  s.arcBand(50, 50, 40, 20, 0, 90);  // the lower-right quarter on the page
  check(s, {{{70, 70}, true}, {{30, 70}, false}, {{70, 30}, false}, {{55, 55}, false}});
  s.arcBand(50, 50, 40, 20, 180, 270);  // large arc: everything but the lower-left quarter
  check(s, {{{30, 30}, true}, {{70, 70}, true}, {{30, 70}, false}});
  s.bar(10, 10, 90, 10, 10);
  check(s, {{{50, 14}, true}, {{50, 16}, false}, {{7, 10}, true}, {{93, 10}, true}});
  s.stroke({{10, 50}, {50, 10}, {90, 50}}, 8);
  check(s, {{{50, 12}, true}, {{50, 30}, false}, {{30, 30}, true}});
  s.roundRect(0, 0, 40, 40, 10);
  check(s, {{{20, 20}, true}, {{1, 1}, false}, {{39, 20}, true}});
  // A square minus a reversed smaller square, and the stroke of a closed loop.
  s.rect(0, 0, 10, 10);
  s.rect(2, 2, 6, 6, true);
  check(s, {{{5, 5}, false}, {{1, 5}, true}});
}

TEST(SymbolShapes, WaveRunsThroughItsPoints) {
  SymbolShapes s;
  s.wave(0, 50, 100, 20, 4);
  const QRectF bounds = parsed(s.take()).boundingRect();
  EXPECT_NEAR(bounds.left(), -2, 0.01);
  EXPECT_NEAR(bounds.right(), 102, 0.01);
  EXPECT_NEAR(bounds.top(), 28, 0.1);
  EXPECT_NEAR(bounds.bottom(), 72, 0.1);
}

TEST(BlockFont, WidthsFollowTheAdvanceRule) {
  EXPECT_DOUBLE_EQ(blockTextWidth(QStringLiteral("H"), 100), 68);
  EXPECT_DOUBLE_EQ(blockTextWidth(QStringLiteral("LOT"), 62), 152.52);
  // A character the font lacks advances like a space.
  EXPECT_DOUBLE_EQ(blockTextWidth(QStringLiteral("A?B"), 100), 76 + 36 + 64 + 24);
  EXPECT_DOUBLE_EQ(blockTextWidth(QString(), 100), 0);
}

TEST(BlockFont, GlyphsStayInTheirCells) {
  // Every glyph lies within its advance and the cap height (R's leg excepted by design).
  const QString glyphs = QStringLiteral("ABCDEFGHIKLMNOPSTUVWXYZ0123456789e");
  for (const QChar c : glyphs) {
    SymbolShapes s;
    blockText(s, QString(c), 0, 0, 100);
    const QRectF bounds = parsed(s.take()).boundingRect();
    SCOPED_TRACE(QString(c).toStdString());
    EXPECT_GE(bounds.left(), -0.01);
    EXPECT_GE(bounds.top(), -0.01);
    EXPECT_LE(bounds.right(), blockGlyphWidth(c) + 0.01);
    EXPECT_LE(bounds.bottom(), 100.01);
    EXPECT_GT(bounds.width(), 0);
  }
}

}  // namespace
}  // namespace kestrel::render
