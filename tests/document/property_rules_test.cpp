// The properties panel's geometry and picture rules: which kinds keep their proportions when
// one side is typed, line thickness, circles, and how sharp a picture prints.
#include "document/property_rules.h"
#include "document/element_factory.h"

#include <gtest/gtest.h>

using namespace kestrel::document;
using namespace Qt::StringLiterals;

namespace {

// Puts w and h into the extra options before makeElement, so each case states the element's
// current size in one call.
LabelElement element(ElementType type, double w, double h, Json more = Json::object()) {
  more["w"] = w;
  more["h"] = h;
  return makeElement(type, more);
}

struct SizeCase {
  const char* name;
  LabelElement element;
  bool width;  // the width is typed, else the height
  double value;
  // The width-to-height ratio of the symbol's drawing, when it is known. A height of 0.5 of a 1.5
  // ratio is written as 1.5.
  std::optional<double> symbolAspect;
  // The exact patch expected. It lists only the keys whose values change, so an unchanged size
  // gives an empty object.
  Json expected;
};

TEST(PropertyRules, TypedSizeFollowsEachKindsRule) {
  // Worked examples: an image of 10 × 5 keeps 2:1, so width 20 gives h 10 and height 2 gives w 4.
  // A circle changes both sides, and a QR code keeps its square. PDF417, linear codes and free
  // ellipses change one side only. A symbol with ratio 1.5 typed to height 10 gives w 15, and an
  // unknown symbol uses its current 9:3. For the image of 3 × 1 at height 1.111, the width 3.333
  // is rounded to 3.33.
  const SizeCase cases[] = {
      {"image keeping its aspect: width sets height", element(ElementType::Image, 10, 5), true, 20,
       std::nullopt, Json{{"w", 20}, {"h", 10}}},
      {"image keeping its aspect: height sets width", element(ElementType::Image, 10, 5), false, 2,
       std::nullopt, Json{{"w", 4}, {"h", 2}}},
      {"image without aspect: only the width",
       element(ElementType::Image, 10, 5, Json{{"keepAspect", false}}), true, 20, std::nullopt,
       Json{{"w", 20}}},
      {"circle: both sides", element(ElementType::Ellipse, 14, 14), true, 9, std::nullopt,
       Json{{"w", 9}, {"h", 9}}},
      {"ellipse: one side", element(ElementType::Ellipse, 14, 10, Json{{"circle", false}}), false,
       6, std::nullopt, Json{{"h", 6}}},
      {"QR keeps its ratio", element(ElementType::Barcode, 15, 15, Json{{"kind", "qrcode"}}), true,
       20, std::nullopt, Json{{"w", 20}, {"h", 20}}},
      {"PDF417 does not", element(ElementType::Barcode, 40, 12, Json{{"kind", "pdf417"}}), true, 20,
       std::nullopt, Json{{"w", 20}}},
      {"bar code does not", element(ElementType::Barcode, 40, 12), false, 20, std::nullopt,
       Json{{"h", 20}}},
      {"symbol uses its drawing's ratio", element(ElementType::Symbol, 8, 8), true, 12, 1.5,
       Json{{"w", 12}}},  // 12 / 1.5 is the height it already has
      {"symbol height with its ratio", element(ElementType::Symbol, 8, 8), false, 10, 1.5,
       Json{{"w", 15}, {"h", 10}}},
      {"unknown symbol keeps the current ratio", element(ElementType::Symbol, 9, 3), true, 6,
       std::nullopt, Json{{"w", 6}, {"h", 2}}},
      {"derived side rounded to 0.01", element(ElementType::Image, 3, 1), false, 1.111,
       std::nullopt, Json{{"w", 3.33}, {"h", 1.111}}},
      {"rectangle: nothing when unchanged", element(ElementType::Rect, 30, 15), true, 30,
       std::nullopt, Json::object()},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Json patch = c.width ? widthPatch(c.element, c.value, c.symbolAspect)
                               : heightPatch(c.element, c.value, c.symbolAspect);
    EXPECT_EQ(patch, c.expected) << patch.dump();
  }
}

TEST(PropertyRules, LineThicknessIsItsHeightAndCirclesAreSquare) {
  const LabelElement line = makeElement(ElementType::Line);
  // Setting the thickness also sets h to the same 0.8, so the line's box follows its stroke. A
  // value of 0.3 returns an empty patch, so a new line already has that thickness.
  EXPECT_EQ(lineThicknessPatch(line, 0.8), (Json{{"strokeWidth", 0.8}, {"h", 0.8}}));
  EXPECT_TRUE(lineThicknessPatch(line, 0.3).empty());

  const LabelElement oval = element(ElementType::Ellipse, 20, 10, Json{{"circle", false}});
  // Making the 20 × 10 oval a circle sets h to its width, 20. Turning circle off changes no size.
  // Asking for a circle that already is one gives nothing.
  EXPECT_EQ(circlePatch(oval, true), (Json{{"circle", true}, {"h", 20}}));
  const LabelElement circle = element(ElementType::Ellipse, 20, 20);
  EXPECT_EQ(circlePatch(circle, false), (Json{{"circle", false}}));
  EXPECT_TRUE(circlePatch(circle, true).empty());
}

TEST(PropertyRules, SharpnessFromPixelsPerInchAtTheElementsSize) {
  struct Case {
    double naturalW, naturalH, w, h;
    int dpi;
    SharpnessLevel level;
    double maxW, maxH;
  };
  // dpi is pixels divided by millimetres over 25.4, taking the smaller direction: 600 px over 50.8
  // mm (2 in) is 300. From 200 up is Ok, 150 to 199 is Soft, and below 150 is Bad. The max sizes
  // are pixels / 300 × 25.4 rounded to 0.1 mm; for example, 400 px gives 33.87, so 33.9. In the
  // last case the width gives 1000 dpi and the height 100, so 100 decides.
  const Case cases[] = {
      {600, 300, 50.8, 25.4, 300, SharpnessLevel::Ok, 50.8, 25.4},
      {400, 400, 50.8, 50.8, 200, SharpnessLevel::Ok, 33.9, 33.9},
      {398, 400, 50.8, 50.8, 199, SharpnessLevel::Soft, 33.7, 33.9},
      {300, 300, 50.8, 50.8, 150, SharpnessLevel::Soft, 25.4, 25.4},
      {298, 300, 50.8, 50.8, 149, SharpnessLevel::Bad, 25.2, 25.4},
      // The narrower direction decides.
      {1000, 100, 25.4, 25.4, 100, SharpnessLevel::Bad, 84.7, 8.5},
  };
  for (const Case& c : cases) {
    const auto s = pictureSharpness(c.naturalW, c.naturalH, c.w, c.h);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->dpi, c.dpi) << c.naturalW;
    EXPECT_EQ(s->level, c.level) << c.naturalW;
    EXPECT_DOUBLE_EQ(s->maxWidthMm, c.maxW) << c.naturalW;
    EXPECT_DOUBLE_EQ(s->maxHeightMm, c.maxH) << c.naturalW;
  }
  // A zero element side or a zero pixel count gives no result instead of a dpi.
  EXPECT_FALSE(pictureSharpness(100, 100, 0, 10).has_value());
  EXPECT_FALSE(pictureSharpness(0, 100, 10, 10).has_value());
}

