// The picker's tables and rules: categories, suggestions, the whole-label rule, the placing
// height, where imports go, dropped files and the picker's texts.
#include "import/picture_catalog.h"

#include <gtest/gtest.h>

using namespace kestrel;
using namespace kestrel::import;
using namespace Qt::StringLiterals;

namespace {

// The category order is compared as a whole list, so adding or moving a category changes this
// test. saveableCategories returns pointers, and the expected list leaves out ghs and transport.
TEST(PictureCatalog, CategoriesInOrderWithTheirSuggestions) {
  QStringList ids;
  for (const auto& c : pictureCategories()) ids.append(c.id);
  EXPECT_EQ(ids, (QStringList{u"ghs"_s, u"transport"_s, u"cert"_s, u"official"_s, u"license"_s,
                              u"mine"_s}));
  QStringList saveable;
  for (const auto* c : saveableCategories()) saveable.append(c->id);
  EXPECT_EQ(saveable, (QStringList{u"cert"_s, u"official"_s, u"license"_s, u"mine"_s}));
  // Every suggestion a category names exists.
  int suggestions = 0;
  for (const auto& c : pictureCategories()) {
    // suggestionsOf resolves the names a category lists. A count below c.suggestions.size() would
    // mean a listed name has no matching suggestion.
    EXPECT_EQ(suggestionsOf(c.id).size(), c.suggestions.size()) << c.id.toStdString();
    suggestions += int(c.suggestions.size());
  }
  // Both the sum over all categories and the flat table are expected to hold 19 suggestions.
  EXPECT_EQ(suggestions, 19);
  EXPECT_EQ(pictureSuggestions().size(), 19);
  // The result of findPictureSuggestion is dereferenced unchecked, so every name used here must
  // exist. An empty officialPage means there is no page to open; a set one begins with https.
  EXPECT_TRUE(findPictureSuggestion(u"清真"_s)->officialPage.isEmpty());
  EXPECT_TRUE(findPictureSuggestion(u"GS"_s)->officialPage.isEmpty());
  EXPECT_TRUE(findPictureSuggestion(u"UL"_s)->officialPage.startsWith(u"https://"_s));
  // The energy label is flagged as a whole label and the other mark is not. This is the flag that
  // effectivePreparationOptions acts on further down.
  EXPECT_TRUE(findPictureSuggestion(u"中国能效标识"_s)->wholeLabel);
  EXPECT_FALSE(findPictureSuggestion(u"FDA"_s)->wholeLabel);
}

TEST(PictureCatalog, ImportsFromBuiltInCategoriesGoToTheUsersOwn) {
  // ghs, transport and an id that no category has all map to mine. cert keeps its own category.
  EXPECT_EQ(importCategoryFor(u"ghs"_s), u"mine"_s);
  EXPECT_EQ(importCategoryFor(u"transport"_s), u"mine"_s);
  EXPECT_EQ(importCategoryFor(u"cert"_s), u"cert"_s);
  EXPECT_EQ(importCategoryFor(u"nowhere"_s), u"mine"_s);
  // The hint gains its sentence about 我的图片 only for ghs, whose imports go elsewhere. For cert it
  // ends after the paste instruction.
  EXPECT_EQ(pickerImportHint(u"ghs"_s),
            u"也可以把图片 / PDF 拖进来，或复制后按 Ctrl+V 粘贴。导入的图会存到「我的图片」。"_s);
  EXPECT_EQ(pickerImportHint(u"cert"_s), u"也可以把图片 / PDF 拖进来，或复制后按 Ctrl+V 粘贴。"_s);
}

TEST(PictureCatalog, WholeLabelRule) {
  // As these cases show, a name with 能效 anywhere in it counts, even with text around it as in 冰箱能效
  // 2 级. 能源之星 and the empty name do not count.
  const std::pair<const char*, bool> cases[] = {
      {"中国能效标识", true}, {"欧盟能效", true}, {"冰箱能效 2 级", true},
      {"能源之星", false},    {"UL", false},      {"", false},
  };
  for (const auto& [name, whole] : cases)
    EXPECT_EQ(isWholeLabelPicture(QString::fromUtf8(name)), whole) << name;
}

TEST(PictureCatalog, AWholeLabelKeepsItsBackground) {
  PreparationOptions chosen;
  chosen.knockout = true;
  // For a whole-label name, knockout is forced off whatever was chosen, and trim stays on. For
  // other names the chosen knockout passes through unchanged.
  EXPECT_FALSE(effectivePreparationOptions(u"中国能效标识"_s, chosen).knockout);
  EXPECT_TRUE(effectivePreparationOptions(u"中国能效标识"_s, chosen).trim);
  EXPECT_TRUE(effectivePreparationOptions(u"UL"_s, chosen).knockout);
  // A white label on white: with knockout it would lose its white ground; named as an energy
  // label it keeps it.
  QImage label(100, 60, QImage::Format_ARGB32);
  label.fill(Qt::white);
  for (int x = 10; x < 90; ++x) label.setPixel(x, 30, qRgb(0, 0, 0));
  PreparationInput input;
  input.image = label;
  input.name = u"欧盟能效"_s;
  // Trim is switched off so that both calls below work on the same full 100 × 60 picture and
  // differ only in the knockout decision.
  chosen.trim = false;
  const auto kept = preparePicture(input, chosen);
  ASSERT_TRUE(kept.ok());
  // The data URL's format shows what happened. Without knockout the picture stays opaque and comes
  // back as JPEG; with knockout it comes back as PNG.
  EXPECT_TRUE(kept.value().src.startsWith(u"data:image/jpeg"_s));
  input.name = u"logo"_s;
  const auto knocked = preparePicture(input, chosen);
  ASSERT_TRUE(knocked.ok());
  EXPECT_TRUE(knocked.value().src.startsWith(u"data:image/png"_s));
}

TEST(PictureCatalog, PreferredHeightOfAPickedPicture) {
  struct Case {
    double w, h, mm;
  };
  // Worked through: 700 / 300 = 2.333 is wide, so 36 / 2.333 = 15.43 rounds to 15.4. For 141 /
  // 100, 36 / 1.41 = 25.53 rounds to 25.5. Ratios from 0.75 to 1.4 get 12 mm, and ratios below
  // 0.75 get 32 mm.
  const Case cases[] = {
      {900, 300, 12},                   // a = 3: 36 / 3 → 36 mm wide
      {700, 300, 15.4},                 // a = 2.33: 15.43 rounded to 0.1
      {141, 100, 25.5},                 // just over 1.4
      {140, 100, 12},                   // 1.4 is not wide
      {300, 900, 32},                   // tall
      {74, 100, 32},    {75, 100, 12},  // 0.75 is not tall
      {500, 500, 12},                   // square
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(preferredSavedPictureHeight(c.w, c.h), c.mm) << c.w << "x" << c.h;
    // placedFromSaved must reach the same height from the saved picture's natural size as the free
    // function does.
    const auto placed =
        placedFromSaved({u"id"_s, u"n"_s, u"mine"_s, u"data:"_s, int(c.w), int(c.h)});
    EXPECT_DOUBLE_EQ(placed.heightMm, c.mm);
  }
  // 900 × 300 comes out 36 mm wide.
  EXPECT_NEAR(preferredSavedPictureHeight(900, 300) * 3, 36, 1e-9);
  // Built-ins use their own height.
  const auto placed = placedFromBuiltin(*render::findBuiltinPicture(u"li-3480"_s));
  // A built-in keeps its own 18 mm. The ratio rule would have given 12 mm for 1440 / 1080 = 1.33.
  EXPECT_DOUBLE_EQ(placed.heightMm, 18);
  EXPECT_EQ(placed.naturalW, 1440);
  EXPECT_EQ(placed.naturalH, 1080);
  EXPECT_TRUE(placed.src.startsWith(u"data:image/png;base64,"_s));
}

TEST(PictureCatalog, DroppedFiles) {
  // The first file with a picture or PDF extension wins, matched regardless of case, so b.PDF
  // comes before c.png.
  EXPECT_EQ(firstUsableDroppedFile({u"a.txt"_s, u"b.PDF"_s, u"c.png"_s}), u"b.PDF"_s);
  EXPECT_EQ(firstUsableDroppedFile({u"notes.docx"_s, u"logo.webp"_s}), u"logo.webp"_s);
  EXPECT_FALSE(firstUsableDroppedFile({u"a.txt"_s, u"b"_s}));
  EXPECT_EQ(droppedFileRefusal(), u"只能拖入图片或 PDF 文件。"_s);
  // Only the folder and the last extension are dropped, so the space and the dot before v2 stay.
  EXPECT_EQ(pictureNameFromFile(u"/tmp/客户 标志.v2.png"_s), u"客户 标志.v2"_s);
}

TEST(PictureCatalog, PickerTexts) {
  EXPECT_EQ(pickerTitle(false), u"图片"_s);
  EXPECT_EQ(pickerTitle(true), u"更换图片"_s);
  // A count of zero gives the text about where originals are kept; any other count is written into
  // the sentence.
  EXPECT_EQ(pickerFooterText(0), u"导入的原图留在这台电脑的图库里，贴上标签后也会写进模板。"_s);
  EXPECT_EQ(pickerFooterText(12), u"本机图库 12 张。贴上标签后，图片会跟着模板一起保存。"_s);
  EXPECT_EQ(pictureSavedStatus(u"UL"_s), u"已存入「UL」。"_s);
  // The date is written as year-month-day, with month and day padded to two digits.
  EXPECT_EQ(defaultPicturePackFileName(QDate(2026, 3, 9)), u"图库-2026-03-09.pictures.json"_s);
}

}  // namespace