TEST(PropertyRules, ShrinkingToASharpSizeKeepsTheProportions) {
  // 300 × 150 px shown 50.8 × 25.4 mm prints at 150 dpi; 300 dpi allows 25.4 × 12.7 mm.
  const LabelElement image = element(ElementType::Image, 50.8, 25.4,
                                     Json{{"src", "data:,"}, {"naturalW", 300}, {"naturalH", 150}});
  EXPECT_EQ(shrinkToSharpPatch(image), (Json{{"w", 25.4}, {"h", 12.7}}));
  // A rectangle has no pixel size, so nothing is shrunk.
  EXPECT_TRUE(shrinkToSharpPatch(makeElement(ElementType::Rect)).empty());
}

TEST(PropertyRules, ReplacingThePictureTakesItsProportionsAndClearsTheInk) {
  const LabelElement image =
      element(ElementType::Image, 20, 20, Json{{"ink", "#ffffff"}, {"name", "图片"}});
  const Json patch =
      pictureReplacementPatch(image, u"data:image/png;base64,AA"_s, 300, 100, u"logo"_s);
  EXPECT_EQ(patch["src"], "data:image/png;base64,AA");
  EXPECT_EQ(patch["naturalW"], 300);
  EXPECT_EQ(patch["naturalH"], 100);
  EXPECT_EQ(patch["h"], 6.67);
  EXPECT_TRUE(patch["ink"].is_null());
  EXPECT_EQ(patch["name"], "logo");
  EXPECT_FALSE(pictureReplacementPatch(image, u"x"_s, 300, 100).contains("name"));
  // A zero pixel width gives no ratio, so no height is derived.
  EXPECT_EQ(heightForPicture(20, 0, 100), std::nullopt);
}

}  // namespace
